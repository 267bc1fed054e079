/*
 * Wraps a TCalculator in a dialog: a white panel with two read-only displays for expression and
 * result, above a five-row grid of buttons. Each button calls one calculator method and then Show.
 * Show copies Expression and Result into the displays and puts the focus back on the panel. Key
 * presses go through KeyFor to calculator_.Key and then Show in the same way. Buttons and displays
 * refuse focus, so typing is handled by keyPressEvent, not by a child widget.
 */
#include "tools/ui/TFormCalculator.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "common/ui/LightColors.h"

using TKey = TCalculator::TKey;

TFormCalculator::TFormCalculator(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormCalculator"));
    setWindowTitle(QStringLiteral("计算器"));
    PanelExpression = new QFrame(this);
    PanelExpression->setObjectName(QStringLiteral("PanelExpression"));
    PanelExpression->setStyleSheet(
        QStringLiteral("#PanelExpression { background: white; border: 1px solid #cfd8dc; }"));
    UseLightColors(PanelExpression);
    // StrongFocus lets the panel hold the keyboard focus that the displays and buttons refuse.
    PanelExpression->setFocusPolicy(Qt::StrongFocus);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(19);
    const auto display = [&](const char* name) {
        auto* edit = new QTextEdit(PanelExpression);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        edit->setFrameStyle(QFrame::NoFrame);
        edit->setFont(font);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setFixedHeight(30);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // eventFilter watches each display, so any focus that still lands on one is passed back to
        // the panel.
        edit->installEventFilter(this);
        return edit;
    };
    EditExpression = display("EditExpression");
    EditResult = display("EditResult");
    auto* panel = new QVBoxLayout(PanelExpression);
    panel->setContentsMargins(6, 4, 6, 4);
    panel->addWidget(EditExpression);
    panel->addWidget(EditResult);

    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    const auto button = [&](const QString& caption, const char* name, int row, int column,
                            std::function<void()> action) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(56, 36);
        // Show runs after every action, so the displays always match the calculator's state.
        connect(b, &QPushButton::clicked, this, [this, action] {
            action();
            Show();
        });
        grid->addWidget(b, row, column);
        return b;
    };
    // The button lambdas capture a reference to the member calculator_, which lives as long as the
    // dialog that owns the buttons.
    auto& c = calculator_;
    button("C", "ButtonClear", 0, 0, [&c] { c.Clear(); });
    button("÷", "ButtonDiv", 0, 1, [&c] { c.Operator("÷"); });
    button("×", "ButtonMultiply", 0, 2, [&c] { c.Operator("×"); });
    button("←", "ButtonDelete", 0, 3, [&c] { c.Delete(); });
    // Rows follow a keypad: 7 to 9 on grid row 1, 4 to 6 on row 2, 1 to 3 on row 3. For example,
    // digit 5 lands at row 2, column 1 and is named "Button5".
    const int digits[3][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const int d = digits[row][column];
            const std::string name = "Button" + std::to_string(d);
            button(QString::number(d), name.c_str(), row + 1, column, [&c, d] { c.Digit(d); });
        }
    }
    button("-", "ButtonDec", 1, 3, [&c] { c.Operator("-"); });
    button("+", "ButtonInc", 2, 3, [&c] { c.Operator("+"); });
    ButtonBracket = button("（）", "ButtonBracket", 3, 3, [&c] { c.Bracket(); });
    button("0", "Button0", 4, 0, [&c] { c.Digit(0); });
    button(".", "ButtonPoint", 4, 1, [&c] { c.Point(); });
    button("+/-", "ButtonPlusMinus", 4, 2, [&c] { c.PlusMinus(); });
    button("=", "ButtonCalc", 4, 3, [&c] { c.Calculate(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(PanelExpression);
    layout->addLayout(grid);
    setFixedSize(sizeHint());
    // The final Show fills the displays with the calculator's starting Expression and Result.
    Show();
}

void TFormCalculator::Show() {
    EditExpression->setPlainText(QString::fromStdString(calculator_.Expression));
    EditExpression->setAlignment(Qt::AlignRight);
    EditResult->setPlainText(QString::fromStdString(calculator_.Result));
    EditResult->setAlignment(Qt::AlignRight);
    PanelExpression->setFocus();
}

TKey TFormCalculator::KeyFor(int key, Qt::KeyboardModifiers modifiers, bool* shiftAlone) {
    // Qt flags keypad keys with KeypadModifier. It is split off here so that held reflects only
    // the modifiers actually pressed.
    const bool keypad = modifiers & Qt::KeypadModifier;
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    *shiftAlone = held == Qt::ShiftModifier;
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return static_cast<TKey>(static_cast<int>(TKey::Keypad0) + key - Qt::Key_0);
        switch (key) {
            case Qt::Key_Asterisk:
                return TKey::KeypadMultiply;
            case Qt::Key_Plus:
                return TKey::KeypadPlus;
            case Qt::Key_Minus:
                return TKey::KeypadMinus;
            case Qt::Key_Period:
            // A keypad that sends a comma as its decimal key still enters a point.
            case Qt::Key_Comma:
                return TKey::KeypadPoint;
            case Qt::Key_Slash:
                return TKey::KeypadDivide;
            case Qt::Key_Enter:
                return TKey::Enter;
            default:
                return TKey::Other;
        }
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<TKey>(static_cast<int>(TKey::Digit0) + key - Qt::Key_0);
    switch (key) {
        // The characters Shift makes of the main keyboard's keys on a US layout.
        case Qt::Key_Asterisk:
            *shiftAlone = true;
            // Asterisk arrives as its own key code, so it is turned back into the 8 key with Shift
            // alone, the key it comes from on a US layout.
            return TKey::Digit8;
        case Qt::Key_ParenLeft:
            *shiftAlone = true;
            return TKey::Digit9;
        case Qt::Key_ParenRight:
            *shiftAlone = true;
            return TKey::Digit0;
        // Plus comes in as Shift with the equals key, so both Plus and Equal map to EqualsPlus,
        // and shiftAlone tells them apart.
        case Qt::Key_Plus:
            *shiftAlone = true;
            return TKey::EqualsPlus;
        case Qt::Key_Equal:
            return TKey::EqualsPlus;
        case Qt::Key_Minus:
            return TKey::Minus;
        case Qt::Key_Period:
            return TKey::Point;
        case Qt::Key_Slash:
            return TKey::Slash;
        case Qt::Key_Backspace:
            return TKey::Backspace;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return TKey::Enter;
        case Qt::Key_Escape:
            return TKey::Escape;
        default:
            return TKey::Other;
    }
}

void TFormCalculator::keyPressEvent(QKeyEvent* event) {
    // Focus goes back to the panel first, even for keys that are then ignored.
    PanelExpression->setFocus();
    bool shiftAlone = false;
    const TKey key = KeyFor(event->key(), event->modifiers(), &shiftAlone);
    if (key == TKey::Other) return;  // Tab and the rest: the focus stays on the display
    calculator_.Key(key, shiftAlone);
    Show();
}

bool TFormCalculator::eventFilter(QObject* watched, QEvent* event) {
    // The display never keeps the focus: typing goes to the calculator, not into the boxes.
    if (event->type() == QEvent::FocusIn) PanelExpression->setFocus();
    // The event still goes on to the base filter, so moving the focus does not stop the display
    // from handling it.
    return QDialog::eventFilter(watched, event);
}
