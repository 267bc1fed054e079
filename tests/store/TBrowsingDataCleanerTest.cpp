/*
 * Checks the browsing-data cleaner with its steps replaced by recorders. A name filter decides
 * which files in the icon folder count as site icons. Run calls the chosen steps in turn and
 * deletes only the matching icon files. It does nothing on an empty choice, and it returns false
 * when Cancel is called during a step.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/FileUtils.h"
#include "common/UrlUtils.h"
#include "store/TBrowsingDataCleaner.h"
#include "support/TTempDir.h"

TEST(TBrowsingDataCleanerTest, OnlySiteIconNamesMatch) {
    const std::string icon = FavIconFileName("http://a.example/");
    EXPECT_TRUE(TBrowsingDataCleaner::IsSiteIconName(icon));
    // Near misses of a real icon name must all be refused: an added suffix, a changed or dropped
    // first character, and the first 32 characters with an upper-case extension.
    for (const std::string& other :
         {std::string("data.dat"), std::string("start.html"), icon + ".part", "X" + icon.substr(1),
          icon.substr(0, 32) + ".ICO", icon.substr(1), std::string("cookies.txt")})
        EXPECT_FALSE(TBrowsingDataCleaner::IsSiteIconName(other)) << other;
}

TEST(TBrowsingDataCleanerTest, RunsTheChosenStepsAndDeletesOnlySiteIcons) {
    TTempDir dir;
    const std::string icon = FavIconFileName("http://a.example/");
    const std::vector<std::string> kept = {"dat/data.dat", "engine/Cookies", "start.html",
                                           "Quillmere下载/file.zip", "warning/page.html",
                                           "cache/webkit/cookies.txt"};
    for (const std::string& file : kept) {
        std::filesystem::create_directories(std::filesystem::path(dir.File(file)).parent_path());
        dir.WriteFile(file, "x");
    }
    dir.WriteFile(icon, std::string("\0icon", 5));
    std::vector<std::string> ran;
    TBrowsingDataCleaner::TSteps steps;
    steps.clearHistory = [&ran] { ran.push_back("history"); };
    steps.clearSession = [&ran] { ran.push_back("session"); };
    steps.clearDownloads = [&ran] { ran.push_back("downloads"); };
    steps.iconFolder = dir.Path();

    TClearChoice choice;
    choice.downloads = false;
    EXPECT_TRUE(TBrowsingDataCleaner(steps).Run(choice));
    // With every item chosen except downloads, the history step runs twice, the session step once
    // and the download step never.
    EXPECT_EQ(ran, (std::vector<std::string>{"history", "session", "history"}));
    EXPECT_FALSE(FileExists(dir.File(icon)));
    for (const std::string& file : kept) EXPECT_TRUE(FileExists(dir.File(file))) << file;

    // Nothing chosen: nothing done.
    ran.clear();
    dir.WriteFile(icon, "i");
    // All five choice fields are false, so no step runs and the rewritten icon survives.
    EXPECT_TRUE(TBrowsingDataCleaner(steps).Run({false, false, false, false, false}));
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(FileExists(dir.File(icon)));

    // Stopped after the first step: the rest stays.
    TBrowsingDataCleaner* running = nullptr;
    // The history step cancels the cleaner that is running it, so Run stops before any later step
    // and before the icon is removed.
    steps.clearHistory = [&] {
        ran.push_back("history");
        running->Cancel();
    };
    TBrowsingDataCleaner stopped(steps);
    running = &stopped;
    EXPECT_FALSE(stopped.Run(TClearChoice{}));
    EXPECT_EQ(ran, (std::vector<std::string>{"history"}));
    EXPECT_TRUE(FileExists(dir.File(icon)));
}
