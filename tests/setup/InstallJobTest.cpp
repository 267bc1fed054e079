// Install and uninstall in a temporary home: what the install creates, and that uninstalling
// removes exactly that.
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "InstallCommandLine.h"
#include "InstallRecord.h"
#include "SetupTestArchive.h"
#include "TInstallJob.h"
#include "Uninstall.h"
#include "common/FileUtils.h"
#include "common/SystemIntegration.h"
#include "support/TTempDir.h"
#include "support/TTempHome.h"

namespace {

// Each test gets a fresh temporary home. SetUp writes a four-entry payload archive into it and
// picks an install folder whose name holds a space and Chinese characters, so the desktop entries
// and the record have to carry such paths intact.
class InstallJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteTestArchive(home.dir.File("payload.tar.xz"), {{"Skerrow1", "#!/bin/sh\n"},
                                                           {"Fallowby", "#!/bin/sh\n"},
                                                           {"dat/data.dat", "db"},
                                                           {"res/marlowind.svg", "<svg/>"}});
        // The folder ends with a slash because the tests append file names to it directly, as in
        // folder + "Skerrow1".
        folder = home.dir.File("opt/我的 浏览器/");
    }
    // Installs the given archive into the fixture's folder and returns the job's message, where an
    // empty string means success. Every percentage the job reports is collected, so a test can
    // check that the last one is 100.
    std::string Run(const std::string& archive) {
        TInstallJob job(TInstallPlaces::For(folder), archive);
        job.OnProgress = [this](int percent) { progress.push_back(percent); };
        return job.Run();
    }
    std::string Data(const std::string& name) { return home.dir.File("data/" + name); }

    TTempHome home;
    std::string folder;
    std::vector<int> progress;
};

}  // namespace

TEST_F(InstallJobTest, InstallsEntriesAndDefaultsThenUninstallsExactlyThat) {
    // What the user had before: another application's entry, a file in the install folder's
    // parent, an association of their own.
    ForceDirectories(Data("applications"));
    home.dir.WriteFile("data/applications/editor.desktop", "[Desktop Entry]\n");
    ForceDirectories(home.dir.File("opt"));
    home.dir.WriteFile("opt/notes.txt", "mine");
    ForceDirectories(home.dir.File("config"));
    home.dir.WriteFile("config/mimeapps.list",
                       "[Default Applications]\nimage/png=viewer.desktop\n"
                       "x-scheme-handler/http=other.desktop\n");

    // An empty message is success; any text is what the user would be shown.
    ASSERT_EQ(Run(home.dir.File("payload.tar.xz")), "");
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(FileExists(folder + "Skerrow1"));
    EXPECT_TRUE(FileExists(folder + "dat/data.dat"));
    const std::string entry = home.dir.ReadFile("data/applications/marlowind.desktop");
    // The Exec line quotes the path because the folder holds a space, and %u is where a launcher
    // puts the address being opened.
    EXPECT_NE(entry.find("Exec=\"" + folder + "Skerrow1\" %u"), std::string::npos) << entry;
    const std::string uninstall =
        home.dir.ReadFile("data/applications/marlowind-uninstall.desktop");
    EXPECT_NE(uninstall.find("Name=卸载Quillmere"), std::string::npos);
    EXPECT_NE(uninstall.find("Exec=\"" + folder + "Fallowby\""), std::string::npos);
    EXPECT_EQ(home.dir.ReadFile("home/Desktop/Quillmere.desktop"), entry);
    EXPECT_EQ(access(home.dir.File("home/Desktop/Quillmere.desktop").c_str(), X_OK), 0);
    EXPECT_TRUE(FileExists(Data("icons/hicolor/scalable/apps/marlowind.svg")));
    // The fixture's mimeapps.list named other.desktop for http, so this shows that the install
    // replaced the user's default.
    EXPECT_EQ(GetDefaultBrowserProgId(), "Marlowind");

    // The user stores a file in the install folder and a profile appears; then uninstall.
    home.dir.WriteFile("opt/我的 浏览器/my-notes.txt", "keep");
    // The profile under data/Marlowind appears only after the install, so it is user data the
    // install never recorded.
    ForceDirectories(Data("Marlowind/dat"));
    home.dir.WriteFile("data/Marlowind/dat/data.dat", "favorites");
    // false keeps the user's data; the next test passes true and expects the profile to go.
    EXPECT_EQ(Uninstall(folder, false), "");

    // The record itself, Fallowby.record, is deleted together with everything it listed.
    for (const char* gone :
         {"data/applications/marlowind.desktop", "data/applications/marlowind-uninstall.desktop",
          "home/Desktop/Quillmere.desktop", "data/icons/hicolor/scalable/apps/marlowind.svg",
          "opt/我的 浏览器/Skerrow1", "opt/我的 浏览器/dat/data.dat",
          "opt/我的 浏览器/Fallowby.record"})
        EXPECT_FALSE(FileExists(home.dir.File(gone))) << gone;
    // dat is removed because the install made it and it is now empty, while the install folder
    // stays because my-notes.txt is still in it.
    EXPECT_FALSE(DirectoryExists(folder + "dat"));
    // The whole icons tree goes, since every level of it was made by the install and nothing else
    // is left in it.
    EXPECT_FALSE(DirectoryExists(Data("icons")));
    // Nothing the install did not create.
    EXPECT_EQ(home.dir.ReadFile("data/applications/editor.desktop"), "[Desktop Entry]\n");
    EXPECT_EQ(home.dir.ReadFile("opt/notes.txt"), "mine");
    EXPECT_EQ(home.dir.ReadFile("opt/我的 浏览器/my-notes.txt"), "keep");
    EXPECT_EQ(home.dir.ReadFile("data/Marlowind/dat/data.dat"), "favorites");
    // The default the install replaced is back.
    EXPECT_EQ(home.dir.ReadFile("config/mimeapps.list"),
              "[Default Applications]\nimage/png=viewer.desktop\n"
              "x-scheme-handler/http=other.desktop\n");
    // Restoring the file's text is not enough here: the desktop's lookup has to report the user's
    // old handler again.
    EXPECT_EQ(GetDefaultBrowserProgId(), "other.desktop");
}

TEST_F(InstallJobTest, UninstallingWithTheUsersDataTakesTheProfileAndAnEmptyFolderGoes) {
    ASSERT_EQ(Run(home.dir.File("payload.tar.xz")), "");
    ForceDirectories(Data("Marlowind/dat"));
    home.dir.WriteFile("data/Marlowind/dat/data.dat", "favorites");
    EXPECT_EQ(Uninstall(folder, true), "");
    EXPECT_FALSE(DirectoryExists(Data("Marlowind")));
    EXPECT_FALSE(DirectoryExists(folder));
    // opt did not exist before this test's install, so once the folder below it is removed, opt is
    // removed as well.
    EXPECT_FALSE(DirectoryExists(home.dir.File("opt")));  // made by the install, empty again
}

TEST_F(InstallJobTest, FailuresSayWhatWentWrong) {
    // A folder that cannot be made.
    home.dir.WriteFile("blocker", "a file");
    // blocker is a plain file, so no folder can be created beneath it and the job has to fail
    // before unpacking anything.
    folder = home.dir.File("blocker/sub/");
    EXPECT_EQ(Run(home.dir.File("payload.tar.xz")), "目录不正确！");

    // A broken archive, or one without the browser: the install stops with a message and
    // no entry or default is made.
    folder = home.dir.File("opt/b/");
    home.dir.WriteFile("broken.tar.xz", "not an archive");
    // An archive that cannot be read yields a message containing "安装失败", not an empty string.
    EXPECT_NE(Run(home.dir.File("broken.tar.xz")).find("安装失败"), std::string::npos);
    WriteTestArchive(home.dir.File("empty.tar.xz"), {{"readme.txt", "x"}});
    // A readable archive without Skerrow1 is also refused, with a message naming the main program.
    EXPECT_NE(Run(home.dir.File("empty.tar.xz")).find("Quillmere主程序"), std::string::npos);
    EXPECT_FALSE(FileExists(Data("applications/marlowind.desktop")));
    // This home has no mimeapps.list, so an empty answer shows that neither failed install set any
    // default.
    EXPECT_EQ(GetDefaultBrowserProgId(), "");

    // Without a record there is nothing to uninstall, and it says so.
    EXPECT_NE(Uninstall(home.dir.File("nowhere/"), false), "");
}

TEST_F(InstallJobTest, WithoutTheUsersYesTheDefaultBrowserStays) {
    ForceDirectories(home.dir.File("config"));
    home.dir.WriteFile("config/mimeapps.list",
                       "[Default Applications]\nx-scheme-handler/http=other.desktop\n");
    // The job is built directly so makeDefaultBrowser can be cleared before Run.
    TInstallJob job(TInstallPlaces::For(folder), home.dir.File("payload.tar.xz"));
    job.makeDefaultBrowser = false;
    ASSERT_EQ(job.Run(), "");
    EXPECT_TRUE(FileExists(Data("applications/marlowind.desktop")));
    EXPECT_EQ(GetDefaultBrowserProgId(), "other.desktop");
    // The record stores that the default was left alone, so the uninstall below has no association
    // to restore and leaves mimeapps.list exactly as it was.
    EXPECT_FALSE(job.Record().defaultBrowser);
    EXPECT_EQ(Uninstall(folder, false), "");
    EXPECT_EQ(home.dir.ReadFile("config/mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/http=other.desktop\n");
}

TEST(InstallPlacesTest, ThePackagesFolderIsLeftToDpkg) {
    TTempDir dir;
    // A link in the user's folder that leads into the package's folder counts as the folder.
    std::error_code ec;
    // The error code absorbs a failure to create the link; in that case only the link case below
    // would fail.
    std::filesystem::create_directory_symlink(PackageFolder(), dir.Path() + "link", ec);
    // Paths inside the package folder, /opt/Marlowind/, and a link that leads into the package
    // folder all count as owned. A different system folder, and an unrelated folder that merely
    // has the name skerrow1, do not.
    const std::pair<std::string, bool> cases[] = {
        {PackageFolder(), true},
        {PackageFolder() + "sub/", true},
        {PackageFolder() + "../skerrow1", true},
        {"/opt/Marlowind/", true},
        {dir.Path() + "link/", true},
        {"/usr/local/lib/Marlowind/", false},
        {dir.Path() + "skerrow1/", false},
    };
    for (const auto& [folder, owned] : cases) EXPECT_EQ(InPackageFolder(folder), owned) << folder;
    // The uninstaller refuses the package folder with a message that mentions "软件包", leaving that
    // folder to the package manager.
    EXPECT_NE(Uninstall(PackageFolder(), false).find("软件包"), std::string::npos);
}

TEST(InstallRecordTest, ReadsBackWhatItWroteAndIgnoresRelativePaths) {
    TInstallRecord record;
    record.folders = {"/opt/a b"};
    record.AddFile("/opt/a b/x");
    record.AddFile("/opt/a b/x");
    record.defaultBrowser = true;
    // Values containing a space must survive Serialize and Parse unchanged.
    record.previousDefaults = {{"x-scheme-handler/http", "firefox-esr.desktop"},
                               {"text/html", "my browser.desktop"}};
    const TInstallRecord back = TInstallRecord::Parse(record.Serialize());
    EXPECT_EQ(back.files, std::vector<std::string>{"/opt/a b/x"});
    EXPECT_EQ(back.folders, std::vector<std::string>{"/opt/a b"});
    EXPECT_TRUE(back.defaultBrowser);
    EXPECT_EQ(back.previousDefaults, record.previousDefaults);
    // A relative file path and an empty folder path are dropped, leaving only the absolute /ok. A
    // text without a default-browser line reads back as false.
    const TInstallRecord damaged = TInstallRecord::Parse("file\tSkerrow1\nfolder\t\nfile\t/ok\n");
    EXPECT_EQ(damaged.files, std::vector<std::string>{"/ok"});
    EXPECT_TRUE(damaged.folders.empty());
    EXPECT_FALSE(damaged.defaultBrowser);
}
