/*
 * Wraps Uninstall in message boxes. Declining the first question returns 1 with nothing removed.
 * The outcome is shown, and it becomes exit code 0 or 1.
 */
#include "ui/UninstallPrompts.h"

#include <QString>

#include "Uninstall.h"
#include "common/MessageBoxRules.h"
#include "common/ui/MessageBox.h"

int UninstallWithPrompts(const std::string& folder) {
    if (ShowMessageBox(QStringLiteral("确定要卸载Quillmere吗？"), MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return 1;
    // MB_DEFBUTTON2 puts the focus on No, so simply confirming keeps the data.
    const bool removeData =
        ShowMessageBox(QStringLiteral("是否同时删除您的个人数据（收藏夹、浏览历史和设置）？\n"
                                      "选择“否”将保留这些数据。"),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    const std::string error = Uninstall(folder, removeData);
    ShowMessageBox(error.empty() ? QStringLiteral("Quillmere已从您的电脑上卸载。")
                                 : QString::fromStdString(error),
                   error.empty() ? MB_OK : MB_OK | MB_ICONERROR);
    return error.empty() ? 0 : 1;
}
