#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "store/ui/HistoryRanges.h"

class QLabel;
class QToolButton;
class QTreeView;
class THistory;
class THistoryListModel;

// "浏览历史管理": the history in windows of two days, read on a worker, with open, delete and
// delete all.
class TFormManageHistory : public QDialog {
public:
    TFormManageHistory(QWidget* parent, THistory& history, std::string iconFolder);
    ~TFormManageHistory() override;

    QToolButton* bsSkinSpeedClear;
    QToolButton* bsSkinSpeedButtonDel;
    QToolButton* bsSkinSpeedButtonLastest;
    QToolButton* bsSkinSpeedButtonBack;
    QToolButton* bsSkinSpeedButtonForward;
    QTreeView* bsSkinListView1;
    QLabel* PanelLoading;
    THistoryListModel* Model() const { return model_; }
    HistoryRanges::TRange Shown() const { return shown_; }
    bool Loading() const;

    // A double-click: the address opens in a new tab; the window stays.
    std::function<void(const std::string&)> OpenInNewTab;
    // The clock (tests set their own).
    std::function<int64_t()> Now;

    enum class TMove { Latest, Earlier, Later };
    void Navigate(TMove move);
    // Also the Delete key.
    void DeleteClick();
    void ClearClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    THistory& history_;
    THistoryListModel* model_;
    HistoryRanges::TRange shown_;
    bool shownOnce_ = false;
    struct TWorker;
    std::unique_ptr<TWorker> worker_;
};
