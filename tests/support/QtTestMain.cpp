// The main of the test programs that need a Qt application. Listing the tests (at build
// time, without a display) does not create one. With SKR_OFFSCREEN the tests run on Qt's
// offscreen platform; without it they need a display (the test command provides Xvfb).
#include <gtest/gtest.h>

#include <QApplication>
#ifdef SKR_ENGINES
#include "shell/TRealEngineFactory.h"
#endif
#include <QLocale>
#include <cstring>
#include <memory>

#include "common/ui/TQtTranslations.h"

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing |= std::strcmp(argv[i], "--gtest_list_tests") == 0;
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QApplication> app;
    if (!listing) {
#ifdef SKR_OFFSCREEN
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
#ifdef SKR_ENGINES
        // The engines run as in the browser: its sandbox, locale, scheme, process model and
        // drawing path.
        TRealEngineFactory::PrepareProcess();
#else
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#endif
        // A panel's colours reach its children whether or not a style sheet styles them.
        QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles);
        app = std::make_unique<QApplication>(argc, argv);
        TQtTranslations::InstallInto(*app);
    }
    return RUN_ALL_TESTS();
}
