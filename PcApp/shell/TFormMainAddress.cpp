// The main window's address row and the controls around it: the address field with its
// suggestions, the navigation buttons, the site identity badges, the search box, the status
// bar links and the window buttons.
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include "common/AddressRule.h"
#include "common/TextUtils.h"
#include "common/UrlUtils.h"
#include "common/ui/ClickAction.h"
#include "service/TDomainAuth.h"
#include "shell/TAddressSuggestions.h"
#include "shell/TFormMain.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TShellImages.h"
#include "shell/TStartPage.h"
#include "shell/TTabSheet.h"
#include "shell/chrome/TFavoritesCommands.h"
#include "shell/page/TDownloadEntry.h"
#include "shell/page/TPageDialogs.h"
#include "shell/page/TSiteWarning.h"
#include "shell/page/TTabHistory.h"
#include "store/TConfig.h"
#include "store/TDomainKernel.h"
#include "store/THistory.h"
#include "tools/TSearchEngines.h"

void TFormMain::ShowAddress(const std::string& address, bool force) {
    QLineEdit* edit = frame_->EditUrl;
    if (!force && edit->hasFocus() && edit->isModified()) return;
    // A warning shows the address the user asked for, not the browser's page in its place.
    const std::string shown = siteWarning_->ShownAddress(address);
    // The browser's own start page shows an empty field, ready for an address.
    edit->setText(startPage_->IsStartPage(shown) ? QString() : QString::fromStdString(shown));
    edit->setCursorPosition(0);
    ShowPadlock();
    if (favoritesCommands_) favoritesCommands_->UpdateStar(shown);
}

void TFormMain::ShowPadlock() {
    // An address's "https://" proves nothing (an engine's error page for a refused certificate
    // has it too): only what the engine verified gets the padlock.
    TBrowserTab* record = tabs_->CurrentTab();
    TEngineView* view = record ? record->Shown() : nullptr;
    const bool verified = view && view->CertificateVerified();
    frame_->ImageUrl->setPixmap(verified ? TShellImages::UrlLock() : TShellImages::UrlEarth());
    frame_->ImageUrl->setToolTip(verified ? QStringLiteral("安全连接：此网站的证书已验证")
                                          : QString());
}

void TFormMain::NavigateCurrent(const std::string& address) {
    TBrowserTab* record = tabs_->CurrentTab();
    if (!record || IsClosing()) return;
    if (LowerAscii(address) == "about:config") {
        OpenOptions();
        return;
    }
    if (record->Kernel == TBrowserTab::kOptions) {
        OpenInNewTab(address, 0);
        return;
    }
    // The address opens in the engine its own site calls for, whatever the tab showed before.
    if (tabs_->EngineFor(address) != record->Kernel &&
        tabs_->SwitchEngineOf(record, address, false))
        return;
    if (TEngineView* view = record->Shown()) view->Load(address);
}

std::string TFormMain::TypedTarget(const std::string& text) const {
    // A path of this machine the user typed is that file; what the rule for addresses refuses
    // (a script, data) is searched for, never run.
    if (const std::string file = LocalFileAddress(text); !file.empty())
        if (const std::string address = OpenableAddress(file, TAddressSource::Typed);
            !address.empty())
            return address;
    if (LooksLikeAddress(text))
        if (const std::string address = OpenableAddress(text, TAddressSource::Typed);
            !address.empty())
            return address;
    return TSearchEngines(context_.settings)
        .ResultUrl(services_.Config()->SearchEngine, Trim(text));
}

void TFormMain::UpdateSiteIdentity(TBrowserTab* record) {
    if (!record) return;
    std::string name;
    const TDomainStatus status =
        services_.DomainAuth() ? services_.DomainAuth()->Check(tabs_->AddressOf(record), &name)
                               : TDomainStatus::Unknown;
    frame_->bsSkinPanelDangerWebsite->setVisible(status == TDomainStatus::UnSafe);
    frame_->bsSkinPanelSafe->setVisible(status == TDomainStatus::Safe);
    frame_->ImageSafe->setVisible(status == TDomainStatus::Safe);
    frame_->LabelSafeName->setText(QString::fromStdString(name));
    // The name's width plus 10, counted with the label's own margins so that none of it is cut.
    frame_->bsSkinPanelSafe1->setMinimumWidth(0);
    frame_->bsSkinPanelSafe1->setMaximumWidth(QWIDGETSIZE_MAX);
    const int nameWidth = frame_->bsSkinPanelSafe1->sizeHint().width() + 10;
    frame_->bsSkinPanelSafe1->setFixedWidth(nameWidth);
    frame_->bsSkinPanelSafe->setFixedWidth(nameWidth + frame_->bsSkinPanelSafe2->width());
}

QListWidget* TFormMain::HistoryList() const {
    return suggestions_->List();
}

void TFormMain::Suggest(const QString& text) {
    if (text.trimmed().isEmpty() || !services_.History()) {
        suggestions_->Hide();
        return;
    }
    suggestions_->Show(services_.History()->Search(text.toStdString()), frame_->PanelUrl, text);
}

void TFormMain::EditUrlKeyUp(int key) {
    QLineEdit* edit = frame_->EditUrl;
    if (key == Qt::Key_F4) {
        Suggest(edit->text());
    } else if (key == Qt::Key_Escape) {
        suggestions_->Hide();
        if (TBrowserTab* record = tabs_->CurrentTab()) {
            ShowAddress(
                record->Kernel == TBrowserTab::kOptions ? "about:config" : tabs_->AddressOf(record),
                true);
            edit->selectAll();
        }
    } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
        const std::string chosen = suggestions_->Step(key == Qt::Key_Down);
        if (!chosen.empty()) edit->setText(QString::fromStdString(chosen));
    }
}

// Enter acts on the press, as in every browser: which modifiers are held then decides.
void TFormMain::EditUrlEnter(Qt::KeyboardModifiers modifiers) {
    if (!tabs_->CurrentTab()) return;
    suggestions_->Hide();
    const std::string text = TypedTarget(Trim(frame_->EditUrl->text().toStdString()));
    frame_->EditUrl->setModified(false);
    if ((modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) ==
        Qt::ControlModifier) {
        OpenInForegroundTab(text);
    } else {
        NavigateCurrent(text);
    }
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    QLineEdit* edit = frame_->EditUrl;
    if (watched == edit) {
        switch (event->type()) {
            case QEvent::KeyRelease: {
                auto* key = static_cast<QKeyEvent*>(event);
                if (!key->isAutoRepeat()) EditUrlKeyUp(key->key());
                break;
            }
            case QEvent::KeyPress: {
                // The suggestion list is walked on key release; keep the field's own handling
                // of Up and Down (history of the line edit) out of the way.
                auto* key = static_cast<QKeyEvent*>(event);
                if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) return true;
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    EditUrlEnter(key->modifiers());
                    return true;
                }
                break;
            }
            case QEvent::Enter:
                editUrlClicks_ = 0;
                break;
            case QEvent::MouseButtonPress:
                editUrlPress_ = static_cast<QMouseEvent*>(event)->pos();
                break;
            case QEvent::MouseButtonRelease: {
                // The first click after the cursor came in selects the whole address; a drag or
                // a later click places the caret.
                if (editUrlClicks_ > 0) break;
                editUrlClicks_ = 1;
                const int dx =
                    std::abs(static_cast<QMouseEvent*>(event)->pos().x() - editUrlPress_.x());
                if (dx < edit->fontMetrics().horizontalAdvance(QLatin1Char('a'))) {
                    QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
                }
                break;
            }
            default:
                break;
        }
    } else if (watched == frame_->EditSearch) {
        if (event->type() == QEvent::FocusIn &&
            frame_->EditSearch->text().toStdString() == answers_.hotWord) {
            frame_->EditSearch->clear();
        } else if (event->type() == QEvent::FocusOut &&
                   frame_->EditSearch->text().trimmed().isEmpty()) {
            frame_->EditSearch->setText(QString::fromStdString(answers_.hotWord));
        } else if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) Search();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormMain::GoHome() {
    TBrowserTab* record = tabs_->CurrentTab();
    if (!record) return;
    TEngineView* view = record->Shown();
    if (view && LowerAscii(view->Url()) == "about:blank") {
        view->Load(answers_.startPageUrl);
    } else {
        OpenInNewTab(answers_.startPageUrl, 0);
    }
}

void TFormMain::ShowSearchEngine() {
    const int engine = services_.Config()->SearchEngine;
    frame_->ImageSearch->setIcon(TShellImages::SearchEngine(engine));
    frame_->ImageSearch->setToolTip(QString::fromUtf8(TSearchEngines::Caption(engine)));
}

void TFormMain::Search() {
    if (IsClosing()) return;
    const TSearchEngines engines(context_.settings);
    const std::string target = engines.SearchTarget(services_.Config()->SearchEngine,
                                                    frame_->EditSearch->text().toStdString(),
                                                    answers_.hotWord, answers_.hotWordUrl);
    // The promoted page's address comes from the service as it was written.
    OpenInNewTab(EncodeNonAsciiUrl(target), 0);
}

void TFormMain::ConnectControls() {
    TFrameBrowser1* f = frame_;
    f->EditUrl->installEventFilter(this);
    f->EditSearch->installEventFilter(this);
    // The suggestions follow every change the user makes to the text: keys, Backspace, an
    // input method's composed characters, a paste.
    connect(f->EditUrl, &QLineEdit::textEdited, this,
            [this](const QString& text) { Suggest(text); });
    connect(f->bsSkinSpeedButtonNewTab, &QToolButton::clicked, this,
            [this] { OpenInForegroundTab(answers_.startPageUrl); });
    connect(f->bsSkinSpeedButtonBack, &QToolButton::clicked, this, [this] {
        if (TBrowserTab* r = tabs_->CurrentTab()) tabHistory_->GoBack(*r);
    });
    connect(f->bsSkinSpeedButtonForward, &QToolButton::clicked, this, [this] {
        if (TBrowserTab* r = tabs_->CurrentTab()) tabHistory_->GoForward(*r);
    });
    connect(f->bsSkinSpeedButtonRefresh, &QToolButton::clicked, this, [this] {
        if (TBrowserTab* r = tabs_->CurrentTab(); r && r->Shown()) r->Shown()->Reload();
    });
    connect(f->bsSkinSpeedButtonStop, &QToolButton::clicked, this, [this] {
        TBrowserTab* r = tabs_->CurrentTab();
        if (!r || !r->Shown()) return;
        // Stopping a page that is asking something silences it: what it asks goes unanswered.
        if (r->Shown()->InDialog()) pageDialogs_->Dismiss(r->Shown(), true);
        tabs_->Stop(*r);
    });
    connect(f->bsSkinSpeedButtonHome, &QToolButton::clicked, this, [this] { GoHome(); });
    connect(f->bsSkinSpeedButtonDownload, &QToolButton::clicked, this, [this] {
        if (services_.Downloads()) services_.Downloads()->ShowManager();
    });
    connect(f->bsSkinSpeedButtonOpenUrl, &QToolButton::clicked, this,
            [this] { NavigateCurrent(TypedTarget(Trim(frame_->EditUrl->text().toStdString()))); });
    OnClick(f->ImageKernel, [this] { SwitchEngine(); });
    OnClick(f->LabelAd, [this] {
        if (!answers_.adUrl.empty()) OpenInNewTab(answers_.adUrl, 0);
    });
    connect(f->SpeedButtonGame, &QToolButton::clicked, this, [this] {
        OpenInNewTab(answers_.gamePageUrl.empty() ? "about:blank" : answers_.gamePageUrl, 0);
    });
    connect(f->BitmapButtonSearch, &QToolButton::clicked, this, [this] { Search(); });
    connect(f->ImageSearch, &QToolButton::clicked, this, [this] {
        QMenu menu(this);
        for (int i = 0; i < TSearchEngines::kEngineCount; ++i) {
            menu.addAction(TShellImages::SearchEngine(i),
                           QString::fromUtf8(TSearchEngines::Caption(i)), this, [this, i] {
                               // Kept for the next start too.
                               services_.Config()->SearchEngine = i;
                               services_.Config()->SetValue(TConfig::kSearchEngine,
                                                            std::to_string(i));
                               ShowSearchEngine();
                               frame_->EditSearch->setFocus();
                           });
        }
        menu.exec(frame_->ImageSearch->mapToGlobal(QPoint(0, frame_->ImageSearch->height())));
    });
    connect(f->ButtonMin, &QToolButton::clicked, this, &QWidget::showMinimized);
    connect(f->ButtonMax, &QToolButton::clicked, this, [this] {
        frame_->ButtonMax->hide();
        frame_->ButtonRestore->show();
        showMaximized();
    });
    connect(f->ButtonRestore, &QToolButton::clicked, this, [this] {
        frame_->ButtonRestore->hide();
        frame_->ButtonMax->show();
        showNormal();
    });
    connect(f->ButtonClose, &QToolButton::clicked, this, &QWidget::close);
}

bool TFormMain::IsStartPage(const std::string& url) const {
    return startPage_->IsStartPage(url);
}
