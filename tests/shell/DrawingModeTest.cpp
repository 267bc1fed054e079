// The drawing path chosen by the devices the machine has.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/TDrawingMode.h"
#include "support/TTempDir.h"

// Each case fills a fresh temporary directory with only the listed files and asks whether it holds
// a graphics device. Render nodes, card nodes and nvidiactl count. A by-path entry, null, shm and
// an empty directory do not.
TEST(DrawingModeTest, AGraphicsDeviceIsADrmNodeOrTheNvidiaControlNode) {
    struct TCase {
        std::vector<std::string> files;
        bool device;
    };
    const TCase cases[] = {
        {{}, false},           {{"dri/by-path/x"}, false}, {{"dri/renderD128"}, true},
        {{"dri/card0"}, true}, {{"nvidiactl"}, true},      {{"null", "shm/x"}, false},
    };
    for (const TCase& c : cases) {
        TTempDir dir;
        for (const std::string& file : c.files) {
            const std::filesystem::path path(dir.File(file));
            // Nested names such as "dri/card0" need their parent folders first.
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path.string()).put('\n');
        }
        EXPECT_EQ(TDrawingMode::HasGraphicsDevice(dir.Path()), c.device)
            << (c.files.empty() ? "nothing" : c.files[0]);
    }
}

TEST(DrawingModeTest, WithoutADeviceEveryPartDrawsInSoftwareUnlessTheUserChose) {
    // Saves and clears both variables so each step starts from a known environment. They are
    // restored at the end; isNull tells "unset" apart from "set but empty".
    const QByteArray keptGl = qgetenv("QT_XCB_GL_INTEGRATION");
    const QByteArray keptQuick = qgetenv("QT_QUICK_BACKEND");
    qunsetenv("QT_XCB_GL_INTEGRATION");
    qunsetenv("QT_QUICK_BACKEND");

    // With a device, Prepare returns true and sets neither variable.
    EXPECT_TRUE(TDrawingMode::Prepare(true));
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QUICK_BACKEND"));

    // Without a device, it returns false and forces GL integration to "none" and the Quick backend
    // to "software".
    EXPECT_FALSE(TDrawingMode::Prepare(false));
    EXPECT_EQ(qgetenv("QT_XCB_GL_INTEGRATION"), "none");
    EXPECT_EQ(qgetenv("QT_QUICK_BACKEND"), "software");

    // A user who chose OpenGL through the environment keeps it.
    qunsetenv("QT_QUICK_BACKEND");
    // A GL integration set beforehand makes Prepare return true. It then leaves that value alone
    // and sets no Quick backend.
    qputenv("QT_XCB_GL_INTEGRATION", "xcb_egl");
    EXPECT_TRUE(TDrawingMode::Prepare(false));
    EXPECT_EQ(qgetenv("QT_XCB_GL_INTEGRATION"), "xcb_egl");
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QUICK_BACKEND"));

    qunsetenv("QT_XCB_GL_INTEGRATION");
    if (!keptGl.isNull()) qputenv("QT_XCB_GL_INTEGRATION", keptGl);
    if (!keptQuick.isNull()) qputenv("QT_QUICK_BACKEND", keptQuick);
}
