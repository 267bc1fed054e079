/*
 * Holds back a dangerous address until the user agrees, by writing a warning page for it into a
 * folder and sending the view there. warnings_ maps each warning page back to its address for
 * ShownAddress, and allowed_ holds the sites let through for the object's life.
 */
#include "shell/page/TSiteWarning.h"

#include <QDir>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

#include "common/OwnPages.h"
#include "common/TextUtils.h"
#include "common/UrlUtils.h"
#include "shell/TEngineView.h"

namespace {

std::string Escape(const std::string& text) {
    // Host and address are escaped because they go into the page text and into the href of 仍然访问.
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

}  // namespace

std::string TSiteWarning::Html(const std::string& url) {
    const std::string host = Escape(GetUrlHost(url));
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>危险网站</title><style>"
           "body{font-family:sans-serif;background:#fff5f5;color:#37474f;margin:0;padding:80px 12%}"
           "h1{color:#b71c1c;font-size:28px}p{font-size:15px;line-height:1.7}"
           "a{display:inline-block;margin:18px 12px 0 0;padding:8px 22px;border-radius:4px;"
           "text-decoration:none;font-size:15px}"
           "#back{background:#1565c0;color:#fff}#go{color:#b71c1c;border:1px solid #e57373}"
           "</style></head><body><h1>危险网站</h1><p>您要访问的网站 <b>" +
           host +
           "</b> 已被列为危险网站。它可能会盗取您的个人信息、骗取钱财或损害您的电脑。</p>"
           "<p style=\"color:#78909c;word-break:break-all\">" +
           Escape(url) +
           "</p><a id=\"back\" href=\"javascript:history.length>1?history.back():"
           "location.replace('about:blank')\">返回</a><a id=\"go\" href=\"" +
           Escape(url) + "\">仍然访问</a></body></html>";
}

std::string TSiteWarning::PageFor(const std::string& url) const {
    // The name comes from the address's MD5 digest, so the same address always gets the same page
    // and a later warning rewrites the same file.
    return OwnPageAddress(Md5Hex(url) + ".html");
}

std::string TSiteWarning::ShownAddress(const std::string& address) const {
    const auto warning = warnings_.find(address);
    return warning == warnings_.end() ? address : warning->second;
}

bool TSiteWarning::Allow(TEngineView* view, const std::string& url, bool dangerous) {
    if (!dangerous) return true;
    const std::string site = RegistrableDomain(url);
    // Allowing is per registrable domain: once one address of a site is let through, every address
    // of that site is.
    if (allowed_.count(site)) return true;
    // "仍然访问" on this address's warning page: the user has been told.
    if (view->Url() == PageFor(url)) {
        allowed_.insert(site);
        return true;
    }
    QDir().mkpath(QString::fromStdString(folder_));
    QSaveFile out(QString::fromStdString(folder_ + Md5Hex(url) + ".html"));
    const std::string html = Html(url);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(html.data(), static_cast<qint64>(html.size())) < 0 || !out.commit()) {
        return false;  // no warning can be shown: the site still does not load
    }
    QPointer<QWidget> alive(view->Widget());
    const std::string page = PageFor(url);
    warnings_[page] = url;
    // The timer is bound to the widget and alive is checked as well, so the load is dropped if the
    // view is gone.
    QTimer::singleShot(0, view->Widget(), [alive, view, page] {
        if (alive) view->Load(page);
    });
    return false;
}
