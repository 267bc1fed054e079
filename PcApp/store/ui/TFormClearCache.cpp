/*
 * Lets the user tick which browsing traces to clear and runs TBrowsingDataCleaner on a thread-pool
 * thread while the window shows a busy bar. ClearClick reads the ticks and hands them to the
 * clearEngines callback on the UI thread. It then starts the cleaner under a QFutureWatcher, whose
 * finished signal calls Finished back on the UI thread. done_ is false only while a run is in
 * flight; it blocks a second start and makes closing ask before cancelling. The exit box is a
 * setting saved as soon as it is toggled, not part of the choice.
 */
#include "store/ui/TFormClearCache.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFutureWatcher>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include "common/MessageBoxRules.h"
#include "common/ui/DialogParts.h"
#include "common/ui/LightColors.h"
#include "common/ui/MessageBox.h"
#include "store/TConfig.h"

struct TFormClearCache::TWorker {
    QFutureWatcher<bool> watcher;
};

TFormClearCache::TFormClearCache(QWidget* parent, TConfig& config,
                                 TBrowsingDataCleaner::TSteps steps,
                                 std::function<void(const TClearChoice&)> clearEngines)
    : QDialog(parent),
      config_(config),
      cleaner_(std::make_unique<TBrowsingDataCleaner>(std::move(steps))),
      clearEngines_(std::move(clearEngines)),
      worker_(std::make_unique<TWorker>()) {
    setObjectName(QStringLiteral("TFormClearCache"));
    setWindowTitle(QStringLiteral("清理上网痕迹"));
    setFixedSize(430, 330);
    setStyleSheet(QStringLiteral("#TFormClearCache, #bsSkinPanelPrompt { background: white; }"));
    UseLightColors(this);
    PanelControl = new QFrame(this);
    PanelControl->setObjectName(QStringLiteral("PanelControl"));
    auto box = [this](const QString& caption, const char* name, bool checked) {
        auto* b = new QCheckBox(caption, PanelControl);
        b->setObjectName(QString::fromLatin1(name));
        b->setChecked(checked);
        return b;
    };
    // The ticks a clearing at exit goes by when the user cleared nothing in the run.
    const TClearChoice ticks;
    bsSkinCheckRadioBoxBrowserPage = box(QStringLiteral("浏览全部历史（包含历史、网页回收站）"),
                                         "bsSkinCheckRadioBoxBrowserPage", ticks.history);
    bsSkinCheckRadioBoxDownloadLog =
        box(QStringLiteral("下载全部记录"), "bsSkinCheckRadioBoxDownloadLog", ticks.downloads);
    bsSkinCheckRadioBoxCache =
        box(QStringLiteral("浏览器缓存的图片和文件"), "bsSkinCheckRadioBoxCache", ticks.cache);
    bsSkinCheckRadioBoxAddressHistory = box(QStringLiteral("地址栏下拉全部列表"),
                                            "bsSkinCheckRadioBoxAddressHistory", ticks.addressList);
    bsSkinCheckRadioBoxCookie = box(QStringLiteral("Cookies和其他网站数据（建议不清理）"),
                                    "bsSkinCheckRadioBoxCookie", ticks.cookies);
    bsSkinCheckRadioBoxExitClearCache =
        box(QStringLiteral("退出浏览器时全部清理勾选痕迹"), "bsSkinCheckRadioBoxExitClearCache",
            config.ClearOnExit);
    // Saved as it is clicked: what the box shows is what the next exit does.
    connect(bsSkinCheckRadioBoxExitClearCache, &QCheckBox::toggled, this, [this](bool on) {
        config_.ClearOnExit = on;
        // The member is set before saving, so this run goes by the new value even when writing it
        // fails.
        if (!config_.SetValue(TConfig::kClearOnExit, TConfig::BoolText(on)))
            ShowMessageBox(QStringLiteral("设置未能保存！"), MB_OK | MB_ICONWARNING);
    });
    auto* controls = new QVBoxLayout(PanelControl);
    for (QCheckBox* b :
         {bsSkinCheckRadioBoxBrowserPage, bsSkinCheckRadioBoxDownloadLog, bsSkinCheckRadioBoxCache,
          bsSkinCheckRadioBoxAddressHistory, bsSkinCheckRadioBoxCookie})
        controls->addWidget(b);
    controls->addSpacing(8);
    controls->addWidget(bsSkinCheckRadioBoxExitClearCache);

    PanelLoading = new QFrame(this);
    PanelLoading->setObjectName(QStringLiteral("PanelLoading"));
    auto* loading = new QVBoxLayout(PanelLoading);
    loading->addWidget(new QLabel(QStringLiteral("正在清理，请稍候..."), PanelLoading));
    ProgressClear = new QProgressBar(PanelLoading);
    ProgressClear->setObjectName(QStringLiteral("ProgressClear"));
    // A 0 to 0 range makes Qt draw a moving busy bar instead of a percentage.
    ProgressClear->setRange(0, 0);
    ProgressClear->setTextVisible(false);
    loading->addWidget(ProgressClear);
    PanelLoading->hide();

    const TDialogButtons buttons =
        MakeDialogButtons(this, QStringLiteral("立即清理"), "bsSkinButtonClear",
                          QStringLiteral("关闭"), "bsSkinButtonClose1");
    bsSkinButtonClear = buttons.ok;
    bsSkinButtonClose1 = buttons.cancel;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 12);
    layout->addWidget(PanelControl);
    layout->addWidget(PanelLoading);
    layout->addStretch(1);
    layout->addLayout(buttons.row);

    // The done prompt is not in the layout: it is sized to cover the whole window and stays hidden
    // until a run completes.
    bsSkinPanelPrompt = new QFrame(this);
    bsSkinPanelPrompt->setObjectName(QStringLiteral("bsSkinPanelPrompt"));
    auto* prompt = new QVBoxLayout(bsSkinPanelPrompt);
    auto* doneText = new QLabel(QStringLiteral("缓存清理完成！"), bsSkinPanelPrompt);
    doneText->setAlignment(Qt::AlignCenter);
    prompt->addStretch(1);
    prompt->addWidget(doneText);
    prompt->addStretch(1);
    auto* doneClose = new QPushButton(QStringLiteral("关闭"), bsSkinPanelPrompt);
    prompt->addWidget(doneClose, 0, Qt::AlignRight);
    bsSkinPanelPrompt->setGeometry(rect());
    bsSkinPanelPrompt->hide();

    connect(bsSkinButtonClear, &QPushButton::clicked, this, [this] { ClearClick(); });
    connect(bsSkinButtonClose1, &QPushButton::clicked, this, [this] { close(); });
    connect(doneClose, &QPushButton::clicked, this, [this] { close(); });
    // finished is delivered on the UI thread, so Finished may touch the widgets.
    connect(&worker_->watcher, &QFutureWatcher<bool>::finished, this,
            [this] { Finished(worker_->watcher.result()); });
}

TFormClearCache::~TFormClearCache() {
    // Cancel first so a running cleaner stops soon, then wait, so the cleaner and the watcher are
    // not destroyed under a running task.
    cleaner_->Cancel();
    worker_->watcher.waitForFinished();
}

TClearChoice TFormClearCache::Choice() const {
    TClearChoice choice;
    choice.history = bsSkinCheckRadioBoxBrowserPage->isChecked();
    choice.downloads = bsSkinCheckRadioBoxDownloadLog->isChecked();
    choice.cache = bsSkinCheckRadioBoxCache->isChecked();
    choice.addressList = bsSkinCheckRadioBoxAddressHistory->isChecked();
    choice.cookies = bsSkinCheckRadioBoxCookie->isChecked();
    return choice;
}

bool TFormClearCache::Cancelled() const {
    return cleaner_->Cancelled();
}

void TFormClearCache::ClearClick() {
    // A click while a run is in flight does nothing.
    if (!done_) return;
    done_ = false;
    const TClearChoice choice = Choice();
    PanelControl->setEnabled(false);
    bsSkinButtonClear->setEnabled(false);
    PanelLoading->show();
    // Engine data is cleared here, on the UI thread, before the worker starts on the rest.
    if (clearEngines_) clearEngines_(choice);
    // The task gets a plain pointer to the cleaner and its own copy of the choice; the
    // destructor's wait keeps that pointer valid.
    TBrowsingDataCleaner* cleaner = cleaner_.get();
    worker_->watcher.setFuture(
        QtConcurrent::run([cleaner, choice] { return cleaner->Run(choice); }));
}

void TFormClearCache::Finished(bool complete) {
    done_ = true;
    PanelLoading->hide();
    PanelControl->setEnabled(true);
    bsSkinButtonClear->setEnabled(true);
    if (!complete) return;  // stopped: the window is closing already
    // The prompt is laid over the whole window and raised above the panels, and accept ends the
    // dialog with Accepted.
    bsSkinPanelPrompt->setGeometry(rect());
    bsSkinPanelPrompt->show();
    bsSkinPanelPrompt->raise();
    accept();
}

// Escape goes through close as well, so it too meets the question in closeEvent.
void TFormClearCache::reject() {
    close();
}

void TFormClearCache::closeEvent(QCloseEvent* event) {
    if (!done_) {
        if (ShowMessageBox(QStringLiteral("清理未完成，确定要停止吗？"),
                           MB_YESNO | MB_ICONQUESTION) != IDYES) {
            // Answering no keeps the window open and the work running.
            event->ignore();
            return;
        }
        // What is done stays done; the worker stops at its next step or file.
        cleaner_->Cancel();
    }
    event->accept();
    // A completed run keeps the result that accept set; a stopped one ends as Rejected.
    QDialog::done(done_ ? result() : QDialog::Rejected);
}
