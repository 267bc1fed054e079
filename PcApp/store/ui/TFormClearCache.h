#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "store/TBrowsingDataCleaner.h"

class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class TConfig;

// "清理上网痕迹": clears the traces the user ticks, on a worker with a busy bar; closing the
// window while it runs asks whether to stop. The last tick box is the ClearOnExit setting.
class TFormClearCache : public QDialog {
public:
    // clearEngines runs on the UI thread when the work starts: the engines' caches and
    // cookies as chosen.
    TFormClearCache(QWidget* parent, TConfig& config, TBrowsingDataCleaner::TSteps steps,
                    std::function<void(const TClearChoice&)> clearEngines);
    ~TFormClearCache() override;

    QCheckBox* bsSkinCheckRadioBoxBrowserPage;
    QCheckBox* bsSkinCheckRadioBoxDownloadLog;
    QCheckBox* bsSkinCheckRadioBoxCache;
    QCheckBox* bsSkinCheckRadioBoxAddressHistory;
    QCheckBox* bsSkinCheckRadioBoxCookie;
    QCheckBox* bsSkinCheckRadioBoxExitClearCache;
    QPushButton* bsSkinButtonClear;
    QPushButton* bsSkinButtonClose1;
    QFrame* PanelControl;
    QFrame* PanelLoading;
    QFrame* bsSkinPanelPrompt;
    QProgressBar* ProgressClear;

    TClearChoice Choice() const;
    void ClearClick();
    bool Done() const { return done_; }
    bool Cancelled() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Finished(bool complete);

    TConfig& config_;
    std::unique_ptr<TBrowsingDataCleaner> cleaner_;
    std::function<void(const TClearChoice&)> clearEngines_;
    bool done_ = true;
    struct TWorker;
    std::unique_ptr<TWorker> worker_;
};
