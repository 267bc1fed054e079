#pragma once

#include <QDialog>
#include <memory>

class QPlainTextEdit;
class QPushButton;
class TAppSettings;
class TTranslator;

// "翻译文字": each line of the text translated in the background, the results listed in
// order. Closing the window ends the run; nothing arrives afterwards.
class TFormTranslate : public QDialog {
public:
    TFormTranslate(const TAppSettings& settings, QWidget* parent);
    ~TFormTranslate() override;

    QPlainTextEdit* bsSkinMemoText;
    QPlainTextEdit* bsSkinMemoResult;
    QPushButton* bsSkinButtonTranslate;

    void Translate();
    bool Running() const;

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    std::shared_ptr<TTranslator> translator_;
    std::shared_ptr<bool> running_;
};
