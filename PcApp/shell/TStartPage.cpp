/*
 * Builds the offline start page as one HTML string and saves it as start.html in the pages folder.
 * Html lays out a most-visited grid and a favorites grid of link tiles, Tile turns each stored
 * address into one tile, and Write replaces the file atomically. Url gives the page's own address,
 * fixed at construction.
 */
#include "shell/TStartPage.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

#include "common/AddressRule.h"
#include "common/OwnPages.h"
#include "store/TFavorites.h"
#include "store/THistory.h"

namespace {

// Every title and address is escaped before it goes into the markup, attribute values included,
// since all of them are stored text.
std::string Escape(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

// A tile links only what the rule for addresses lets open: a stored javascript: favorite must
// not run inside the browser's own page.
std::string Tile(const std::string& title, const std::string& stored, TAddressSource source) {
    // An address the rule refuses comes back empty, and the tile is left out.
    const std::string url = OpenableAddress(stored, source);
    if (url.empty()) return {};
    // A tile is too narrow for an address: it names the site, the whole address is its tip.
    const QUrl parsed(QString::fromStdString(url));
    QString site = parsed.host();
    if (site.startsWith(QLatin1String("www."))) site = site.mid(4);
    if (parsed.port() > 0) site += QStringLiteral(":%1").arg(parsed.port());
    const std::string where = site.isEmpty() ? url : site.toStdString();
    // Without a title, the tile shows the site name in both of its lines.
    const std::string shown = title.empty() ? where : title;
    return "<a class=\"tile\" href=\"" + Escape(url) + "\" title=\"" + Escape(url) +
           "\"><span class=\"name\">" + Escape(shown) + "</span><span class=\"url\">" +
           Escape(where) + "</span></a>";
}

}  // namespace

TStartPage::TStartPage(const std::string& pagesFolder)
    : file_(pagesFolder + "start.html"), url_(OwnPageAddress("start.html")) {}

std::string TStartPage::Html(const std::vector<THistoryInfo>& mostVisited,
                             const std::vector<TFavInfo>& favorites) {
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>新标签页</title><style>"
        "body{font-family:sans-serif;background:#f3f6f9;color:#263238;margin:0;padding:48px 8%}"
        "h2{font-size:15px;font-weight:normal;color:#607d8b;margin:28px 0 12px}"
        ".grid{display:flex;flex-wrap:wrap;gap:12px}"
        ".tile{display:block;width:190px;padding:12px 14px;background:#fff;border-radius:8px;"
        "text-decoration:none;color:#263238;box-shadow:0 1px 3px rgba(0,0,0,.12)}"
        ".tile:hover{box-shadow:0 2px 8px rgba(0,0,0,.2)}"
        ".name,.url{display:block;overflow:hidden;white-space:nowrap;text-overflow:ellipsis}"
        ".url{font-size:12px;color:#90a4ae;margin-top:4px}"
        ".note{color:#90a4ae;font-size:13px}</style></head><body>";
    html += "<h2>最常访问</h2><div class=\"grid\">";
    for (const THistoryInfo& entry : mostVisited)
        html += Tile(entry.SiteName, entry.SiteUrl, TAddressSource::History);
    // The note appears only when the list is empty; a list whose tiles were all refused leaves an
    // empty grid.
    if (mostVisited.empty()) html += "<p class=\"note\">您访问过的网页会显示在这里。</p>";
    html += "</div><h2>收藏夹</h2><div class=\"grid\">";
    bool anyFavorite = false;
    for (const TFavInfo& favorite : favorites) {
        if (favorite.IsFolder) continue;  // folders are opened on the bar, not here
        html += Tile(favorite.FavName, favorite.FavUrl, TAddressSource::Favorite);
        // A favorite counts even when its tile was refused, so the note does not appear then.
        anyFavorite = true;
    }
    if (!anyFavorite) html += "<p class=\"note\">还没有收藏的网页。</p>";
    html += "</div></body></html>";
    return html;
}

bool TStartPage::Write(const std::vector<THistoryInfo>& mostVisited,
                       const std::vector<TFavInfo>& favorites) const {
    // The folder is created first. QSaveFile writes a temporary file and commit puts it in place
    // of the old page, so a failed write leaves the previous page whole.
    QDir().mkpath(QString::fromStdString(file_.substr(0, file_.rfind('/'))));
    QSaveFile out(QString::fromStdString(file_));
    if (!out.open(QIODevice::WriteOnly)) return false;
    const std::string html = Html(mostVisited, favorites);
    // The write's own result is not checked here; commit returns false after a failed write.
    out.write(html.data(), static_cast<qint64>(html.size()));
    return out.commit();
}
