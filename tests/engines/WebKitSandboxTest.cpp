#include <gtest/gtest.h>

#include <algorithm>

#include "engines/webkit/WebKitSandbox.h"

namespace {

// Where in the arguments an option with this source and target stands; -1 when absent.
int Bound(const std::vector<std::string>& args, const std::string& option, const std::string& path) {
    for (size_t i = 0; i + 2 < args.size(); ++i)
        if (args[i] == option && args[i + 1] == path && args[i + 2] == path) return int(i);
    return -1;
}

int Option(const std::vector<std::string>& args, const std::string& option,
           const std::string& value) {
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == option && args[i + 1] == value) return int(i);
    return -1;
}

}  // namespace

TEST(WebKitSandbox, TheProcessSeesTheSystemItsCacheAndThePagesButNoUserFiles) {
    WebKitSandbox::TPaths paths;
    paths.programDir = "/opt/app/";
    paths.pagesDir = "/home/u/.local/share/Marlowind/pages/";
    paths.cacheDir = "/home/u/.cache/Marlowind/webkit/cache/";
    paths.home = "/home/u";
    paths.xauthority = "/tmp/xvfb/Xauthority";
    const auto args = WebKitSandbox::Arguments(paths, {"/opt/app/Skerrow1WebKit", "--fd", "3"});

    for (const char* flag : {"--die-with-parent", "--unshare-pid", "--new-session"})
        EXPECT_NE(std::find(args.begin(), args.end(), flag), args.end()) << flag;
    EXPECT_GE(Option(args, "--cap-drop", "ALL"), 0);
    EXPECT_GE(Bound(args, "--ro-bind", "/usr"), 0);
    EXPECT_GE(Bound(args, "--ro-bind", "/opt/app"), 0);
    EXPECT_GE(Bound(args, "--ro-bind", "/home/u/.local/share/Marlowind/pages"), 0);
    EXPECT_GE(Bound(args, "--bind", "/home/u/.cache/Marlowind/webkit/cache"), 0);
    EXPECT_GE(Bound(args, "--ro-bind-try", "/tmp/xvfb/Xauthority"), 0);
    // The home, /tmp and /run are empty and its own; what is bound inside them comes after.
    const int home = Option(args, "--tmpfs", "/home/u");
    const int tmp = Option(args, "--tmpfs", "/tmp");
    ASSERT_GE(home, 0);
    ASSERT_GE(tmp, 0);
    EXPECT_GE(Option(args, "--tmpfs", "/run"), 0);
    EXPECT_GT(Bound(args, "--bind", "/home/u/.cache/Marlowind/webkit/cache"), home);
    EXPECT_GT(Bound(args, "--ro-bind", "/home/u/.local/share/Marlowind/pages"), home);
    EXPECT_GT(Bound(args, "--ro-bind-try", "/tmp/.X11-unix"), tmp);
    EXPECT_GT(Bound(args, "--ro-bind-try", "/tmp/xvfb/Xauthority"), tmp);
    // Nothing else of the user's: not the profile, not the home, not the root.
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != "--bind" && args[i] != "--ro-bind" && args[i] != "--ro-bind-try") continue;
        EXPECT_NE(args[i + 1], "/") << i;
        EXPECT_NE(args[i + 1], "/home/u") << i;
        EXPECT_NE(args[i + 1], "/home/u/.local/share/Marlowind") << i;
    }
    // The command last, after the end of the options.
    const auto end = std::find(args.begin(), args.end(), "--");
    ASSERT_NE(end, args.end());
    EXPECT_EQ(std::vector<std::string>(end + 1, args.end()),
              (std::vector<std::string>{"/opt/app/Skerrow1WebKit", "--fd", "3"}));
}
