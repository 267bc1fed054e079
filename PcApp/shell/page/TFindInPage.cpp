#include "shell/page/TFindInPage.h"

#include <QLineEdit>

#include "common/ui/LightColors.h"
#include "engines/embed/TForeignWindows.h"
#include "shell/TBrowserTab.h"
#include "shell/TTabSheet.h"
#include "shell/TTabsModel.h"

TFindInPage::TFindInPage(QWidget& owner, TTabsModel& tabs) : owner_(owner), tabs_(tabs) {}

TFindInPage::~TFindInPage() {
    // The window goes with the main window, whose tabs are gone by then.
    if (window_) {
        QObject::disconnect(window_, &QObject::destroyed, nullptr, nullptr);
        delete window_;
    }
}

void TFindInPage::Open() {
    TBrowserTab* record = tabs_.CurrentTab();
    if (!record || !record->Shown()) return;
    if (!window_) {
        window_ = new TFormFindWebPage(&owner_);
        // A panel over the page inside the main window, not a window of its own: the page keeps
        // the active window, which the Chromium engine needs to find and mark matches.
        window_->setWindowFlags(Qt::Widget);
        window_->setAutoFillBackground(true);
        window_->setObjectName(QStringLiteral("TFormFindWebPage"));
        window_->setStyleSheet(QStringLiteral(
            "#TFormFindWebPage { border: 1px solid #b8c4d0; background: #f7f9fb; }"));
        UseLightColors(window_);
        window_->setAttribute(Qt::WA_DeleteOnClose);
        TForeignWindows::FloatAbovePages(window_);
        window_->OnFind = [this](const TFindRequest& request) { Find(request); };
        QObject::connect(window_, &QObject::destroyed, &owner_, [this] {
            if (tabs_.IsClosing()) return;
            if (TBrowserTab* current = tabs_.CurrentTab())
                if (TEngineView* view = current->Shown()) view->StopFind();
        });
    }
    // Over the top right corner of the page.
    if (QWidget* page = record->Sheet) {
        window_->adjustSize();
        window_->move(page->mapTo(&owner_, QPoint(page->width() - window_->width() - 25, 0)));
    }
    window_->bsSkinEditText->setText(QString::fromStdString(last_.text));
    window_->bsSkinEditText->selectAll();
    window_->show();
    window_->raise();
    window_->bsSkinEditText->setFocus();
}

void TFindInPage::Find(const TFindRequest& request) {
    last_ = request;
    TBrowserTab* record = tabs_.CurrentTab();
    TEngineView* view = record ? record->Shown() : nullptr;
    if (!view) return;
    QPointer<TFormFindWebPage> window = window_;
    view->Find(request.text, request.forward, request.matchCase, [window](bool found) {
        if (window) window->ShowFound(found);
    });
}

void TFindInPage::Again(bool forward) {
    if (last_.text.empty()) {
        Open();
        return;
    }
    TFindRequest request = last_;
    request.forward = forward;
    Find(request);
}

void TFindInPage::Stop() {
    if (window_) {
        window_->close();  // clears the marks as it goes
    } else if (TBrowserTab* record = tabs_.CurrentTab()) {
        if (TEngineView* view = record->Shown()) view->StopFind();
    }
}
