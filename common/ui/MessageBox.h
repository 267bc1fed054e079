#pragma once

#include <QString>

class QWidget;

// The program's message box, caption "Quillmere". Flags and result follow MessageBoxRules.h.
int ShowMessageBox(const QString& text, int flags);
// The folder chooser ("请选择目录..."): the chosen folder ending with "/", or "".
QString BrowseForFolder(QWidget* owner, const QString& preselected);
