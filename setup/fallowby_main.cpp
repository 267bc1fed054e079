// Fallowby, the uninstaller of the Quillmere browser, installed beside it.
//   Fallowby [s]   s (any case) uninstalls silently and keeps the user's data.
#include <QApplication>
#include <cstdio>

#include "Uninstall.h"
#include "common/FileUtils.h"
#include "common/MessageBoxRules.h"
#include "common/TextUtils.h"
#include "common/ui/MessageBox.h"

int main(int argc, char* argv[]) {
    const bool silent = argc > 1 && LowerAscii(argv[1]) == "s";
    if (silent) {
        const std::string error = Uninstall(GetExecutableDir(), false);
        if (!error.empty()) std::fprintf(stderr, "Fallowby: %s\n", error.c_str());
        return error.empty() ? 0 : 1;
    }
    QApplication app(argc, argv);
    if (ShowMessageBox(QStringLiteral("确定要卸载Quillmere吗？"), MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return 1;
    // The user's favorites, history and settings stay unless the user says otherwise.
    const bool removeData =
        ShowMessageBox(QStringLiteral("是否同时删除您的个人数据（收藏夹、浏览历史和设置）？\n"
                                      "选择“否”将保留这些数据。"),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    const std::string error = Uninstall(GetExecutableDir(), removeData);
    ShowMessageBox(error.empty() ? QStringLiteral("Quillmere已从您的电脑上卸载。")
                                 : QString::fromStdString(error),
                   error.empty() ? MB_OK : MB_OK | MB_ICONERROR);
    return error.empty() ? 0 : 1;
}
