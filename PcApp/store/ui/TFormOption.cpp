/*
 * A settings page with three clickable labels on the left that switch a stacked widget of three
 * pages: basic options, download options, and a read-only list of shortcuts. Every show reloads
 * the controls from TConfig through LoadControls. Every change is written back one control at a
 * time: Watch makes a click, a list choice or the loss of focus call SaveControl. SaveControl
 * updates the matching config_ field, stores it through Store and calls a hook where other parts
 * of the program must react. bsSkinButtonSel is a highlight button that ShowPage lays over the
 * current label.
 */
#include "store/ui/TFormOption.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common/MessageBoxRules.h"
#include "common/ui/ClickAction.h"
#include "common/ui/LightColors.h"
#include "common/ui/MessageBox.h"
#include "store/TConfig.h"
#include "store/ui/BossKeyCodec.h"

namespace {

// Names a widget and returns the same pointer, so a widget is created and named in one expression.
// The names are what the #-selectors in the style sheets match.
template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A bold label with a top margin, used both for page headings and for the group rows of the
// shortcut table.
QLabel* Heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: bold; color: #333; margin-top: 12px;"));
    return label;
}

// The shortcut reference of the third page: group, action, keys.
struct TShortcutRow {
    const char* group;
    const char* action;
    const char* keys;
};
// Only the first row of each group carries the group's name, and nullptr continues the group
// above. HotKeyPage only displays these rows in read-only fields; nothing here binds the keys.
const TShortcutRow kShortcuts[] = {
    {"浏览类", "弹出地址栏下拉列表", "F4"},
    {nullptr, "刷新（重新载入）", "Ctrl + R"},
    {nullptr, "刷新（重新载入）", "F5"},
    {nullptr, "停止", "Esc"},
    {nullptr, "全屏显示", "F11"},
    {nullptr, "开发人员选项", "F12"},
    {nullptr, "查找", "Ctrl + F"},
    {nullptr, "页面放大", "Ctrl + +"},
    {nullptr, "页面缩小", "Ctrl + -"},
    {nullptr, "恢复页面到100%", "Ctrl + 0"},
    {nullptr, "选中地址栏", "Alt + D"},
    {nullptr, "后退", "Alt + ←"},
    {nullptr, "前进", "Alt + →"},
    {"标签类", "新建主页标签", "Alt + Home"},
    {nullptr, "打开新窗口", "Ctrl + N"},
    {nullptr, "新建标签", "Ctrl + T"},
    {nullptr, "关闭当前标签", "Ctrl + W"},
    {nullptr, "切换到下一标签", "Ctrl + Tab"},
    {nullptr, "切换到上一标签", "Ctrl + Shift + Tab"},
    {nullptr, "切换到指定标签", "Ctrl + 标签索引（0~9）"},
    {"工具类", "添加收藏", "Ctrl + D"},
    {nullptr, "显示/隐藏收藏栏", "Ctrl + B"},
    {nullptr, "整理收藏夹", "Ctrl + M"},
    {nullptr, "浏览历史管理", "Ctrl + H"},
    {nullptr, "清除上网痕迹", "Ctrl + Shift + Delete"},
    {nullptr, "打开最后关闭标签页", "Ctrl + Shift + T"},
    {nullptr, "翻译", "Alt + T"},
};

}  // namespace

TFormOption::TFormOption(QWidget* parent, TConfig& config, THooks hooks)
    : QWidget(parent), config_(config), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("TFormOption"));
    setAutoFillBackground(true);
    // These rules match the object names that Named sets, #TFormOption and #bsSkinPanelLeft, so
    // renaming either widget drops its background.
    setStyleSheet(
        QStringLiteral("#TFormOption { background: white; }"
                       "#bsSkinPanelLeft { background: #f3f6f9; }"));
    UseLightColors(this);
    auto* left = Named(new QWidget(this), "bsSkinPanelLeft");
    left->setFixedWidth(150);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 64, 0, 0);
    leftLayout->setSpacing(0);
    // The highlight is not in the left layout; ShowPage sets its geometry over the chosen label
    // and raises it above the label.
    bsSkinButtonSel = Named(new QPushButton(left), "bsSkinButtonSel");
    bsSkinButtonSel->setStyleSheet(
        QStringLiteral("background: #2f80ed; color: white; border: none; text-align: left; "
                       "padding-left: 24px;"));
    bsSkinButtonSel->setFocusPolicy(Qt::StrongFocus);
    // tag runs 0, 1, 2 in the same order as the pages added below, and each lambda copies its own
    // value as page; reordering either list breaks the match.
    int tag = 0;
    for (auto [label, name, caption] :
         {std::tuple{&bsSkinLabelBaseSet, "bsSkinLabelBaseSet", "基本设置"},
          std::tuple{&bsSkinLabelDownloadSet, "bsSkinLabelDownloadSet", "下载设置"},
          std::tuple{&bsSkinLabelHotKeySet, "bsSkinLabelHotKeySet", "快捷键设置"}}) {
        *label = Named(new QLabel(QString::fromUtf8(caption), left), name);
        (*label)->setFixedHeight(40);
        (*label)->setContentsMargins(24, 0, 0, 0);
        leftLayout->addWidget(*label);
        OnClick(*label, [this, page = tag] { ShowPage(page); });
        ++tag;
    }
    leftLayout->addStretch(1);

    bsSkinPageControl1 = Named(new QStackedWidget(this), "bsSkinPageControl1");
    bsSkinPageControl1->addWidget(BasicPage());
    bsSkinPageControl1->addWidget(DownloadPage());
    bsSkinPageControl1->addWidget(HotKeyPage());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(left);
    layout->addWidget(bsSkinPageControl1, 1);
    // A public member, so it can be replaced. ChangeDownloadFolder treats an empty result as a
    // cancel.
    ChooseFolder = [this](const QString& preselected) {
        return BrowseForFolder(this, preselected);
    };
    // The labels may not have their final geometry yet; resizeEvent and showEvent call ShowPage
    // again to place the highlight.
    ShowPage(0);
}

QWidget* TFormOption::BasicPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(40, 64, 40, 20);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(2, 1);
    bsSkinCheckRadioBoxOpenExitPage =
        Named(new QRadioButton(QStringLiteral("上次退出时未关闭的页面"), page),
              "bsSkinCheckRadioBoxOpenExitPage");
    bsSkinCheckRadioBoxOpenHome =
        Named(new QRadioButton(QStringLiteral("主页"), page), "bsSkinCheckRadioBoxOpenHome");
    bsSkinEditHome = Named(new QLineEdit(page), "bsSkinEditHome");
    bsSkinEditHome->setMinimumWidth(360);
    bsSkinCheckRadioBoxFilterPopupWin = Named(new QCheckBox(QStringLiteral("过滤弹出窗口"), page),
                                              "bsSkinCheckRadioBoxFilterPopupWin");
    bsSkinCheckRadioBoxEnableBossKey = Named(new QCheckBox(QStringLiteral("启用老板键"), page),
                                             "bsSkinCheckRadioBoxEnableBossKey");
    HotKeyBossKey = Named(new QKeySequenceEdit(page), "HotKeyBossKey");
    HotKeyBossKey->setMaximumWidth(200);
    // The filter's Backspace case clears the key; the same filter also receives this field's
    // FocusOut once Watch installs it below.
    HotKeyBossKey->installEventFilter(this);  // Backspace clears it
    bsSkinCheckRadioBoxDefaultBrowserCheck =
        Named(new QCheckBox(QStringLiteral("是否默认浏览器"), page),
              "bsSkinCheckRadioBoxDefaultBrowserCheck");
    // Grouping makes the two radios exclusive, so SaveControl can derive the mode from the first
    // radio alone.
    auto* group = new QButtonGroup(page);
    group->addButton(bsSkinCheckRadioBoxOpenExitPage);
    group->addButton(bsSkinCheckRadioBoxOpenHome);

    grid->addWidget(new QLabel(QStringLiteral("启动时打开"), page), 0, 0, Qt::AlignTop);
    grid->addWidget(bsSkinCheckRadioBoxOpenExitPage, 0, 1, 1, 2);
    grid->addWidget(bsSkinCheckRadioBoxOpenHome, 1, 1);
    grid->addWidget(bsSkinEditHome, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("过滤广告"), page), 2, 0);
    grid->addWidget(bsSkinCheckRadioBoxFilterPopupWin, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("老板键"), page), 3, 0);
    grid->addWidget(bsSkinCheckRadioBoxEnableBossKey, 3, 1);
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(HotKeyBossKey);
    keyRow->addWidget(new QLabel(QStringLiteral("例如：Alt + X"), page));
    keyRow->addStretch(1);
    grid->addLayout(keyRow, 3, 2);
    auto* hint = new QLabel(QStringLiteral("按下Backspace可以清除老板键设置"), page);
    hint->setStyleSheet(QStringLiteral("color: #888;"));
    grid->addWidget(hint, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("默认浏览器"), page), 5, 0);
    grid->addWidget(bsSkinCheckRadioBoxDefaultBrowserCheck, 5, 1, 1, 2);
    // Background tabs give their memory back after a while; they load again when shown.
    ComboBoxTabSleep = Named(new QComboBox(page), "ComboBoxTabSleep");
    // Each item stores its minutes as item data, with 0 for "从不". LoadControls finds an item by
    // that number, and SaveControl reads it back from currentData.
    for (const auto& [caption, minutes] :
         {std::pair{"从不", 0}, std::pair{"10 分钟", 10}, std::pair{"30 分钟", 30},
          std::pair{"1 小时", 60}, std::pair{"2 小时", 120}})
        ComboBoxTabSleep->addItem(QString::fromUtf8(caption), minutes);
    auto* sleepRow = new QHBoxLayout;
    sleepRow->addWidget(new QLabel(QStringLiteral("未显示的标签页休眠，在"), page));
    sleepRow->addWidget(ComboBoxTabSleep);
    sleepRow->addWidget(new QLabel(QStringLiteral("之后（释放内存，再次显示时重新载入）"), page));
    sleepRow->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("标签页休眠"), page), 6, 0);
    grid->addLayout(sleepRow, 6, 1, 1, 2);
    // The empty stretching row keeps the rows packed at the top.
    grid->setRowStretch(7, 1);
    for (QWidget* control : std::initializer_list<QWidget*>{
             bsSkinCheckRadioBoxOpenExitPage, bsSkinCheckRadioBoxOpenHome, bsSkinEditHome,
             bsSkinCheckRadioBoxFilterPopupWin, bsSkinCheckRadioBoxEnableBossKey, HotKeyBossKey,
             bsSkinCheckRadioBoxDefaultBrowserCheck, ComboBoxTabSleep})
        Watch(control);
    return page;
}

QWidget* TFormOption::DownloadPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(40, 64, 40, 20);
    column->addWidget(Heading(QStringLiteral("下载设置"), page));
    column->addWidget(Heading(QStringLiteral("下载内容保存位置"), page));
    bsSkinCheckRadioBoxLastTimePath =
        Named(new QRadioButton(QStringLiteral("使用上次下载目录"), page),
              "bsSkinCheckRadioBoxLastTimePath");
    bsSkinCheckRadioBoxSavePath = Named(new QRadioButton(QStringLiteral("设置保存目录"), page),
                                        "bsSkinCheckRadioBoxSavePath");
    bsSkinEditDownloadPath = Named(new QLineEdit(page), "bsSkinEditDownloadPath");
    // Read-only and not watched, so leaving it saves nothing; only ChangeDownloadFolder writes the
    // download folder.
    bsSkinEditDownloadPath->setReadOnly(true);
    bsSkinButtonSetDownloadPath =
        Named(new QPushButton(QStringLiteral("更改..."), page), "bsSkinButtonSetDownloadPath");
    bsSkinCheckRadioBoxDownloadPlaySound =
        Named(new QCheckBox(QStringLiteral("任务下载完后播放提示音"), page),
              "bsSkinCheckRadioBoxDownloadPlaySound");
    bsSkinCheckRadioBoxDownloadDelPrompt =
        Named(new QCheckBox(QStringLiteral("删除下载任务时，显示删除确认提示"), page),
              "bsSkinCheckRadioBoxDownloadDelPrompt");
    SpinDownloadConnections = Named(new QSpinBox(page), "SpinDownloadConnections");
    // QSpinBox clamps setValue into this range. The spin box is neither a button nor a list, so
    // Watch saves it only when it loses focus.
    SpinDownloadConnections->setRange(1, TConfig::kMostDownloadConnections);
    auto* group = new QButtonGroup(page);
    group->addButton(bsSkinCheckRadioBoxLastTimePath);
    group->addButton(bsSkinCheckRadioBoxSavePath);
    column->addWidget(bsSkinCheckRadioBoxLastTimePath);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(bsSkinCheckRadioBoxSavePath);
    folderRow->addWidget(bsSkinEditDownloadPath, 1);
    folderRow->addWidget(bsSkinButtonSetDownloadPath);
    column->addLayout(folderRow);
    column->addSpacing(12);
    column->addWidget(bsSkinCheckRadioBoxDownloadPlaySound);
    column->addWidget(bsSkinCheckRadioBoxDownloadDelPrompt);
    auto* connectionsRow = new QHBoxLayout;
    connectionsRow->addWidget(
        new QLabel(QStringLiteral("大文件同时使用的下载连接数（服务器支持分段时）"), page));
    connectionsRow->addWidget(SpinDownloadConnections);
    connectionsRow->addStretch(1);
    column->addLayout(connectionsRow);
    column->addStretch(1);
    for (QWidget* control : std::initializer_list<QWidget*>{
             bsSkinCheckRadioBoxLastTimePath, bsSkinCheckRadioBoxSavePath,
             bsSkinCheckRadioBoxDownloadPlaySound, bsSkinCheckRadioBoxDownloadDelPrompt,
             SpinDownloadConnections})
        Watch(control);
    connect(bsSkinButtonSetDownloadPath, &QPushButton::clicked, this,
            [this] { ChangeDownloadFolder(); });
    return page;
}

QWidget* TFormOption::HotKeyPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(40, 64, 40, 20);
    column->addWidget(Heading(QStringLiteral("快捷键设置"), page));
    bsSkinCheckRadioBoxHotKeyDisable = Named(new QCheckBox(QStringLiteral("禁用所有快捷键"), page),
                                             "bsSkinCheckRadioBoxHotKeyDisable");
    column->addWidget(bsSkinCheckRadioBoxHotKeyDisable);
    // Watched by itself, as the only editable control on this page.
    Watch(bsSkinCheckRadioBoxHotKeyDisable);
    auto* scroll = Named(new QScrollArea(page), "bsSkinScrollBox1");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* table = new QWidget;
    auto* form = new QFormLayout(table);
    form->setLabelAlignment(Qt::AlignRight);
    // A row that opens a group adds a heading row first, then its action and keys row.
    for (const TShortcutRow& row : kShortcuts) {
        if (row.group) form->addRow(Heading(QString::fromUtf8(row.group), table));
        auto* keys = new QLineEdit(QString::fromUtf8(row.keys), table);
        keys->setReadOnly(true);
        keys->setMaximumWidth(220);
        form->addRow(QString::fromUtf8(row.action), keys);
    }
    scroll->setWidget(table);
    column->addWidget(scroll, 1);
    return page;
}

void TFormOption::ShowPage(int page) {
    QLabel* labels[] = {bsSkinLabelBaseSet, bsSkinLabelDownloadSet, bsSkinLabelHotKeySet};
    // Out-of-range indices are ignored. The labels and the highlight share the left panel as
    // parent, so the label geometry can be copied as it is.
    if (page < 0 || page > 2) return;
    bsSkinPageControl1->setCurrentIndex(page);
    bsSkinButtonSel->setText(labels[page]->text());
    bsSkinButtonSel->setGeometry(labels[page]->geometry());
    bsSkinButtonSel->raise();
}

void TFormOption::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Reloading on each show picks up settings changed elsewhere, while the current page is kept.
    LoadControls();
    ShowPage(bsSkinPageControl1->currentIndex());
}

void TFormOption::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The highlight follows its label once the layout has placed it.
    ShowPage(bsSkinPageControl1->currentIndex());
}

void TFormOption::LoadControls() {
    // Modes 0 and 1 map to the exit-page radio and the home radio.
    bsSkinCheckRadioBoxOpenExitPage->setChecked(config_.StartupMode == 0);
    bsSkinCheckRadioBoxOpenHome->setChecked(config_.StartupMode == 1);
    // An empty home page shows hooks_.startPageUrl. If the user then focuses and leaves the field,
    // that shown address is stored as HomePage.
    bsSkinEditHome->setText(
        QString::fromStdString(config_.HomePage.empty() ? hooks_.startPageUrl : config_.HomePage));
    bsSkinCheckRadioBoxFilterPopupWin->setChecked(config_.FilterPopups);
    bsSkinCheckRadioBoxEnableBossKey->setChecked(config_.BossKeyEnabled);
    HotKeyBossKey->setKeySequence(BossKeyCodec::ToSequence(config_.BossKey));
    bsSkinCheckRadioBoxDefaultBrowserCheck->setChecked(config_.DefaultBrowserCheck);
    // A stored value not in the list, such as 45, gets an extra item "45 分钟", which is then
    // selected. The item stays, so findData finds it on later shows.
    int sleepIndex = ComboBoxTabSleep->findData(config_.TabSleepMinutes);
    if (sleepIndex < 0) {
        ComboBoxTabSleep->addItem(QStringLiteral("%1 分钟").arg(config_.TabSleepMinutes),
                                  config_.TabSleepMinutes);
        sleepIndex = ComboBoxTabSleep->count() - 1;
    }
    ComboBoxTabSleep->setCurrentIndex(sleepIndex);
    bsSkinCheckRadioBoxLastTimePath->setChecked(config_.DownloadFolderMode == 0);
    bsSkinCheckRadioBoxSavePath->setChecked(config_.DownloadFolderMode == 1);
    // The default folder only fills the read-only field; it is not written back unless the user
    // picks a folder.
    bsSkinEditDownloadPath->setText(QString::fromStdString(
        config_.DownloadFolder.empty() ? hooks_.defaultDownloadFolder : config_.DownloadFolder));
    bsSkinCheckRadioBoxDownloadPlaySound->setChecked(config_.DownloadSound);
    bsSkinCheckRadioBoxDownloadDelPrompt->setChecked(config_.DownloadDeletePrompt);
    SpinDownloadConnections->setValue(config_.DownloadConnections);
    bsSkinCheckRadioBoxHotKeyDisable->setChecked(config_.HotKeysDisabled);
}

void TFormOption::Watch(QWidget* control) {
    control->installEventFilter(this);
    // A box or a list the user changes is saved at once too: the change applies while the
    // focus is still on it (a shortcut pressed right after ticking "禁用所有快捷键").
    if (auto* box = qobject_cast<QAbstractButton*>(control)) {
        // clicked and activated fire only on user action, not on setChecked or setCurrentIndex, so
        // LoadControls writes nothing back.
        connect(box, &QAbstractButton::clicked, this, [this, box] { SaveControl(box); });
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        connect(list, QOverload<int>::of(&QComboBox::activated), this,
                [this, list] { SaveControl(list); });
    }
}

bool TFormOption::eventFilter(QObject* watched, QEvent* event) {
    // A plain Backspace empties the key sequence and is consumed, so the edit does not record
    // Backspace itself; Backspace with modifiers passes through. The emptied key is saved when the
    // field loses focus.
    if (watched == HotKeyBossKey && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        HotKeyBossKey->clear();
        return true;
    }
    // Any watched control saves on losing focus; objects that SaveControl does not recognise fall
    // through it untouched. Returning false lets the widget still handle the event.
    if (event->type() == QEvent::FocusOut) SaveControl(watched);
    return false;
}

// The caller has already set the config_ field, so the running program uses the new value even
// when SetValue fails and only the warning appears.
void TFormOption::Store(int key, const std::string& value) {
    if (config_.SetValue(key, value)) return;
    ShowMessageBox(QStringLiteral("设置未能保存！\n请检查磁盘空间和用户数据文件夹的写入权限。"),
                   MB_OK | MB_ICONWARNING);
}

void TFormOption::SaveControl(QObject* control) {
    // Turns a box's checked state into the text form that TConfig stores for booleans.
    const auto flag = [](QAbstractButton* box) { return TConfig::BoolText(box->isChecked()); };
    if (control == bsSkinCheckRadioBoxOpenExitPage || control == bsSkinCheckRadioBoxOpenHome) {
        // Whichever radio loses the focus, the stored mode is the checked one's.
        config_.StartupMode = bsSkinCheckRadioBoxOpenExitPage->isChecked() ? 0 : 1;
        Store(TConfig::kStartupMode, std::to_string(config_.StartupMode));
    } else if (control == bsSkinEditHome) {
        bsSkinEditHome->setText(bsSkinEditHome->text().trimmed());
        config_.HomePage = bsSkinEditHome->text().toStdString();
        Store(TConfig::kHomePage, config_.HomePage);
    } else if (control == bsSkinCheckRadioBoxFilterPopupWin) {
        config_.FilterPopups = bsSkinCheckRadioBoxFilterPopupWin->isChecked();
        Store(TConfig::kFilterPopups, flag(bsSkinCheckRadioBoxFilterPopupWin));
    } else if (control == bsSkinCheckRadioBoxEnableBossKey) {
        config_.BossKeyEnabled = bsSkinCheckRadioBoxEnableBossKey->isChecked();
        Store(TConfig::kBossKeyEnabled, flag(bsSkinCheckRadioBoxEnableBossKey));
    } else if (control == HotKeyBossKey) {
        // The number from BossKeyCodec is stored as decimal text, and the hook runs after Store
        // whether or not the store succeeded.
        config_.BossKey = BossKeyCodec::FromSequence(HotKeyBossKey->keySequence());
        Store(TConfig::kBossKey, std::to_string(config_.BossKey));
        if (hooks_.bossKeyChanged) hooks_.bossKeyChanged();
    } else if (control == bsSkinCheckRadioBoxDefaultBrowserCheck) {
        // Compared with config_ before it is updated, so only a change from off to on registers. A
        // click saves and sets the field to true, so the later focus-out sees true and does not
        // register a second time.
        const bool turnedOn =
            bsSkinCheckRadioBoxDefaultBrowserCheck->isChecked() && !config_.DefaultBrowserCheck;
        config_.DefaultBrowserCheck = bsSkinCheckRadioBoxDefaultBrowserCheck->isChecked();
        Store(TConfig::kDefaultBrowserCheck, flag(bsSkinCheckRadioBoxDefaultBrowserCheck));
        if (turnedOn && hooks_.registerAsDefaultBrowser) hooks_.registerAsDefaultBrowser();
    } else if (control == ComboBoxTabSleep) {
        config_.TabSleepMinutes = ComboBoxTabSleep->currentData().toInt();
        Store(TConfig::kTabSleepMinutes, std::to_string(config_.TabSleepMinutes));
    } else if (control == bsSkinCheckRadioBoxLastTimePath ||
               control == bsSkinCheckRadioBoxSavePath) {
        // Derived from the first radio alone, as for the start-up mode above; the other radio
        // losing focus stores the same value.
        config_.DownloadFolderMode = bsSkinCheckRadioBoxLastTimePath->isChecked() ? 0 : 1;
        Store(TConfig::kDownloadFolderMode, std::to_string(config_.DownloadFolderMode));
    } else if (control == bsSkinCheckRadioBoxDownloadPlaySound) {
        config_.DownloadSound = bsSkinCheckRadioBoxDownloadPlaySound->isChecked();
        Store(TConfig::kDownloadSound, flag(bsSkinCheckRadioBoxDownloadPlaySound));
    } else if (control == bsSkinCheckRadioBoxDownloadDelPrompt) {
        config_.DownloadDeletePrompt = bsSkinCheckRadioBoxDownloadDelPrompt->isChecked();
        Store(TConfig::kDownloadDeletePrompt, flag(bsSkinCheckRadioBoxDownloadDelPrompt));
    } else if (control == SpinDownloadConnections) {
        config_.DownloadConnections = SpinDownloadConnections->value();
        Store(TConfig::kDownloadConnections, std::to_string(config_.DownloadConnections));
        // Called after every save of this control, including a focus-out that did not change the
        // value.
        if (hooks_.downloadConnectionsChanged) hooks_.downloadConnectionsChanged();
    } else if (control == bsSkinCheckRadioBoxHotKeyDisable) {
        config_.HotKeysDisabled = bsSkinCheckRadioBoxHotKeyDisable->isChecked();
        Store(TConfig::kHotKeysDisabled, flag(bsSkinCheckRadioBoxHotKeyDisable));
    }
}

void TFormOption::ChangeDownloadFolder() {
    // The dialog opens at the folder currently shown. A cancel leaves the field and the config
    // untouched, and picking a folder does not change DownloadFolderMode.
    const QString folder = ChooseFolder(bsSkinEditDownloadPath->text());
    if (folder.isEmpty()) return;
    bsSkinEditDownloadPath->setText(folder);
    config_.DownloadFolder = folder.toStdString();
    Store(TConfig::kDownloadFolder, config_.DownloadFolder);
}
