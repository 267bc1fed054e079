// The shell tests need a Qt application; listing the tests (at build time) does not.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>
#include <memory>

#include "shell/TRealEngineFactory.h"

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing |= std::strcmp(argv[i], "--gtest_list_tests") == 0;
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QApplication> app;
    if (!listing) {
#ifdef SKR_OFFSCREEN
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
        TRealEngineFactory::PrepareProcess(false);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        app = std::make_unique<QApplication>(argc, argv);
    }
    return RUN_ALL_TESTS();
}
