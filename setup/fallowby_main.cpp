// Fallowby, the uninstaller of the Quillmere browser, installed beside it.
//   Fallowby [s]   s (any case) uninstalls silently and keeps the user's data.
#include <QApplication>
#include <cstdio>

#include "Uninstall.h"
#include "common/FileUtils.h"
#include "common/TextUtils.h"
#include "common/ui/TQtTranslations.h"
#include "ui/UninstallPrompts.h"

int main(int argc, char* argv[]) {
    if (argc > 1 && LowerAscii(argv[1]) == "s") {
        const std::string error = Uninstall(GetExecutableDir(), false);
        if (!error.empty()) std::fprintf(stderr, "Fallowby: %s\n", error.c_str());
        return error.empty() ? 0 : 1;
    }
    QApplication app(argc, argv);
    TQtTranslations::InstallInto(app);
    return UninstallWithPrompts(GetExecutableDir());
}
