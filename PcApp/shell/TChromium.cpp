#include "shell/TChromium.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <atomic>

namespace {

std::atomic<uint32_t> nextBrowserId{1};

// A page that keeps the engine's own handling of certificate errors (the error page shows)
// and reports status texts (hovered links) like the engine's status event.
class TChromiumPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool certificateError(const QWebEngineCertificateError&) override { return false; }
};

}  // namespace

TChromium::TChromium(QWebEngineProfile* profile, QWidget* parent)
    : view_(new QWebEngineView(parent)), id_(nextBrowserId++) {
    auto* page = new TChromiumPage(profile, view_);
    view_->setPage(page);
    page->settings()->setDefaultTextEncoding(QStringLiteral("gb2312"));
    QObject::connect(view_, &QWebEngineView::urlChanged, this, [this](const QUrl& url) {
        if (OnAddressChange) OnAddressChange(url.toString().toStdString());
    });
    // The engine first names a page after its address and only then after its title; the
    // address stands in as the title only for a page that has none once it has loaded.
    QObject::connect(view_, &QWebEngineView::titleChanged, this, [this](const QString& title) {
        placeholderTitle_ = title == view_->url().toString(QUrl::RemoveScheme).mid(2) ||
                            title == view_->url().toString();
        if (!placeholderTitle_ && OnTitleChange) OnTitleChange(title.toStdString());
    });
    QObject::connect(view_, &QWebEngineView::loadStarted, this, [this] {
        if (OnLoadingStateChange) OnLoadingStateChange(true);
    });
    QObject::connect(view_, &QWebEngineView::loadFinished, this, [this](bool) {
        if (placeholderTitle_) {
            placeholderTitle_ = false;
            if (OnTitleChange) OnTitleChange(view_->title().toStdString());
        }
        if (OnLoadingStateChange) OnLoadingStateChange(false);
    });
    QObject::connect(page, &QWebEnginePage::linkHovered, this, [this](const QString& url) {
        if (OnStatusMessage) OnStatusMessage(url.toStdString());
    });
}

TChromium::~TChromium() {
    delete view_.data();
}

QWidget* TChromium::Widget() {
    return view_;
}

void TChromium::Load(const std::string& url) {
    view_->load(QUrl::fromUserInput(QString::fromStdString(url)));
}

std::string TChromium::Url() const {
    const QUrl url = view_->url();
    return url.isEmpty() ? std::string("about:blank") : url.toString().toStdString();
}

std::string TChromium::Title() const {
    return view_->title().toStdString();
}
void TChromium::GoBack() {
    view_->back();
}
void TChromium::GoForward() {
    view_->forward();
}
void TChromium::Reload() {
    view_->reload();
}
void TChromium::StopLoad() {
    view_->stop();
}
