/*
 * Serves the history rows to a table view as time, title and address columns. SetRows swaps in a
 * whole list under a model reset, and RemoveRow drops one row with a removal notice so the view
 * keeps the rest. data formats each cell only when the view asks for it. The time cell also
 * carries the icon, which IconOf reads from disk once per icon file name and then reuses from a
 * cache shared by all rows.
 */
#include "store/ui/THistoryListModel.h"

#include <QDateTime>
#include <QPixmap>

#include "common/UrlUtils.h"

THistoryListModel::THistoryListModel(std::string iconFolder, QIcon defaultIcon, QObject* parent)
    : QAbstractTableModel(parent),
      iconFolder_(std::move(iconFolder)),
      defaultIcon_(std::move(defaultIcon)) {}

// The reset must enclose the swap so that attached views drop every index they hold before rows_
// changes.
void THistoryListModel::SetRows(std::vector<THistoryInfo> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void THistoryListModel::RemoveRow(int row) {
    // An out-of-range row is ignored, so a stale row number from the view cannot erase past the
    // end of the vector.
    if (row < 0 || row >= rowCount()) return;
    beginRemoveRows(QModelIndex(), row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

int THistoryListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a child of some cell, and this flat table has none.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int THistoryListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant THistoryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const THistoryInfo& info = Row(index.row());
    // The tooltip repeats the cell text, so a title or address cut off by a narrow column can
    // still be read in full.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
            case kTime:
                // CreateTime is read as seconds since the epoch and shown in local time, to the
                // minute.
                return QDateTime::fromSecsSinceEpoch(info.CreateTime)
                    .toString(QStringLiteral("yyyy-MM-dd hh:mm"));
            case kTitle:
                return QString::fromStdString(info.SiteName);
            case kUrl:
                return QString::fromStdString(info.SiteUrl);
        }
    }
    // Only the time column carries an icon, which keeps one icon per row.
    if (role == Qt::DecorationRole && index.column() == kTime) return IconOf(info.SiteUrl);
    return {};
}

QVariant THistoryListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case kTime:
            return QStringLiteral("时间");
        case kTitle:
            return QStringLiteral("标题");
        case kUrl:
            return QStringLiteral("网址");
    }
    return {};
}

// Addresses with the same icon file name share one cache entry. A missing or unreadable file
// caches the default icon, so it is not tried again on every paint.
QIcon THistoryListModel::IconOf(const std::string& url) const {
    const QString name = QString::fromStdString(FavIconFileName(url));
    const auto known = icons_.constFind(name);
    if (known != icons_.constEnd()) return *known;
    // The folder and the name are joined as they are, so iconFolder_ must end with a path
    // separator.
    const QPixmap image(QString::fromStdString(iconFolder_) + name);
    const QIcon icon =
        image.isNull() ? defaultIcon_
                       : QIcon(image.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icons_.insert(name, icon);
    return icon;
}
