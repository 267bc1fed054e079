#pragma once

// The words the browser and a compatibility-engine process speak. Every message is a JSON
// object whose "t" names it; "page" names the page of the process it is about; a question
// carries "req", and its answer the same "req". What is bytes travels as the frame's
// attachment.
namespace WebKitMessages {

// The child's first message carries it; a child of another version is not used.
constexpr int kVersion = 1;

// Browser → process.
constexpr char kOpen[] = "open";                // page, inspects (0: a page of its own)
constexpr char kShow[] = "show";                // page: its window now sits in its tab
constexpr char kClose[] = "close";              // page
constexpr char kLoad[] = "load";                // page, url
constexpr char kBack[] = "back";                // page
constexpr char kForward[] = "forward";          // page
constexpr char kGoBy[] = "goBy";                // page, offset
constexpr char kReload[] = "reload";            // page
constexpr char kStop[] = "stop";                // page
constexpr char kEdit[] = "edit";                // page, command (TEditCommand)
constexpr char kSaveTarget[] = "saveTarget";    // page, target (TSaveTarget)
constexpr char kFind[] = "find";                // page, req, text, forward, matchCase → kFound
constexpr char kStopFind[] = "stopFind";        // page
constexpr char kZoom[] = "zoom";                // page, factor
constexpr char kRestore[] = "restore";          // page, x, y; the list as attachment
constexpr char kPageState[] = "pageState";      // page, req → kPageState: keepAwake, x, y
constexpr char kHtml[] = "html";                // page, req → kHtml with the text attached
constexpr char kPrint[] = "print";              // page, req, printer → kPrinted: ok (+ the PDF)
constexpr char kPreview[] = "preview";          // page, req, printer → kPreview: sizes (+ PNGs)
constexpr char kImage[] = "image";              // page, req → kImage with a PNG attached
constexpr char kSource[] = "source";            // page, req, fetch → kSource (+ the bytes)
constexpr char kEncoding[] = "encoding";        // page, charset
constexpr char kReadAs[] = "readAs";            // page, charset
constexpr char kPopups[] = "popups";            // page, allowed
constexpr char kFocus[] = "focus";              // page: the browser gave it the keyboard
constexpr char kPing[] = "ping";                // n → kPong
constexpr char kAnswer[] = "answer";            // req, and what the question asked for
constexpr char kAllCookies[] = "allCookies";    // the browser's cookies, one a line
constexpr char kSetCookies[] = "setCookies";    // url; lines another page set
constexpr char kSiteCookies[] = "siteCookies";  // site; lines, and "gone" lines
constexpr char kClearCookies[] = "clearCookies";
constexpr char kClearCache[] = "clearCache";
constexpr char kProxy[] = "proxy";  // proxy, as TProxySetting stores it
constexpr char kFile[] = "file";    // req, ok; the bytes of the file kReadFile asked for

// Process → browser.
constexpr char kHello[] = "hello";                // v, pid
constexpr char kWindow[] = "window";              // page, xid
constexpr char kUrl[] = "url";                    // page, url
constexpr char kTitle[] = "title";                // page, title
constexpr char kLoading[] = "loading";            // page, on
constexpr char kStatus[] = "status";              // page, text
constexpr char kFinished[] = "finished";          // page, url, ok, verified, iconPage, icon
constexpr char kHistory[] = "history";            // page, urls, index, encoding; the list attached
constexpr char kPopupBlocked[] = "popupBlocked";  // page, url
constexpr char kCloseRequested[] = "closeRequested";  // page
constexpr char kMenu[] = "menu";                      // page, x, y, link, image, selected, editable
constexpr char kDownload[] = "download";  // page, url, disposition, total, cookies, referrer, agent
constexpr char kLinkWindow[] = "linkWindow";  // page, url, background
constexpr char kCookiesSet[] = "cookiesSet";  // url; the lines a page set
constexpr char kKey[] = "key";                // page, press, key, modifiers, repeat
constexpr char kFocused[] = "focused";        // page: clicked into
constexpr char kFound[] = "found";            // req, found
constexpr char kPrinted[] = "printed";        // req, ok
constexpr char kPong[] = "pong";              // n
constexpr char kRequest[] = "request";        // req, page, kind, …: the process waits for kAnswer
constexpr char kReadFile[] = "readFile";      // req, url: a local file a page shows → kFile

// Kinds of request.
constexpr char kDialog[] = "dialog";        // kind (TScriptDialog::TKind), origin, message, text
constexpr char kAuth[] = "auth";            // host, port, realm → user, password, ok
constexpr char kNewWindow[] = "newWindow";  // → page (0: refused)
constexpr char kNavigate[] = "navigate";    // url → ok

}  // namespace WebKitMessages
