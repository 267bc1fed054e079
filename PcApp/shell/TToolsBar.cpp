/*
 * Connects the frame's tool buttons and the three identity-badge widgets to modal windows. Each
 * window is opened with exec() and held on the stack, so it is destroyed when it closes. The
 * constructor fills pages_ with the service base URL and two callbacks. The courier, net bank and
 * software panels use them to build embedded pages through CreatePanelPage and to open links as
 * new tabs through the window. Script dialogs, credential prompts and downloads from those pages
 * go to the shared page dialogs and download service. PlaceUnder puts most windows just below the
 * tools bar.
 */
#include "shell/TToolsBar.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QToolButton>

#include "common/MessageBoxRules.h"
#include "common/TAppSettings.h"
#include "common/ui/ClickAction.h"
#include "common/ui/MessageBox.h"
#include "service/ServiceToken.h"
#include "service/TBaseApi.h"
#include "service/ui/TFormDomainAdd.h"
#include "shell/TBrowserServices.h"
#include "shell/TEngineView.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TTabsModel.h"
#include "shell/TWindowCommands.h"
#include "shell/page/TDownloadEntry.h"
#include "shell/page/TPageDialogs.h"
#include "tools/ui/TFormCalculator.h"
#include "tools/ui/TFormScreenCapture.h"
#include "tools/ui/TFormTranslate.h"

TToolsBar::TToolsBar(TWindowCommands& window, TTabsModel& tabs, TBrowserServices& services,
                     TPageDialogs& pageDialogs)
    : window_(window), tabs_(tabs), services_(services), pageDialogs_(pageDialogs) {
    TFrameBrowser1* f = window_.Frame();
    pages_.serviceBaseUrl = services_.Context().settings.Value("ServiceBaseUrl");
    // Panels call this for each embedded page they show; the handler they pass gets the first say
    // on that page's script dialogs.
    pages_.create = [this](QWidget* parent, const std::string& url,
                           TPanelPages::TDialogHandler onDialog) {
        return CreatePanelPage(parent, url, std::move(onDialog));
    };
    pages_.openInNewTab = [this](const std::string& url, int engine) {
        window_.OpenInNewTab(url, engine);
    };
    // The main window is the connection context, so these connections end when it is destroyed;
    // the lambdas capture this, so the bar must outlive any click on these buttons.
    QObject::connect(f->SpeedButtonCalc, &QToolButton::clicked, &window_.Window(),
                     [this] { OpenCalculator(); });
    QObject::connect(f->SpeedButtonTranslate, &QToolButton::clicked, &window_.Window(),
                     [this] { OpenTranslator(); });
    QObject::connect(f->SpeedButtonScreenshot, &QToolButton::clicked, &window_.Window(),
                     [this] { OpenCapture(); });
    QObject::connect(f->SpeedButtonCourier, &QToolButton::clicked, &window_.Window(),
                     [this] { OpenPanel(kCourier); });
    QObject::connect(f->SpeedButtonNetBank, &QToolButton::clicked, &window_.Window(),
                     [this] { OpenPanel(kNetBank); });
    QObject::connect(f->bsSkinSpeedButtonManageSoftware, &QToolButton::clicked, &window_.Window(),
                     [this] { OpenPanel(kSoftware); });
    // Handwriting is a program of its own that ships in tools/ when it ships at all; without
    // it the button would do nothing, so it is not shown.
    const QString tools =
        QString::fromStdString(services_.Context().profile.programDir) + QStringLiteral("tools/");
    // Example: with a programDir of "/opt/app/" this is /opt/app/tools/write, started in
    // /opt/app/tools/. No separator is inserted, so programDir must end in one.
    const QString write = tools + QStringLiteral("write");
    const QFileInfo writeFile(write);
    // Checked once, at construction: a file that appears later does not show the button.
    f->SpeedButtonWrite->setVisible(writeFile.isFile() && writeFile.isExecutable());
    // Captures the two paths by value rather than this, so the handler does not depend on the bar.
    QObject::connect(f->SpeedButtonWrite, &QToolButton::clicked, &window_.Window(), [write, tools] {
        // Started detached, so it is not waited for and outlives this window; a false return (file
        // removed since startup, not runnable) only shows a warning box.
        if (!QProcess::startDetached(write, {}, tools))
            ShowMessageBox(QStringLiteral("手写输入程序无法启动。"), MB_OK | MB_ICONWARNING);
    });
    for (QWidget* badge :
         {static_cast<QWidget*>(f->LabelSafeName), static_cast<QWidget*>(f->LabelSafe),
          static_cast<QWidget*>(f->ImageSafe)}) {
        // Every one of the three badge widgets opens the same registration form.
        OnClick(badge, [this] { OpenRegistration(); });
    }
}

// The top comes from the bar's bottom edge in screen coordinates. The left edge is the button's
// right edge minus the window's current width, clamped at 0. Example: button right at x=900 and a
// 300-wide window gives x=600; button right at 200 gives 0. The window must already have its size
// when this runs.
void TToolsBar::PlaceUnder(QWidget* window, QWidget* button) const {
    const QWidget* bar = window_.Frame()->bsSkinPanelExtTool;
    const QPoint below = bar->mapToGlobal(QPoint(0, bar->height()));
    const int right = button->mapToGlobal(QPoint(button->width(), 0)).x();
    window->move(std::max(0, right - window->width()), below.y());
}

void TToolsBar::OpenCalculator() {
    // exec() runs a nested event loop; the form is destroyed when this returns.
    TFormCalculator form(&window_.Window());
    PlaceUnder(&form, window_.Frame()->SpeedButtonCalc);
    form.exec();
}

void TToolsBar::OpenTranslator() {
    // translatorOpen_ stops a second translator from opening through the nested event loop while
    // one is open; nothing opens while the tabs are closing.
    if (translatorOpen_ || tabs_.IsClosing()) return;
    translatorOpen_ = true;
    TFormTranslate form(services_.Context().settings, &window_.Window());
    PlaceUnder(&form, window_.Frame()->SpeedButtonTranslate);
    form.exec();
    // Cleared only after exec() returns, so the guard spans the whole time the form is shown.
    translatorOpen_ = false;
}

void TToolsBar::OpenCapture() {
    // The screen is grabbed before the capture window exists, so the image never includes it.
    TFormScreenCapture capture(TFormScreenCapture::GrabScreen(&window_.Window()),
                               &window_.Window());
    capture.setWindowState(Qt::WindowFullScreen);
    capture.exec();
}

void TToolsBar::OpenPanel(int which) {
    // No panel opens while the tabs are closing, so its page cannot start during shutdown.
    if (tabs_.IsClosing()) return;
    TFrameBrowser1* f = window_.Frame();
    if (which == kCourier) {
        TFormCourier panel(pages_, &window_.Window());
        PlaceUnder(&panel, f->SpeedButtonCourier);
        panel.exec();
    } else if (which == kNetBank) {
        TFormNetBank panel(pages_, &window_.Window());
        PlaceUnder(&panel, f->SpeedButtonNetBank);
        panel.exec();
    } else {
        TFormManageSoftware panel(pages_, &window_.Window());
        panel.exec();
    }
}

QWidget* TToolsBar::CreatePanelPage(QWidget* parent, const std::string& url,
                                    TPanelPages::TDialogHandler onDialog) {
    TEngineView* view = services_.Context().engines->CreateChromiumView(parent);
    QWidget* widget = view->Widget();
    // The view goes with its widget.
    QObject::connect(widget, &QObject::destroyed, [view] { delete view; });
    view->OnScriptDialog = [this, view, onDialog](TScriptDialog& dialog) {
        // The page (frame) that raised it decides, not the panel's main page.
        if (onDialog && onDialog(dialog.message, dialog.origin)) return;
        // Reached when the panel gave no handler or its handler returned false.
        pageDialogs_.ScriptDialog(view, dialog);
    };
    view->OnAuthRequired = [this](const TAuthRequest& request, std::string& user,
                                  std::string& password) {
        return pageDialogs_.Credentials(request, user, password);
    };
    view->OnDownloadRequested = [this](const TDownloadRequest& request) {
        // A download is dropped when there is no download service or while the tabs are closing.
        if (services_.Downloads() && !tabs_.IsClosing()) services_.Downloads()->Requested(request);
    };
    // The load starts only after every handler is set, so the first events reach them.
    view->Load(url);
    return widget;
}

void TToolsBar::OpenRegistration() {
    TFormDomainAdd form(&window_.Window());
    // The settings are copied into the lambda when the form opens; each submission builds and
    // configures its own API client.
    form.Send = [settings = services_.Context().settings,
                 token = ServiceToken](const TRegistrationForm& registration) {
        TUserApi api;
        api.Configure(settings);
        api.Token = token;
        return TDomainRegistration::Submit(api, registration);
    };
    form.exec();
}
