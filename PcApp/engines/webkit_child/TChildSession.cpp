/*
 * Runs the engine's side of the browser connection. Frames arriving on the channel are routed to
 * the network, the file replies, the proxy setting or the page with the given number. Ask sends a
 * request and reads frames synchronously until its answer arrives. During that wait, pings are
 * answered and all other frames are queued. The queue is emptied on the event loop once no Ask is
 * waiting, and losing the channel ends the process.
 */
#include "engines/webkit_child/TChildSession.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>

#include "engines/shared/MessageFields.h"
#include "engines/shared/TMessageChannel.h"
#include "engines/shared/WebKitMessages.h"
#include "engines/webkit_child/TChildKeyboard.h"
#include "engines/webkit_child/TChildNetwork.h"
#include "engines/webkit_child/TChildPage.h"
#include "engines/webkit_child/TFileReply.h"
#include "tools/ProxySetting.h"
#include "tools/ui/ProxyApply.h"

namespace M = WebKitMessages;
using MessageFields::Flag;
using MessageFields::Int;
using MessageFields::Text;

TChildSession::TChildSession(int fd, const QString& pagesFolder, const QString& cacheFolder)
    : channel_(std::make_unique<TMessageChannel>(fd)),
      network_(std::make_unique<TChildNetwork>(*this, pagesFolder, cacheFolder)),
      keyboard_(std::make_unique<TChildKeyboard>()) {
    // Frames arriving while an Ask is running are queued in arrival order, so no page changes
    // while another page's engine waits inside a signal.
    channel_->OnFrame = [this](TFrame& frame) {
        // While a page waits in Ask, nothing else of the browser's runs on this page's engine.
        if (asking_ > 0) {
            pending_.push_back(std::move(frame));
            return;
        }
        Handle(frame);
    };
    channel_->OnClosed = [this] { Quit(); };
    // The hello message carries the protocol version and the process id.
    Send({{"t", M::kHello}, {"v", M::kVersion}, {"pid", static_cast<int64_t>(getpid())}});
}

TChildSession::~TChildSession() {
    // The pages first: their views use the network.
    pages_.clear();
}

void TChildSession::Quit() {
    // Without the browser there is nobody to show a page to.
    QCoreApplication::exit(0);
}

void TChildSession::Send(const nlohmann::json& message, const std::string& data) {
    channel_->Send(message, data);
}

TChildPage* TChildSession::AddPage(int id) {
    // Numbers must be positive and unused; otherwise nullptr is returned and no page is created.
    if (id <= 0 || pages_.count(id)) return nullptr;
    auto page = std::make_unique<TChildPage>(*this, id, nullptr);
    TChildPage* added = page.get();
    pages_[id] = std::move(page);
    return added;
}

TChildPage* TChildSession::Page(int id) const {
    auto it = pages_.find(id);
    return it == pages_.end() ? nullptr : it->second.get();
}

void TChildSession::AskFile(const QUrl& url, TFileReply* reply) {
    // Files and questions draw from one counter, so every request number is unique across both
    // kinds.
    const int64_t id = nextRequest_++;
    // A reply deleted before the answer arrives leaves a null QPointer here, and its answer is
    // dropped.
    files_[id] = reply;
    Send({{"t", M::kReadFile}, {"req", id}, {"url", url.toString().toStdString()}});
}

nlohmann::json TChildSession::Ask(nlohmann::json request) {
    const int64_t id = nextRequest_++;
    request["t"] = M::kRequest;
    request["req"] = id;
    Send(request);
    // The counter allows nested Asks, for example when handling a frame leads to another question;
    // each one waits for its own number.
    ++asking_;
    nlohmann::json answer;
    while (true) {
        std::optional<TFrame> frame = channel_->WaitForFrame();
        if (!frame) {
            Quit();
            answer = nlohmann::json();
            break;
        }
        const std::string type = Text(frame->message, "t");
        if (type == M::kPing) {
            // Pings are answered at once even while waiting, so the browser does not think the
            // process has hung.
            Send({{"t", M::kPong}, {"n", Int(frame->message, "n")}});
        } else if (type == M::kAnswer && Int(frame->message, "req") == id) {
            answer = std::move(frame->message);
            break;
        } else {
            pending_.push_back(std::move(*frame));
        }
    }
    --asking_;
    // Only the outermost Ask schedules the queue, and it runs on a later turn of the event loop,
    // after the engine's call that asked has returned.
    if (asking_ == 0 && !pending_.empty()) QTimer::singleShot(0, this, [this] { HandlePending(); });
    return answer;
}

void TChildSession::HandlePending() {
    // Checked on every round: a queued frame may start another Ask, which leaves the rest queued
    // until it ends and schedules them again.
    while (asking_ == 0 && !pending_.empty()) {
        TFrame frame = std::move(pending_.front());
        pending_.pop_front();
        Handle(frame);
    }
}

void TChildSession::Handle(TFrame& frame) {
    const nlohmann::json& m = frame.message;
    const std::string type = Text(m, "t");
    if (type == M::kPing) return Send({{"t", M::kPong}, {"n", Int(m, "n")}});
    if (type == M::kFile) {
        auto it = files_.find(Int(m, "req"));
        if (it == files_.end()) return;
        // The answer's number is removed whether or not its reply still exists.
        if (it->second) it->second->Deliver(Flag(m, "ok"), frame.data);
        files_.erase(it);
        return;
    }
    if (type == M::kProxy) {
        ApplyProxy(TProxySetting::Parse(Text(m, "proxy")));
        return;
    }
    if (type == M::kAllCookies || type == M::kSetCookies || type == M::kSiteCookies ||
        type == M::kClearCookies || type == M::kClearCache) {
        network_->Handle(m, frame.data);
        return;
    }
    const int id = static_cast<int>(Int(m, "page"));
    if (type == M::kOpen) {
        if (pages_.count(id) || id <= 0) return;
        // An unknown or missing "inspects" number gives null, which makes an ordinary page.
        TChildPage* inspected = Page(static_cast<int>(Int(m, "inspects")));
        pages_[id] = std::make_unique<TChildPage>(*this, id, inspected);
        return;
    }
    if (type == M::kClose) {
        // Destroying the page removes its window and its keyboard registration.
        pages_.erase(id);
        return;
    }
    // Messages for an unknown page are dropped.
    if (TChildPage* page = Page(id)) page->Handle(m, frame.data);
}
