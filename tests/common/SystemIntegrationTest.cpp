/*
 * Tests the desktop-integration helpers: stderr logging, browser registration in mimeapps.list,
 * restoring earlier browser defaults, Exec-line quoting, plugin folder lookup, cache clearing by
 * host filter and shift-state conversion. TTempHome supplies a throwaway home whose config and
 * data folders these functions read and write, so each test starts from an empty list. Some tests
 * rewrite the list by hand between calls to act as a choice the user made in the meantime, then
 * check which lines a later call keeps.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "common/FileUtils.h"
#include "common/Log.h"
#include "common/SystemIntegration.h"
#include "support/TTempDir.h"
#include "support/TTempHome.h"

// The expected line is the program's fixed name-and-version prefix, a colon and space, the text,
// then a newline.
TEST(SystemIntegration, WriteLogLine) {
    testing::internal::CaptureStderr();
    WriteLog("abc");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Marlowind 1.0]: abc\n");
}

TEST(SystemIntegration, DefaultBrowserRegistrationKeepsOtherAssociations) {
    TTempHome home;
    // With no mimeapps.list yet, no browser id is found and the result is an empty string rather
    // than an error.
    EXPECT_EQ(GetDefaultBrowserProgId(), "");
    ForceDirectories(home.dir.Path() + "config");
    // Two unrelated associations, one under Added Associations and one beside the http default,
    // are there to prove that registering and unregistering leave them alone.
    home.dir.WriteFile("config/mimeapps.list",
                       "[Added Associations]\ntext/plain=editor.desktop;\n\n"
                       "[Default Applications]\nx-scheme-handler/http=other.desktop\n"
                       "image/png=viewer.desktop\n");
    // The id read back is the desktop file named for x-scheme-handler/http under Default
    // Applications.
    EXPECT_EQ(GetDefaultBrowserProgId(), "other.desktop");

    // A path holding a space and double quotes exercises Exec quoting: the entry below must wrap
    // the path in quotes, escape each inner quote with a backslash and append %u.
    RegisterAsDefaultBrowser("/opt/my \"browser\"/Skerrow1");
    EXPECT_EQ(GetDefaultBrowserProgId(), "Marlowind");
    const std::string list = home.dir.ReadFile("config/mimeapps.list");
    EXPECT_NE(list.find("text/plain=editor.desktop;"), std::string::npos);
    EXPECT_NE(list.find("image/png=viewer.desktop"), std::string::npos);
    EXPECT_NE(list.find("x-scheme-handler/https=marlowind.desktop"), std::string::npos);
    // Registration replaces the earlier http handler outright, so its desktop file no longer
    // appears anywhere in the list.
    EXPECT_EQ(list.find("other.desktop"), std::string::npos);
    const std::string entry = home.dir.ReadFile("data/applications/marlowind.desktop");
    EXPECT_NE(entry.find("Exec=\"/opt/my \\\"browser\\\"/Skerrow1\" %u\n"), std::string::npos);
    // Registration claims text/html as well as the two URL schemes.
    EXPECT_NE(list.find("text/html=marlowind.desktop"), std::string::npos);

    // Undone only where it still names the browser: the user's later choice for https stays.
    home.dir.WriteFile("config/mimeapps.list",
                       list.substr(0, list.find("x-scheme-handler/https=")) +
                           "x-scheme-handler/https=firefox.desktop\n" +
                           list.substr(list.find('\n', list.find("x-scheme-handler/https=")) + 1));
    // Before this call the https line was replaced by splicing: the text before it, a new line,
    // then everything after its newline.
    UnregisterAsDefaultBrowser();
    const std::string after = home.dir.ReadFile("config/mimeapps.list");
    // Every line naming the browser's desktop file is gone, while unrelated entries from both
    // sections remain.
    EXPECT_EQ(after.find("marlowind.desktop"), std::string::npos) << after;
    EXPECT_NE(after.find("x-scheme-handler/https=firefox.desktop"), std::string::npos);
    EXPECT_NE(after.find("text/plain=editor.desktop;"), std::string::npos);
    EXPECT_NE(after.find("image/png=viewer.desktop"), std::string::npos);
}

// Plain paths, non-ASCII ones included, pass unchanged; a space forces double quotes; inside
// quotes $, backquote and backslash each get a backslash; % is doubled whether quoted or not,
// since a single % starts a desktop-entry field code.
TEST(SystemIntegration, TheProgramOfAnEntryIsQuotedOnlyWhereTheFormatNeedsIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/li/.local/opt/Marlowind/Skerrow1", "/home/li/.local/opt/Marlowind/Skerrow1"},
        {"/home/li/程序/Skerrow1", "/home/li/程序/Skerrow1"},
        {"/home/li/my apps/Skerrow1", "\"/home/li/my apps/Skerrow1\""},
        {"/opt/a$b`c\\d/Skerrow1", "\"/opt/a\\$b\\`c\\\\d/Skerrow1\""},
        {"/opt/100%/Skerrow1", "/opt/100%%/Skerrow1"},
        {"/opt/100% sure/Skerrow1", "\"/opt/100%% sure/Skerrow1\""},
    };
    for (const auto& [path, exec] : cases) EXPECT_EQ(ExecProgram(path), exec) << path;
}

TEST(SystemIntegration, TheUsersEarlierDefaultsComeBackWhereNothingReplacedThem) {
    TTempHome home;
    ForceDirectories(home.dir.Path() + "config");
    home.dir.WriteFile("config/mimeapps.list",
                       "[Default Applications]\nx-scheme-handler/http=firefox-esr.desktop;\n"
                       "x-scheme-handler/https=firefox-esr.desktop\nimage/png=viewer.desktop\n");
    // Only URL-scheme handlers are collected, not image/png, and the http value loses its trailing
    // semicolon, so both keys map to the same bare file name.
    const std::map<std::string, std::string> earlier = GetOtherBrowserDefaults();
    EXPECT_EQ(earlier, (std::map<std::string, std::string>{
                           {"x-scheme-handler/http", "firefox-esr.desktop"},
                           {"x-scheme-handler/https", "firefox-esr.desktop"}}));
    RegisterAsDefaultBrowser("/opt/Marlowind/Skerrow1");
    // Once the browser owns both schemes, no other browser default remains to report.
    EXPECT_TRUE(GetOtherBrowserDefaults().empty());
    // Meanwhile the user picked another browser for https by hand: that choice stays.
    const std::string list = home.dir.ReadFile("config/mimeapps.list");
    // The https line is found so it can be swapped for a hand-picked handler, keeping the text
    // before it and everything after its newline.
    const size_t https = list.find("x-scheme-handler/https=");
    home.dir.WriteFile("config/mimeapps.list", list.substr(0, https) +
                                                   "x-scheme-handler/https=chromium.desktop\n" +
                                                   list.substr(list.find('\n', https) + 1));
    // Unregistering clears the browser's own lines first; restoring then brings back the saved
    // handler for http, which nothing replaced, but not for https, which the hand-made choice now
    // holds.
    UnregisterAsDefaultBrowser();
    RestoreBrowserDefaults(earlier);
    EXPECT_EQ(GetDefaultBrowserProgId(), "firefox-esr.desktop");
    const std::string after = home.dir.ReadFile("config/mimeapps.list");
    EXPECT_NE(after.find("x-scheme-handler/https=chromium.desktop"), std::string::npos) << after;
    EXPECT_EQ(after.find("marlowind"), std::string::npos) << after;
    EXPECT_NE(after.find("image/png=viewer.desktop"), std::string::npos) << after;
}

// Without MOZ_PLUGIN_PATH the result holds at most the system plugin folder, present only when it
// exists on this machine.
TEST(SystemIntegration, PluginPathsListOnlyExistingFolders) {
    TTempHome home;
    EXPECT_TRUE(GetMozillaPluginPaths().empty() ||
                GetMozillaPluginPaths() == std::vector<std::string>{"/usr/lib/mozilla/plugins"});
    ForceDirectories(home.dir.Path() + "plugins");
    // The variable is colon-separated and names one existing and one missing folder; the existing
    // one must come first, without a trailing slash.
    setenv("MOZ_PLUGIN_PATH", (home.dir.Path() + "plugins:" + home.dir.Path() + "absent").c_str(),
           1);
    const auto paths = GetMozillaPluginPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths[0], home.dir.Path() + "plugins");
}

// Cookies and a.example/cookies.txt count as cookie files, the other two do not. The cookies flag
// picks which group is deleted, and a non-empty filter narrows deletion to paths containing it:
// with "b.example" and no cookies only the image goes, and with "a.example" and cookies only
// a.example/cookies.txt goes.
TEST(SystemIntegration, DeleteUrlCacheEntriesRules) {
    const struct {
        std::string filter;
        bool cookies;
        std::vector<std::string> kept;
    } cases[] = {
        {"", false, {"Cookies", "a.example/cookies.txt"}},
        {"", true, {"page.html", "img/b.example.png"}},
        {"b.example", false, {"Cookies", "a.example/cookies.txt", "page.html"}},
        {"a.example", true, {"Cookies", "img/b.example.png", "page.html"}},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        ForceDirectories(dir.File("img"));
        ForceDirectories(dir.File("a.example"));
        for (const char* f : {"Cookies", "a.example/cookies.txt", "page.html", "img/b.example.png"})
            dir.WriteFile(f, "x");
        // Never set here, so every case runs to completion.
        std::atomic<bool> cancel{false};
        DeleteUrlCacheEntries(dir.Path(), c.filter, c.cookies, cancel);
        std::vector<std::string> kept;
        for (const char* f : {"Cookies", "a.example/cookies.txt", "img/b.example.png", "page.html"})
            if (FileExists(dir.File(f))) kept.push_back(f);
        // Both lists are sorted so the comparison ignores the order in which files were checked.
        std::sort(kept.begin(), kept.end());
        auto expected = c.kept;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(kept, expected) << "filter '" << c.filter << "' cookies " << c.cookies;
    }
}

// A cancel flag already set before the call stops the deletion before any file is removed.
TEST(SystemIntegration, CancelledCacheClearingDeletesNothing) {
    TTempDir dir;
    dir.WriteFile("page.html", "x");
    std::atomic<bool> cancel{true};
    DeleteUrlCacheEntries(dir.Path(), "", false, cancel);
    EXPECT_TRUE(FileExists(dir.File("page.html")));
}

// Zero gives no modifiers, and combined flags give the OR of the matching modifiers, which for all
// three is 7.
TEST(SystemIntegration, ShiftStateToModifiers) {
    EXPECT_EQ(ShiftStateToModifiers(0), 0u);
    EXPECT_EQ(ShiftStateToModifiers(ssShift), MOD_SHIFT);
    EXPECT_EQ(ShiftStateToModifiers(ssCtrl | ssAlt), MOD_CONTROL | MOD_ALT);
    EXPECT_EQ(ShiftStateToModifiers(ssShift | ssCtrl | ssAlt), 7u);
}
