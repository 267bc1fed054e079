#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <string>
#include <vector>

#include "store/THistory.h"

// The rows of the history window: time, title, address. A model rather than one widget per
// row, so that a window of many thousand visits opens at once; icons are read from the icon
// folder when a row is first painted.
class THistoryListModel : public QAbstractTableModel {
public:
    enum TColumn { kTime = 0, kTitle = 1, kUrl = 2, kColumns = 3 };

    THistoryListModel(std::string iconFolder, QIcon defaultIcon, QObject* parent);

    void SetRows(std::vector<THistoryInfo> rows);
    const THistoryInfo& Row(int row) const { return rows_[static_cast<size_t>(row)]; }
    void RemoveRow(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QIcon IconOf(const std::string& url) const;

    std::vector<THistoryInfo> rows_;
    std::string iconFolder_;
    QIcon defaultIcon_;
    mutable QHash<QString, QIcon> icons_;  // IconCache: by the address's icon file name
};
