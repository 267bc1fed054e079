#pragma once

#include <QDialog>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TFavorites;

// The frame the small favorites dialogs share: labelled edit rows over "添加" / "取消".
// OK runs the subclass's check and store step, which ends the dialog or keeps it open.
class TFavFormDialog : public QDialog {
public:
    QPushButton* bsSkinButtonOK;
    QPushButton* bsSkinButtonCancel;

protected:
    TFavFormDialog(QWidget* parent, TFavorites& store, const char* name, const QString& caption);
    QLineEdit* AddRow(const QString& label, const char* name);
    QComboBox* AddChoice(const QString& label, const char* name);
    virtual void OkClick() = 0;
    // Trims the edit's text in place; when nothing is left, tells the user and focuses it.
    bool Filled(QLineEdit* edit, const QString& emptyMessage);

    TFavorites& store_;
    QVBoxLayout* layout_;

private:
    QFormLayout* form_;
};
