#pragma once

#include <QDialog>

#include "tools/TCalculator.h"

class QFrame;
class QKeyEvent;
class QTextEdit;
class QPushButton;

// "计算器": the calculator's buttons and keys over TCalculator; the display shows its
// expression and result.
class TFormCalculator : public QDialog {
public:
    explicit TFormCalculator(QWidget* parent);

    // The calculator's key for a key event; Other for keys it does not know.
    static TCalculator::TKey KeyFor(int qtKey, Qt::KeyboardModifiers modifiers, bool* shiftAlone);

    QFrame* PanelExpression;
    QTextEdit* EditExpression;
    QTextEdit* EditResult;
    QPushButton* ButtonBracket;
    const TCalculator& Calculator() const { return calculator_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show();

    TCalculator calculator_;
};
