#pragma once

#include <cctype>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QImage;
class QPrinter;
class QWidget;

// A new window that a page asks for (a link target, a script, a modifier click).
struct TNewWindowRequest {
    enum class TDisposition { Foreground, Background };
    TDisposition disposition = TDisposition::Foreground;
    // The address when the engine knows it before the window exists (a link click); empty
    // when the engine loads the window itself once it has a view for it.
    std::string url;
    // The user clicked a link for it; false for windows a script opened.
    bool fromLinkClick = false;
};

// A script dialog (alert, confirm, prompt, the question before leaving a page) and its answer.
struct TScriptDialog {
    enum class TKind { Alert, Confirm, Prompt, BeforeUnload };
    TKind kind = TKind::Alert;
    std::string message;
    std::string defaultText;  // prompt only
    std::string origin;       // the address of the page (frame) that raised it
    bool accepted = false;    // the answer
    std::string text;         // prompt: what the user typed
};

// A server asking for HTTP credentials.
struct TAuthRequest {
    std::string host;
    int port = 0;
    std::string realm;
};

// What lies under a right click on a page.
struct TContextMenuData {
    int globalX = 0;
    int globalY = 0;
    std::string linkUrl;
    std::string imageUrl;
    std::string selectedText;
    bool editable = false;
};

enum class TEditCommand { Cut, Copy, Paste, SelectAll };
// What of the last right-clicked element a page menu command saves.
enum class TSaveTarget { Image, Link };

// A file the page offers for download; the engine itself downloads nothing.
struct TDownloadRequest {
    std::string url;
    std::string suggestedName;       // as the engine named it ("" when it did not)
    std::string contentDisposition;  // the response's header, when the binding saw it
    int64_t totalBytes = 0;          // 0 when unknown
    // What the engine would send for the file: its cookies for the address, the page it
    // came from; and its user agent.
    std::string cookies;
    std::string referrer;
    std::string userAgent;
};

// What a page holds that putting it to sleep would lose or must keep.
struct TPageState {
    bool keepAwake = false;  // sound or video playing, or text typed into a form
    int scrollX = 0;
    int scrollY = 0;
};

// A page script that answers [keep awake, scroll x, scroll y]: keep awake when a form field was
// changed by the user or sound or video plays.
inline const char* PageStateScript() {
    return "(function(){var k=(function(){var f=document.querySelectorAll('input,textarea,select');"
           "for(var i=0;i<f.length;i++){var e=f[i];var t=(e.type||'').toLowerCase();"
           "if(t==='hidden'||t==='submit'||t==='button'||t==='reset'||t==='image')continue;"
           "if(t==='checkbox'||t==='radio'){if(e.checked!==e.defaultChecked)return true;}"
           "else if(e.tagName!=='SELECT'&&e.value!==e.defaultValue)return true;}"
           "var m=document.querySelectorAll('video,audio');"
           "for(var j=0;j<m.length;j++){if(!m[j].paused&&!m[j].ended)return true;}"
           "return false;})();return [k,window.pageXOffset||0,window.pageYOffset||0];})()";
}

// A page script that answers the absolute address of the first icon the document links, or "".
inline const char* IconLinkScript() {
    return "(function(){var l=document.getElementsByTagName('link');"
           "for(var i=0;i<l.length;i++){var r=' '+(l[i].rel||'').toLowerCase()+' ';"
           "if(r.indexOf(' icon ')>=0&&l[i].href)return [location.href,String(l[i].href)];}"
           "return [location.href,''];})()";
}

// The mark a page's console line starts with when the engine refused a window the page asked
// for; the window's address follows it.
inline constexpr char kPopupBlockedMark[] = "\x01skr-popup-blocked\x01";

// Run in every document before its own scripts: a window the engine refuses to open (window.open
// answers null) is reported on the console with the mark, so that the browser can offer it.
inline std::string PopupReportScript() {
    return std::string(
               "(function(){var o=window.open;if(typeof o!=='function')return;"
               "window.open=function(u){var w=o.apply(this,arguments);"
               "if(!w){try{console.info('") +
           kPopupBlockedMark +
           "'+new URL(String(u===undefined?'':u),document.baseURI).href);}catch(e){}}"
           "return w;};})();";
}

// The main document as its server sent it, to tell which character set its text is in.
struct TDocumentSource {
    std::string charset;          // the one the engine read the page in
    bool declaredInPage = false;  // a META of the document names one (nothing was fetched)
    std::string contentType;      // the response's Content-Type
    std::string bytes;            // the document's first 64 KiB
};

// The character set both engines read undeclared pages in until the page's bytes say otherwise.
inline constexpr char kDefaultTextEncoding[] = "gb2312";

// A page script that answers [character set read in, declared by a META, Content-Type, bytes].
// Without a META, and when fetch is true, it reads the document again with the page's own
// request (the engine's cache answers when it holds the page), its bytes as x-user-defined
// characters (U+F780 + byte).
inline std::string DocumentSourceScript(bool fetch) {
    return std::string(
               "(function(){var r=[document.characterSet||document.charset||'',false,'',"
               "''];var m=document.querySelectorAll('meta');"
               "for(var i=0;i<m.length;i++){if(m[i].getAttribute('charset')||"
               "/charset=/i.test((m[i].getAttribute('http-equiv')||'').toLowerCase()"
               "==='content-type'?m[i].getAttribute('content')||'':'')){r[1]=true;"
               "return r;}}") +
           (fetch ? "try{var x=new XMLHttpRequest();x.open('GET',location.href,false);"
                    "x.overrideMimeType('text/plain; charset=x-user-defined');x.send();"
                    "r[2]=x.getResponseHeader('Content-Type')||'';"
                    "r[3]=x.responseText.substring(0,65536);}catch(e){}"
                  : "") +
           "return r;})()";
}

// A page script that reads the document again in the character set (a name of letters, digits,
// "-" and "_"), whatever the page or its server declares, and puts that text in place of the
// page: the engines have no override of a declaration. The document's own request fetches it,
// from the engine's cache when that holds it.
inline std::string ReadAsScript(const std::string& charset) {
    std::string safe;
    for (const char c : charset)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') safe += c;
    return "(function(){try{var x=new XMLHttpRequest();x.open('GET',location.href,false);"
           "x.overrideMimeType('text/plain; charset=" +
           safe +
           "');x.send();if(x.status>=200&&x.status<400){var t=x.responseText;"
           "document.open();document.write(t);document.close();}}catch(e){}})()";
}

// Saving and printing a page: a capability each engine binding implements in a file pair of
// its own.
class TPageOutput {
public:
    virtual ~TPageOutput() = default;
    // The page's document as HTML text (UTF-8), now or later on the UI thread; never when the
    // view goes first.
    virtual void Html(std::function<void(const std::string& html)> done) = 0;
    // Prints onto the printer (a PDF file included), which lives until done is called.
    virtual void Print(QPrinter& printer, std::function<void(bool ok)> done) = 0;
    // The whole document as a picture, as tall as the page, now or later on the UI thread; a
    // null image for an engine that can only give what is visible.
    virtual void WholePage(std::function<void(const QImage& image)> done) = 0;
    // The pages the printer would print, as pictures, for a print preview (now or later on the
    // UI thread); none for an engine without a preview.
    virtual void PreviewPages(const QPrinter& printer,
                              std::function<void(const std::vector<QImage>& pages)> done) = 0;
};

// What the shell needs of a rendering engine's view: operations and events in neutral types.
// Each engine binding translates its own signals into these in one place; tests stand in a
// scripted engine.
class TEngineView {
public:
    enum class TKind { Chromium = 0, Ie = 1 };

    virtual ~TEngineView() = default;

    virtual TKind Kind() const = 0;
    // The widget that shows the page (placed into a tab page by the shell).
    virtual QWidget* Widget() = 0;
    virtual void Load(const std::string& url) = 0;
    // The current address of the page's main frame.
    virtual std::string Url() const = 0;
    virtual std::string Title() const = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;
    // The address offset entries away in the view's own back/forward list (-1: the one Back
    // shows), "" when there is none; and going there.
    virtual std::string EntryUrl(int offset) const = 0;
    virtual void GoBy(int offset) = 0;
    virtual void Reload() = 0;
    virtual void StopLoad() = 0;
    virtual void EditCommand(TEditCommand command) = 0;
    // Saves the image or link under the last right click, through OnDownloadRequested.
    virtual void SaveTarget(TSaveTarget target) = 0;
    // Tells the views of the program apart (the browser identifier).
    virtual uint32_t BrowserId() const = 0;
    // The view was made for a window that a script opened (such a page may close itself).
    virtual bool OpenedByScript() const = 0;
    // Finds the text in the page from the current match on, highlighting it; found tells
    // whether the page holds it (possibly later, on the UI thread). StopFind clears the marks.
    virtual void Find(const std::string& text, bool forward, bool matchCase,
                      std::function<void(bool found)> found) = 0;
    virtual void StopFind() = 0;
    // The page zoom (1.0 is 100 %), kept by the view across the pages it loads.
    virtual void SetZoomFactor(double factor) = 0;
    // The back/forward list, to be given to a new view of the same engine, which then shows the
    // page it was on and scrolls it to where it was once it has loaded.
    virtual std::string SaveHistory() const = 0;
    virtual void RestoreHistory(const std::string& state, int scrollX, int scrollY) = 0;
    // What the page holds now (TPageState). The answer may come later (from the page's
    // renderer), on the UI thread, and never when the view goes first.
    virtual void AskPageState(std::function<void(const TPageState&)> answer) = 0;
    virtual TPageOutput& Output() = 0;
    // The shown document's source (TDocumentSource), now or later on the UI thread; never when
    // the view goes first. Without fetch only the character set it was read in and whether a
    // META declares one: the document is not read again.
    virtual void AskDocumentSource(bool fetch,
                                   std::function<void(const TDocumentSource&)> answer) = 0;
    // The character set the view reads pages in that declare none, from its next load on.
    virtual void SetTextEncoding(const std::string& charset) = 0;
    virtual std::string TextEncoding() const = 0;
    // Shows the page read in this character set although it declares another (ReadAsScript).
    virtual void ReadDocumentAs(const std::string& charset) = 0;
    // The page shown came over https, loaded, and the engine verified every certificate it
    // met on the way (an error page for a refused certificate is not such a page).
    virtual bool CertificateVerified() const = 0;
    // Whether a page's scripts may open windows on their own; without, only a window the user
    // asked for (a click, a key) opens and the others are reported through OnPopupBlocked.
    virtual void SetPopupsAllowed(bool allowed) = 0;

    // Events. Address and title changes, loading begin and end, status texts, and for the
    // compatibility engine the completion of a document.
    std::function<void(const std::string& url)> OnAddressChange;
    std::function<void(const std::string& title)> OnTitleChange;
    std::function<void(bool loading)> OnLoadingStateChange;
    std::function<void(const std::string& text)> OnStatusMessage;
    std::function<void(const std::string& url)> OnDocumentComplete;
    // A page finished loading; iconUrl is the icon its document links ("" when none), so that
    // the browser never reads the page again to find it. pageUrl is the document's own
    // address as Url() writes it: the view may have moved on by the time the report comes.
    std::function<void(const std::string& pageUrl, const std::string& iconUrl)> OnIconUrl;
    // The main document's load ended: ok is false when no answer came or the server answered
    // with an error (status 400 or more). url as Url() writes it.
    std::function<void(const std::string& url, bool ok)> OnLoadFinished;
    // A main-frame navigation to an address is about to start; false stops it.
    std::function<bool(const std::string& url)> OnBeforeBrowse;

    // Page interaction. A new window: the shell answers with a view of the same engine that
    // shows it (the binding hands it to the engine, or loads the request's address in it), or
    // with nullptr to refuse the window.
    std::function<TEngineView*(const TNewWindowRequest&)> OnNewWindow;
    // The engine refused a window that the page's script opened on its own; url is its address
    // as the page named it (untrusted: the page may name anything).
    std::function<void(const std::string& url)> OnPopupBlocked;
    // For the bindings: a line the page wrote on its console, which may report such a window.
    void ConsoleLine(const std::string& line) {
        const std::string mark = kPopupBlockedMark;
        if (line.compare(0, mark.size(), mark) == 0 && OnPopupBlocked)
            OnPopupBlocked(line.substr(mark.size()));
    }
    // Answered before the handler returns; without a handler the dialog counts as cancelled.
    std::function<void(TScriptDialog&)> OnScriptDialog;
    // For the bindings: raises OnScriptDialog and returns the answer.
    TScriptDialog AskScriptDialog(TScriptDialog::TKind kind, std::string origin,
                                  std::string message, std::string defaultText = {}) {
        TScriptDialog dialog;
        dialog.kind = kind;
        dialog.origin = std::move(origin);
        dialog.message = std::move(message);
        dialog.defaultText = std::move(defaultText);
        ++dialogsOpen_;
        if (OnScriptDialog) OnScriptDialog(dialog);
        --dialogsOpen_;
        return dialog;
    }
    // A dialog of the page waits for its answer: the engine is inside the call that asked, so
    // the view must outlive the answer.
    bool InDialog() const { return dialogsOpen_ > 0; }
    // What the shell keeps of the dialogs of a page the view showed: how many it raised and
    // whether the user stopped it raising more. The view only holds it, for as long as it lives.
    struct TDialogsAsked {
        std::string url;
        int count = 0;
        bool blocked = false;
    } DialogsAsked;
    // True with user and password filled in to answer exactly this request; false cancels it.
    std::function<bool(const TAuthRequest&, std::string& user, std::string& password)>
        OnAuthRequired;
    // The page asked to close its window.
    std::function<void()> OnCloseRequested;
    std::function<void(const TContextMenuData&)> OnContextMenu;
    std::function<void(const TDownloadRequest&)> OnDownloadRequested;

private:
    int dialogsOpen_ = 0;
};

// Creates the views of a tab; the program binds the real engines, tests a scripted one.
class TEngineFactory {
public:
    virtual ~TEngineFactory() = default;
    virtual TEngineView* CreateChromiumView(QWidget* parent) = 0;
    virtual TEngineView* CreateIeView(QWidget* parent) = 0;
    // The developer tools of a view, shown in a widget of their own; nullptr for an engine
    // that has none. Closing them is deleting the widget.
    virtual QWidget* CreateDevTools(TEngineView* inspected, QWidget* parent) = 0;
    // Clears both engines' caches and/or their cookies, in memory and on disk, whether or not
    // the engine has shown a page in this run. Returns at once; the engines finish on their own.
    virtual void ClearBrowsingData(bool cache, bool cookies) = 0;
    // A tab leaves the engine `from` for the other one at this address: the cookies of its site
    // (the registrable domain and its subdomains, HttpOnly and session ones included) go with
    // it, and the site's cookies the other engine has but `from` no longer has (a sign-out)
    // are deleted there. Never waits for an engine; a failure leaves the cookies as they were.
    virtual void CarrySiteCookies(TEngineView::TKind from, const std::string& url) = 0;
    // The proxy both engines (and the browser's own requests) use from their next connection
    // on, as TProxySetting stores it.
    virtual void SetProxy(const std::string& stored) = 0;
};
