#pragma once

#include <QWidget>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QKeySequenceEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QSpinBox;
class TConfig;

// "选项设置": the user's settings on three pages, shown in a browser tab at "about:config".
// Every control stores its setting the moment it loses the focus; a setting that cannot be
// stored says so.
class TFormOption : public QWidget {
public:
    struct THooks {
        std::string startPageUrl;                        // shown while no home page is set
        std::string defaultDownloadFolder;               // shown while no download folder is set
        std::function<void()> bossKeyChanged;            // WM_BOSS_KEY_CHANGED
        std::function<void()> registerAsDefaultBrowser;  // the check box was turned on
        std::function<void()> downloadConnectionsChanged;
    };
    TFormOption(QWidget* parent, TConfig& config, THooks hooks);

    // Page selectors and pages.
    QLabel* bsSkinLabelBaseSet;
    QLabel* bsSkinLabelDownloadSet;
    QLabel* bsSkinLabelHotKeySet;
    QPushButton* bsSkinButtonSel;
    QStackedWidget* bsSkinPageControl1;
    // 基本设置.
    QRadioButton* bsSkinCheckRadioBoxOpenExitPage;
    QRadioButton* bsSkinCheckRadioBoxOpenHome;
    QLineEdit* bsSkinEditHome;
    QCheckBox* bsSkinCheckRadioBoxFilterPopupWin;
    QCheckBox* bsSkinCheckRadioBoxEnableBossKey;
    QKeySequenceEdit* HotKeyBossKey;
    QCheckBox* bsSkinCheckRadioBoxDefaultBrowserCheck;
    QComboBox* ComboBoxTabSleep;  // minutes before a background tab sleeps
    // 下载设置.
    QRadioButton* bsSkinCheckRadioBoxLastTimePath;
    QRadioButton* bsSkinCheckRadioBoxSavePath;
    QLineEdit* bsSkinEditDownloadPath;
    QPushButton* bsSkinButtonSetDownloadPath;
    QCheckBox* bsSkinCheckRadioBoxDownloadPlaySound;
    QSpinBox* SpinDownloadConnections;  // connections one large download may use
    QCheckBox* bsSkinCheckRadioBoxDownloadDelPrompt;
    // 快捷键设置.
    QCheckBox* bsSkinCheckRadioBoxHotKeyDisable;

    void ShowPage(int page);
    // Loads every control from the settings (on every show).
    void LoadControls();
    // The folder chooser; tests answer it without a desktop.
    std::function<QString(const QString& preselected)> ChooseFolder;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* BasicPage();
    QWidget* DownloadPage();
    QWidget* HotKeyPage();
    // Stores one key, telling the user when it cannot be.
    void Store(int key, const std::string& value);
    void SaveControl(QObject* control);
    void Watch(QWidget* control);
    void ChangeDownloadFolder();

    TConfig& config_;
    THooks hooks_;
};
