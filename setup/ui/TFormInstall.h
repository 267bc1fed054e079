#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "InstallCommandLine.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;
class TInstallJob;
class TQtMessageTarget;

// The installer's window "Quillmere安装": one click installs ("一键安装"), "自定义" shows the
// folder row, the licence must be accepted. In silent mode it is never shown and installs as
// soon as the payload is out. States: 请稍候 → 一键安装 → 安装中 → closed.
class TFormInstall : public QWidget {
public:
    // programPath: the installer's own file, which carries the payload.
    TFormInstall(const TInstallOptions& options, std::string programPath);
    ~TFormInstall() override;

    // The install folder (ending with "/"); the browser and uninstaller inside it.
    const std::string& InstallFolder() const { return installFolder_; }
    std::string BrowserPath() const;
    std::string UninstallerPath() const;
    std::string LicenceUrl() const;
    // The private folder the payload is copied out to; it goes with the window.
    const std::string& WorkFolder() const { return workFolder_; }
    // The exit code for the program: 0 once the browser is installed.
    int ExitCode() const { return exitCode_; }
    // The folder chooser; tests answer it.
    std::function<QString(QWidget* owner, const QString& preselected)> AskFolder;
    // The window closed (the install over or given up).
    std::function<void()> OnClosed;
    // Opens the licence page with the desktop's browser; tests see the address instead.
    std::function<void(const QString& url)> OpenUrl;
    // Asks whether the browser may replace the desktop's default one (its desktop id, or "");
    // tests answer it.
    std::function<bool(const std::string& current)> AskDefaultBrowser;

    void ToggleAdvanced();
    void ChooseFolder();
    // "一键安装" (automatic in silent mode).
    void Setup();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildControls();
    void SetInstallFolder(const std::string& folder);
    void Finish(const std::string& error);

    bool silent_;
    std::string programPath_;
    std::string installFolder_;
    std::string workFolder_;  // a private folder under the temporary folder
    std::string archive_;
    // Shared with the workers, which may post after the window went (the post is then dropped).
    std::shared_ptr<TQtMessageTarget> target_;
    std::shared_ptr<TInstallJob> job_;
    bool installing_ = false;
    int exitCode_ = 1;
    QPoint dragFrom_;

    QLabel* LabelSetup = nullptr;
    QLabel* LabelVersion = nullptr;
    QLabel* LabelPrompt = nullptr;
    QProgressBar* ImageLoading = nullptr;
    QCheckBox* CheckBoxLicense = nullptr;
    QLabel* LabelLicense = nullptr;
    QLabel* LabelCompany = nullptr;
    QLabel* LabelAdvanced = nullptr;
    QLabel* LabelPackage = nullptr;
    QWidget* Panel1 = nullptr;
    QLineEdit* EditPath = nullptr;
    QToolButton* ImageSelPath = nullptr;
};
