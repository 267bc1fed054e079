/*
 * A test engine view that imitates a real engine's events from its own back/forward list, plus a
 * factory that creates such views and counts them. Load, GoBack, GoForward, GoBy and
 * RestoreHistory move a position in `history_`, then call Show. Show queues the address, title and
 * loading events for the next turn of the event loop. Printing produces output for either kind,
 * but whole-page and preview images come only from the Ie kind.
 */
#include "TScriptedEngine.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTimer>
#include <sstream>

namespace {
// Ids start at 1 and only Chromium views take one; Ie views report 0.
uint32_t nextId = 1;
}

TScriptedEngine::TScriptedEngine(TKind kind, QWidget* parent,
                                 const std::map<std::string, std::string>* titles)
    : kind_(kind),
      widget_(new QLabel(parent)),
      titles_(titles),
      id_(kind == TKind::Chromium ? nextId++ : 0) {}

TScriptedEngine::~TScriptedEngine() {
    *alive_ = false;
    delete widget_.data();
}

void TScriptedEngine::Load(const std::string& url) {
    loads.push_back(url);
    // Drops everything ahead of the position before appending: [a,b,c] at position 0 becomes [a],
    // then [a,d] at position 1. An empty list is skipped because resizing it to 1 would add an
    // empty entry.
    if (!history_.empty()) history_.resize(position_ + 1);
    history_.push_back(url);
    position_ = history_.size() - 1;
    Show(url);
}

void TScriptedEngine::Show(const std::string& url) {
    // Held weakly so that a callback still queued after the engine is destroyed finds the pointer
    // expired and returns without touching members.
    std::weak_ptr<bool> alive = alive_;
    QTimer::singleShot(0, [this, alive, url] {
        if (alive.expired()) return;
        url_ = url;
        auto it = titles_->find(url);
        title_ = it != titles_->end() ? it->second : url;
        if (widget_) widget_->setText(QString::fromStdString(url));
        if (OnLoadingStateChange) OnLoadingStateChange(true);
        // Checked again after each handler because a handler may destroy this engine.
        if (alive.expired()) return;
        if (OnAddressChange) OnAddressChange(url);
        if (alive.expired()) return;
        if (OnTitleChange) OnTitleChange(title_);
        if (alive.expired()) return;
        if (OnDocumentComplete) OnDocumentComplete(url);
        if (alive.expired()) return;
        if (OnLoadingStateChange) OnLoadingStateChange(false);
    });
}

void TScriptedEngine::GoBack() {
    if (CanGoBack()) Show(history_[--position_]);
}

std::string TScriptedEngine::EntryUrl(int offset) const {
    // Out-of-range offsets give an empty string; from position 0, offset -1 gives index -1 and so
    // "".
    const long index = static_cast<long>(position_) + offset;
    return index >= 0 && index < static_cast<long>(history_.size()) ? history_[index] : "";
}

void TScriptedEngine::GoBy(int offset) {
    const long index = static_cast<long>(position_) + offset;
    // Offset 0 and out-of-range targets do nothing, so neither reloads the current page.
    if (offset == 0 || index < 0 || index >= static_cast<long>(history_.size())) return;
    position_ = static_cast<size_t>(index);
    Show(history_[position_]);
}

void TScriptedEngine::GoForward() {
    if (CanGoForward()) Show(history_[++position_]);
}

TEngineView* TScriptedEngineFactory::CreateChromiumView(QWidget* parent) {
    ++chromiumViews;
    return new TScriptedEngine(TEngineView::TKind::Chromium, parent, &titles);
}

TEngineView* TScriptedEngineFactory::CreateIeView(QWidget* parent) {
    if (!ieAvailable) return nullptr;
    ++ieViews;
    return new TScriptedEngine(TEngineView::TKind::Ie, parent, &titles);
}

QWidget* TScriptedEngineFactory::CreateDevTools(TEngineView*, QWidget* parent) {
    return new QLabel(QStringLiteral("developer tools"), parent);
}

std::string TScriptedEngine::SaveHistory() const {
    // The position comes first, then one address per line: position 1 over [a,b] saves
    // "1\na\nb\n".
    std::string state = std::to_string(position_) + "\n";
    for (const std::string& url : history_) state += url + "\n";
    return state;
}

void TScriptedEngine::RestoreHistory(const std::string& state, int, int scrollY) {
    restoredScrollY = scrollY;
    std::istringstream in(state);
    std::string line;
    std::getline(in, line);
    // std::stoul throws if the first line is not a number.
    const size_t position = std::stoul(line);
    history_.clear();
    while (std::getline(in, line)) history_.push_back(line);
    position_ = position;
    // A saved position past the restored list shows nothing and leaves the old address and title.
    if (position_ < history_.size()) Show(history_[position_]);
}

void TScriptedEngine::Print(QPrinter& printer, std::function<void(bool ok)> done) {
    QPainter painter;
    const bool ok = painter.begin(&printer);
    if (ok) painter.drawText(QPointF(100, 100), QString::fromStdString(title_));
    painter.end();
    // Called whether or not painting began, with ok telling which.
    done(ok);
}

// Like the real engines: the compatibility engine draws the whole (tall) page, Chromium
// nothing.
void TScriptedEngine::WholePage(std::function<void(const QImage& image)> done) {
    if (kind_ != TKind::Ie) return done(QImage());
    QImage page(400, 3000, QImage::Format_RGB32);
    page.fill(Qt::white);
    done(page);
}

void TScriptedEngine::PreviewPages(const QPrinter&,
                                   std::function<void(const std::vector<QImage>& pages)> done) {
    if (kind_ != TKind::Ie) return done({});
    std::vector<QImage> pages;
    for (int i = 0; i < 2; ++i) {
        QImage page(210, 297, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        painter.drawText(QPointF(20, 40), QString::fromStdString(title_));
        pages.push_back(page);
    }
    done(pages);
}
