#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

// "新建下载任务": where a file a page offers is saved. The result path is a free path in the
// chosen folder: a file of the same name there is never replaced (the name gets a number).
class TFormDownloadSave : public QDialog {
public:
    explicit TFormDownloadSave(QWidget* parent);

    QLineEdit* bsSkinEditUrl;
    QLineEdit* bsSkinEditFileName;
    QLabel* bsSkinLabelFileSize;
    QLineEdit* bsSkinEditSavePath;
    QPushButton* bsSkinButtonSavePath;
    QPushButton* bsSkinButtonDownload;
    QPushButton* bsSkinButtonCancel;

    const std::string& ResultPath() const { return resultPath_; }

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void DownloadClick();

    std::string resultPath_;
};
