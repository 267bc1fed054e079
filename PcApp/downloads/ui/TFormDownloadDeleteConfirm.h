#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// "下载文件删除确认": asks before a download is deleted, and whether its file goes too.
class TFormDownloadDeleteConfirm : public QDialog {
public:
    explicit TFormDownloadDeleteConfirm(QWidget* parent);

    QLabel* bsSkinLabelTitle;
    QCheckBox* bsSkinCheckRadioBoxDeleteFile;
    QPushButton* bsSkinButtonOK;
    QPushButton* bsSkinButtonCancel;
};
