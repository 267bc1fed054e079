// The installer's command line: silent or windowed, and which folder.
#include <gtest/gtest.h>

#include "InstallCommandLine.h"

TEST(InstallCommandLineTest, ArgumentsChooseSilenceAndFolder) {
    struct TCase {
        std::vector<std::string> args;
        bool silent;
        std::string folder;
    } cases[] = {
        {{}, false, ""},
        {{"s"}, true, ""},
        {{"S"}, true, ""},
        {{"xyz"}, false, ""},  // three characters are too short for a folder
        {{"/opt/apps"}, false, "/opt/apps/"},
        {{"/opt/apps/"}, false, "/opt/apps/"},
        {{"/opt/apps", "s"}, true, "/opt/apps/"},
        {{"s", "/home/u/我的 程序"}, true, "/home/u/我的 程序/"},
        {{"S", "/x"}, true, "/x/"},  // silent takes the other argument whatever its length
        {{"abc", "/opt/browser"}, false, "/opt/browser/"},
        {{"/opt/first", "/opt/second"}, false, "/opt/first/"},
        {{"ab", "cd"}, false, ""},
        // Characters, not bytes: two Chinese characters are too short.
        {{"中文"}, false, ""},
        {{"中文目录名"}, false, "中文目录名/"},
    };
    for (const TCase& c : cases) {
        const TInstallOptions options = ParseInstallCommandLine(c.args);
        std::string shown;
        for (const auto& a : c.args) shown += "[" + a + "]";
        EXPECT_EQ(options.silent, c.silent) << shown;
        EXPECT_EQ(options.folder, c.folder) << shown;
    }
}

TEST(InstallCommandLineTest, TheDefaultFolderIsTheUsersOwn) {
    if (geteuid() == 0) {
        EXPECT_EQ(DefaultInstallFolder(), "/usr/local/lib/Marlowind/");
    } else {
        EXPECT_EQ(DefaultInstallFolder(), std::string(getenv("HOME")) + "/.local/opt/Marlowind/");
    }
}
