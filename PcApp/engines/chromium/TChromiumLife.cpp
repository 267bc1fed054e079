// A view's page over its life: shown in its tab, handed to another window, watched for a
// script that holds it, made anew when it crashed or Chromium came back.
#include <QDateTime>
#include <QTimer>

#include "engines/chromium/ChromiumWindows.h"
#include "engines/chromium/TChromium.h"
#include "engines/chromium/TChromiumEngine.h"
#include "engines/chromium/TChromiumProcess.h"
#include "engines/embed/TForeignView.h"

namespace {
// One tick a second; a tick sends a ping only when none is out, so at most one is pending.
constexpr int kPingEveryMs = 1000;
// Sent at t=0, the ticks at 1000 (1000 < 2000) wait and the tick at 2000 (2000 >= 2000) raises the
// notice.
constexpr int64_t kUnansweredMs = 2000;
}  // namespace

// Embeds the foreign window, then tells the bridge that window is shown; the QPointer drops the
// answer if this view was destroyed meanwhile. The ping timer starts even when there is no view_.
void TChromium::Show(unsigned long window) {
    if (view_) {
        // windowId_ is copied now, so the bridge is told the id as it was at the time of showing.
        const int shownWindow = windowId_;
        view_->Embed(window, [this, shownWindow] {
            const QPointer<TChromium> self(this);
            engine_.Process().Bridge("skrShow(" + std::to_string(shownWindow) + ")",
                                     [self](const nlohmann::json&, bool) {
                                         if (!self) return;
                                         self->shown_ = true;
                                         // While a load runs, the scroll is not restored here.
                                         if (!self->loading_) self->RestoreScroll();
                                     });
        });
    }
    // The timer is made once; later calls, after a handover or a revival, only start it again.
    if (!ping_) {
        ping_ = new QTimer(this);
        ping_->setInterval(kPingEveryMs);
        connect(ping_, &QTimer::timeout, this, [this] { Ping(); });
    }
    ping_->start();
}

// Refuses without a session, a view or an embedded window, and while loading. Ids and session move
// by std::exchange, leaving this view with no page for Ping and EngineReady; the rest is copied.
// Then to shows the window and fires its address, title and loading callbacks so its tab shows the
// page.
bool TChromium::HandOver(TChromium& to) {
    if (session_.empty() || !view_ || view_->ForeignWindow() == 0 || loading_) return false;
    // The page's window leaves this view's container before that goes (and its children with
    // it), for the other view to take in.
    const unsigned long window = view_->ForeignWindow();
    ChromiumWindows::Park(window);
    view_->Release();
    // This view keeps no session, so its pings stop; to starts its own in Show.
    if (ping_) ping_->stop();
    to.targetId_ = std::exchange(targetId_, {});
    to.session_ = std::exchange(session_, {});
    to.windowId_ = windowId_;
    // Reset to 0 so only to keeps the tab's id.
    to.tabId_ = std::exchange(tabId_, 0);
    to.mainFrame_ = mainFrame_;
    to.frames_ = frames_;
    to.isolatedWorld_ = isolatedWorld_;
    to.url_ = url_;
    to.title_ = title_;
    to.entries_ = entries_;
    to.entryIds_ = entryIds_;
    to.index_ = index_;
    to.verified_ = verified_;
    to.encoding_ = encoding_;
    to.zoom_ = zoom_;
    to.popupsAllowed_ = popupsAllowed_;
    to.Show(window);
    if (to.OnAddressChange) to.OnAddressChange(to.Url());
    if (to.OnTitleChange) to.OnTitleChange(to.title_);
    if (to.OnLoadingStateChange) to.OnLoadingStateChange(false);
    return true;
}

// pingSentMs_ is 0 exactly when no ping is out: it is set at sending and cleared by the answer or
// by the kill choice. Nothing happens without a session or while InDialog() holds.
void TChromium::Ping() {
    if (session_.empty() || InDialog()) return;
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    if (pingSentMs_ != 0) {
        // unresponsive_ shows the notice once per stall, until an answer, Wait or kill clears it.
        if (now - pingSentMs_ >= kUnansweredMs && !unresponsive_ && view_) {
            unresponsive_ = true;
            QPointer<TChromium> self = this;
            view_->ShowNotice(QStringLiteral("此网页无响应"),
                              QStringLiteral("您可以等待它恢复响应，或结束它并重新加载。"),
                              {{QStringLiteral("等待"), "PageWait",
                                [self] {
                                    if (!self) return;
                                    // Wait restarts the clock instead of clearing it, so the same
                                    // pending ping is judged again after another 2000 ms.
                                    self->pingSentMs_ = QDateTime::currentMSecsSinceEpoch();
                                    self->unresponsive_ = false;
                                    if (self->view_) self->view_->HideNotice();
                                }},
                               {QStringLiteral("结束并重新加载"), "PageKillAndReload", [self] {
                                    if (!self) return;
                                    self->Call("Runtime.terminateExecution");
                                    self->unresponsive_ = false;
                                    // Cleared so the next tick sends a fresh ping instead of
                                    // timing the old one.
                                    self->pingSentMs_ = 0;
                                    self->Revive();
                                }}});
        }
        // A ping is pending, late or not, so no second one is sent.
        return;
    }
    pingSentMs_ = now;
    Call("Runtime.evaluate", {{"expression", "1"}},
         [this](const nlohmann::json&, const nlohmann::json&) {
             // Any answer, an error included, counts as the page being alive.
             pingSentMs_ = 0;
             if (unresponsive_) {
                 unresponsive_ = false;
                 if (view_) view_->HideNotice();
             }
         });
}

void TChromium::ShowProblem(const QString& title, const QString& text) {
    if (!view_) return;
    QPointer<TChromium> self = this;
    view_->ShowNotice(title, text, {{QStringLiteral("重新加载"), "PageReload", [self] {
                                         if (self) self->Revive();
                                     }}});
}

// Hides any notice and loads url_ again; with no known address it only hides the notice.
void TChromium::Revive() {
    if (view_) view_->HideNotice();
    if (url_.empty()) return;
    Load(url_);
}

// Only a view without a target that has not already asked and has an address asks for a new page;
// pending_ wins over url_. pendingRequested_ stops a second request if EngineReady comes again
// before the page does.
void TChromium::EngineReady() {
    // Chromium came back: the page is made anew where it was.
    if (targetId_.empty() && !pendingRequested_ && (!url_.empty() || !pending_.empty())) {
        if (pending_.empty()) pending_ = url_;
        pendingRequested_ = true;
        engine_.RequestPage(this);
    }
}

void TChromium::EngineGone() {
    // Every id tied to the dead process is dropped, which is what EngineReady needs to ask again;
    // url_ and pending_ are kept for it.
    session_.clear();
    targetId_.clear();
    pendingRequested_ = false;
    isolatedWorld_ = 0;
    if (ping_) ping_->stop();
    if (view_) view_->Release();
    // A loading tab is reported finished so it does not stay loading with no page.
    if (loading_) {
        loading_ = false;
        if (OnLoadingStateChange) OnLoadingStateChange(false);
    }
}

void TChromium::EngineFailed(const std::string& problem) {
    // The notice's reload choice goes through Revive, so it only reloads once url_ is known.
    ShowProblem(QStringLiteral("Chromium内核无法使用"), QString::fromStdString(problem));
}
