// The installer's window in-process: its states, the licence check, "自定义" and the folder
// chooser, with the real payload of the built installer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>

#include "InstallRecord.h"
#include "SetupTestArchive.h"
#include "TInstallJob.h"
#include "common/FileUtils.h"
#include "common/SystemIntegration.h"
#include "support/TTempHome.h"
#include "support/UiTestHelpers.h"
#include "ui/TFormInstall.h"
#include "ui/UninstallPrompts.h"

namespace {

// The built installer, whose appended payload is the real archive the window unpacks.
const std::string kInstaller = SKR_PROGRAM_DIR "Drumlin";

// findChild returns null when no child has that object name, and callers dereference the result
// directly.
QLabel* Label(QWidget& w, const char* name) {
    return w.findChild<QLabel*>(QString::fromLatin1(name));
}

// The window of the built installer for this folder, shown, once its payload is out.
std::unique_ptr<TFormInstall> ReadyWindow(const std::string& folder) {
    TInstallOptions options;
    options.folder = folder;
    auto window = std::make_unique<TFormInstall>(options, kInstaller);
    window->show();
    // The setup label is enabled only once the payload has been extracted. The check is EXPECT,
    // not ASSERT, so if it times out the failure is recorded and the window is still returned.
    EXPECT_TRUE(WaitUntil([&] { return Label(*window, "LabelSetup")->isEnabled(); }));
    return window;
}

}  // namespace

TEST(InstallWindowTest, ReadyAdvancedAndTheLicenceComeFirst) {
    TTempHome home;
    const std::string folder = home.dir.File("装 在 这里/");
    auto window = ReadyWindow(folder);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quillmere安装"));
    // The fixed size is 502×384, and opening "自定义" adds 42 pixels, to 426.
    EXPECT_EQ(window->size(), QSize(502, 384));
    EXPECT_EQ(Label(*window, "LabelSetup")->text(), QStringLiteral("一键安装"));
    EXPECT_EQ(Label(*window, "LabelVersion")->text(), QStringLiteral("版本号 V1.0"));
    SaveShot(window.get(), "install_ready.png");

    // "自定义" opens the folder row; the chooser's folder is used as it is.
    window->ToggleAdvanced();
    EXPECT_EQ(window->height(), 426);
    EXPECT_EQ(Label(*window, "LabelAdvanced")->text(), QStringLiteral("收起"));
    // The path field shows the folder exactly as it was given, including its trailing slash.
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("EditPath"))->text().toStdString(),
              folder);
    // The chooser is replaced so that no real dialog opens. It must receive the current folder,
    // and it returns a folder without a trailing slash. BrowserPath then adds the separator,
    // giving "其他 目录/Skerrow1".
    window->AskFolder = [&](QWidget*, const QString& preselected) {
        EXPECT_EQ(preselected.toStdString(), folder);
        return QString::fromStdString(home.dir.File("其他 目录"));
    };
    window->findChild<QToolButton*>(QStringLiteral("ImageSelPath"))->click();
    EXPECT_EQ(window->BrowserPath(), home.dir.File("其他 目录/Skerrow1"));
    EXPECT_EQ(window->UninstallerPath(), home.dir.File("其他 目录/Fallowby"));
    SaveShot(window.get(), "install_advanced.png");
    window->ToggleAdvanced();
    EXPECT_EQ(window->height(), 384);
    EXPECT_EQ(Label(*window, "LabelAdvanced")->text(), QStringLiteral("自定义"));

    // The licence link goes to the desktop's browser.
    QString opened;
    // OpenUrl is replaced so that the test only records the address and no browser is started.
    window->OpenUrl = [&](const QString& url) { opened = url; };
    // The link target "#" is not used: the window opens its own licence page, whose name ends in
    // license_trell.html.
    emit Label(*window, "LabelLicense")->linkActivated(QStringLiteral("#"));
    EXPECT_TRUE(opened.endsWith(QStringLiteral("license_trell.html"))) << opened.toStdString();

    // Unticked: the message, and nothing installed.
    window->findChild<QCheckBox*>(QStringLiteral("CheckBoxLicense"))->setChecked(false);
    QString said;
    // The handler is registered before Setup because the message box runs modally inside Setup, so
    // the test cannot act on it until it is dismissed.
    WhenModal([&](QWidget* box) {
        said = static_cast<QMessageBox*>(box)->text();
        SaveShot(box, "install_licence_message.png");
        static_cast<QMessageBox*>(box)->accept();
    });
    window->Setup();
    EXPECT_EQ(said, QStringLiteral("请先勾选使用许可协议！"));
    // Refusing because of the licence must not create the folder picked in the chooser.
    EXPECT_FALSE(DirectoryExists(home.dir.File("其他 目录")));
    EXPECT_EQ(Label(*window, "LabelSetup")->text(), QStringLiteral("一键安装"));
}

TEST(InstallWindowTest, InstallingShowsProgressAndTheWorkFolderGoesWithTheWindow) {
    TTempHome home;
    auto window = ReadyWindow(home.dir.File("app/"));
    // The work folder holds the extracted Marlowind.tar.xz, which lives as long as the window
    // does.
    const std::string work = window->WorkFolder();
    EXPECT_TRUE(FileExists(work + "Marlowind.tar.xz"));
    bool closed = false;
    window->OnClosed = [&] { closed = true; };
    // The user keeps the browser they have.
    ForceDirectories(home.dir.File("config"));
    home.dir.WriteFile("config/mimeapps.list",
                       "[Default Applications]\nx-scheme-handler/http=firefox-esr.desktop\n");
    std::string asked = "(not asked)";
    // The window passes in the current http handler read from mimeapps.list, here
    // firefox-esr.desktop, and returning false keeps it.
    window->AskDefaultBrowser = [&asked](const std::string& current) {
        asked = current;
        return false;
    };
    // Setup returns while the install is still running, so right afterwards the label reads "安装中",
    // the label is disabled, and the progress bar is visible.
    window->Setup();
    EXPECT_EQ(asked, "firefox-esr.desktop");
    EXPECT_EQ(Label(*window, "LabelSetup")->text(), QStringLiteral("安装中"));
    EXPECT_FALSE(Label(*window, "LabelSetup")->isEnabled());
    EXPECT_TRUE(Label(*window, "LabelPrompt")->isVisible());
    EXPECT_TRUE(window->findChild<QProgressBar*>(QStringLiteral("ImageLoading"))->isVisible());
    SaveShot(window.get(), "install_installing.png");
    // Closing while it installs does not cut it short.
    window->close();
    ASSERT_TRUE(WaitUntil([&] { return closed; }, 60000));
    EXPECT_EQ(window->ExitCode(), 0);
    EXPECT_TRUE(FileExists(home.dir.File("app/Skerrow1")));
    EXPECT_TRUE(FileExists(home.dir.File("app/") + TInstallRecord::kFileName));
    // Because the user answered no, the default is still the one from mimeapps.list.
    EXPECT_EQ(GetDefaultBrowserProgId(), "firefox-esr.desktop");
    // The installer started the browser it installed; it is not this test's to keep.
    QProcess::execute(
        QStringLiteral("pkill"),
        {QStringLiteral("-f"), QString::fromStdString(home.dir.File("app/Skerrow1"))});
    // Destroying the window is what removes the work folder and the extracted archive inside it.
    window.reset();
    EXPECT_FALSE(DirectoryExists(work));
}

TEST(InstallWindowTest, ThePackagesFolderIsRefusedWithAWord) {
    TTempHome home;
    auto window = ReadyWindow(PackageFolder());
    QString said;
    WhenModal([&](QWidget* box) {
        said = static_cast<QMessageBox*>(box)->text();
        static_cast<QMessageBox*>(box)->accept();
    });
    window->Setup();
    // The refusal names the package, and the window returns to its ready state without writing a
    // record into the package folder.
    EXPECT_TRUE(said.contains(QStringLiteral("软件包skerrow1"))) << said.toStdString();
    EXPECT_EQ(Label(*window, "LabelSetup")->text(), QStringLiteral("一键安装"));
    EXPECT_FALSE(FileExists(PackageFolder() + TInstallRecord::kFileName));
}

TEST(InstallWindowTest, TheUninstallerAsksAndKeepsTheUsersDataUnlessTold) {
    TTempHome home;
    WriteTestArchive(home.dir.File("p.tar.xz"), {{"Skerrow1", "#!/bin/sh\n"}});
    const std::string folder = home.dir.File("app/");
    // A job run directly installs the one-file archive, giving the uninstaller something to
    // remove.
    ASSERT_EQ(TInstallJob(TInstallPlaces::For(folder), home.dir.File("p.tar.xz")).Run(), "");
    ForceDirectories(home.dir.File("data/Marlowind/dat"));
    home.dir.WriteFile("data/Marlowind/dat/data.dat", "favorites");

    // "否" to the first question: nothing happens.
    WhenModal([](QWidget* box) { ClickButton(box, QStringLiteral("否")); });
    // Answering "否" makes it return 1 and leaves every installed file in place.
    EXPECT_EQ(UninstallWithPrompts(folder), 1);
    EXPECT_TRUE(FileExists(folder + "Skerrow1"));

    // Yes, then Enter on the data question (its default keeps the data), then the outcome.
    QStringList said;
    // Each handler registers the one for the next box before it clicks, because the next box opens
    // as soon as the current one closes. The chain covers the confirmation, the user-data question
    // and the outcome, which makes three texts.
    WhenModal([&](QWidget* box) {
        said << static_cast<QMessageBox*>(box)->text();
        SaveShot(box, "uninstall_confirm.png");
        ClickButton(box, QStringLiteral("是"));
        WhenModal([&](QWidget* data) {
            said << static_cast<QMessageBox*>(data)->text();
            SaveShot(data, "uninstall_user_data.png");
            // The data question's default button keeps the data, so the profile's contents are
            // checked afterwards.
            static_cast<QMessageBox*>(data)->defaultButton()->click();
            WhenModal([&](QWidget* done) {
                said << static_cast<QMessageBox*>(done)->text();
                SaveShot(done, "uninstall_done.png");
                ClickButton(done, QStringLiteral("确定"));
            });
        });
    });
    EXPECT_EQ(UninstallWithPrompts(folder), 0);
    ASSERT_EQ(said.size(), 3);
    EXPECT_EQ(said[0], QStringLiteral("确定要卸载Quillmere吗？"));
    EXPECT_EQ(said[2], QStringLiteral("Quillmere已从您的电脑上卸载。"));
    EXPECT_FALSE(FileExists(folder + "Skerrow1"));
    EXPECT_EQ(home.dir.ReadFile("data/Marlowind/dat/data.dat"), "favorites");
}
