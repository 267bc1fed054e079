#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// One search in a page: the text, whether case matters, and the direction.
struct TFindRequest {
    std::string text;
    bool matchCase = false;
    bool forward = true;
};

// "查找": searches the current page forwards ("下一个", Enter) or backwards ("上一个"); stays
// open beside the page until Esc or its close button.
class TFormFindWebPage : public QDialog {
public:
    explicit TFormFindWebPage(QWidget* parent);

    QLineEdit* bsSkinEditText;
    QCheckBox* bsSkinCheckRadioBoxMatchCase;
    QPushButton* bsSkinButtonPrevious;
    QPushButton* bsSkinButtonNext;
    QLabel* LabelResult;  // says when the page does not hold the text

    std::function<void(const TFindRequest&)> OnFind;
    // The page's answer to the last search.
    void ShowFound(bool found);

protected:
    // Esc, like the close button, ends the window for good.
    void reject() override;

private:
    void Search(bool forward);
};
