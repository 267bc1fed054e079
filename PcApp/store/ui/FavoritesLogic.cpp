/*
 * Holds the widget-free rules behind the favorites bar and windows: which entries the bar shows
 * and how they are tagged, how many favorites a folder holds, how a title becomes a fitted
 * caption, where a drop lands, the batch text that stores a new order, and how an import's counts
 * become a report. Each function works only on its arguments.
 */
#include "store/ui/FavoritesLogic.h"

#include <QApplication>
#include <QStyle>
#include <unordered_map>

namespace FavoritesLogic {

std::vector<TEntry> BarEntries(const std::vector<TFavInfo>& favList, const nlohmann::json& fixed) {
    std::vector<TEntry> entries;
    const int n = static_cast<int>(favList.size());
    if (fixed.is_array()) {
        int i = 0;
        for (const auto& item : fixed) {
            if (!item.is_object()) continue;
            const auto name = item.find("fav_name");
            const auto url = item.find("fav_url");
            if (name == item.end() || url == item.end() || !name->is_string() || !url->is_string())
                continue;
            // i counts only the accepted items, so with five user favorites and a fixed array
            // [good, bad, good] the two entries get tags 5 and 6.
            entries.push_back({n + i++, name->get<std::string>(), url->get<std::string>(), true});
        }
    }
    const auto children = TFavorites::Children(favList);
    // Only the top level's children are listed; the content of a folder is not shown on the bar
    // itself.
    for (size_t t : children.at(TFavorites::kTopLevel)) {
        const TFavInfo& favorite = favList[t];
        entries.push_back(
            {static_cast<int>(t), favorite.FavName, favorite.FavUrl, false, favorite.IsFolder});
    }
    return entries;
}

int FavoritesInFolder(const std::vector<TFavInfo>& favList, const std::string& folderId) {
    const auto children = TFavorites::Children(favList);
    int count = 0;
    std::vector<std::string> pending{folderId};
    // Each folder is looked into once, so a damaged store's circle of folders ends.
    std::unordered_map<std::string, bool> seen;
    while (!pending.empty()) {
        // The walk uses a stack instead of recursion, so deep nesting cannot exhaust the call
        // stack.
        const std::string id = pending.back();
        pending.pop_back();
        const auto content = children.find(id);
        // A folder without children in the map is empty and adds nothing. Example: A holds link x
        // and folder B, and B holds link y and folder A; the walk counts x and y, then finds A
        // already seen and stops at 2.
        if (seen[id] || content == children.end()) continue;
        seen[id] = true;
        for (size_t i : content->second) {
            if (favList[i].IsFolder) {
                pending.push_back(favList[i].Id);
            } else {
                ++count;
            }
        }
    }
    return count;
}

QString FitCaption(const QString& title, const std::function<int(const QString&)>& widthOf,
                   int maxWidth) {
    if (widthOf(title) <= maxWidth) return title;
    // Cut at the end, and say so.
    const QString ellipsis = QStringLiteral("…");
    QString caption = title;
    // The width is measured with the ellipsis attached, so the result fits as shown; a title that
    // never fits shrinks down to the ellipsis alone.
    while (!caption.isEmpty() && widthOf(caption + ellipsis) > maxWidth) {
        // When the last unit is the low half of a surrogate pair, both halves go, so no half
        // character is left.
        caption.chop(caption.size() >= 2 && caption.at(caption.size() - 1).isLowSurrogate() ? 2
                                                                                            : 1);
    }
    return caption + ellipsis;
}

QString AsCaption(const QString& title) {
    QString caption = title;
    // For example, "R&D" becomes "R&&D", which the widget shows as "R&D".
    return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString FittedCaption(const std::string& title, const QFontMetrics& metrics, int maxWidth) {
    // The title is fitted before "&" is doubled, so the measured width is that of the visible text
    // rather than the escaped one.
    return AsCaption(FitCaption(
        QString::fromStdString(title),
        [&metrics](const QString& text) { return metrics.horizontalAdvance(text); }, maxWidth));
}

QIcon FolderIcon() {
    return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
}

bool DropsAfter(int pointerX, int targetLeft, int targetWidth) {
    // Right of the target's middle goes after it: with left 100 and width 40, x = 121 gives 21 >
    // 20 and goes after, while x = 120 goes before.
    return pointerX - targetLeft > targetWidth / 2;
}

std::string RankingScript(const std::vector<std::string>& ids) {
    std::string script;
    int k = 0;
    for (const std::string& id : ids) {
        // k counts every id, the skipped ones too, so ["7", "x", "9"] ranks id 7 as 1 and id 9 as
        // 3.
        ++k;
        // Only ids made of digits are written into the UPDATE text; an empty id is left out as
        // well.
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
        script += "UPDATE wb_fav SET ranking = " + std::to_string(k) + " WHERE id = " + id + ";\r";
    }
    return script;
}

QPixmap LoadFavIcon(const std::string& path) {
    QPixmap image(QString::fromStdString(path));
    if (image.isNull()) return image;
    // The image is fitted inside an 18 by 18 box, so e.g. a 32 by 16 icon becomes 18 by 9.
    return image.scaled(18, 18, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

bool ImportSucceeded(const TFavImportResult& result) {
    // Favorites already in the same folder count toward success as well, so an import of only
    // duplicates succeeds, while one whose entries all failed or were not web addresses does not.
    return result.ok && result.added + result.skipped > 0;
}

QString ImportReport(const TFavImportResult& result) {
    // The checks go from the gravest down: a file too large, then an unreadable one, then one with
    // no favorites at all; only after those come the counts.
    if (result.tooLarge)
        return QStringLiteral("收藏夹导入失败！\n这个文件太大（超过 128 MB），不是书签文件。");
    if (!result.ok) return QStringLiteral("收藏夹导入失败！\n无法读取这个文件。");
    if (!result.FoundAny())
        return QStringLiteral(
            "收藏夹导入失败！\n文件中没有找到任何收藏，请选择浏览器导出的书签（HTML）文件。");
    QString text = ImportSucceeded(result) ? QStringLiteral("收藏夹导入成功！\n")
                                           : QStringLiteral("收藏夹导入失败！\n");
    // Each count that is not zero adds its own clause to the report, in this order, and a full
    // stop ends it.
    text += QStringLiteral("新增 %1 个收藏").arg(result.added);
    if (result.folders > 0) text += QStringLiteral("和 %1 个文件夹").arg(result.folders);
    if (result.skipped > 0)
        text += QStringLiteral("，%1 个已在同一文件夹中").arg(result.skipped);
    if (result.notWeb > 0)
        text +=
            QStringLiteral("，跳过 %1 个非网页地址（脚本、浏览器内部页面等）").arg(result.notWeb);
    if (result.failed > 0) text += QStringLiteral("，%1 个未能保存").arg(result.failed);
    return text + QStringLiteral("。");
}

}  // namespace FavoritesLogic
