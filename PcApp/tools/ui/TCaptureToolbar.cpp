/*
 * Builds the capture toolbar in two rows. The first holds the tool, undo, close and save buttons.
 * The second holds the width buttons or the font size box, beside a 16-colour grid. The frame
 * starts one row tall with the second row hidden. Choose, run on each tool click, reveals that
 * row, keeps the tool buttons exclusive and records the tool. Tool, width, colour and font size
 * are read back through accessors, and colour and font size changes are also pushed out through
 * OnColour and OnFontSize.
 */
#include "tools/ui/TCaptureToolbar.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using CaptureDrawing::TTool;

namespace {

// Every toolbar button gets the same flat, auto-raised look and a fixed 26-pixel height. Only
// checkable ones stay down after a click.
QToolButton* Button(QWidget* parent, const char* name, const QString& text, const QString& hint,
                    bool checkable) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(hint);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    button->setFixedHeight(26);
    return button;
}

// Palette cells in grid order, eight per row: index i goes to row i / 8, column i % 8, so index 9
// sits at row 1, column 1.
const char* const kColours[16] = {"#000000", "#800000", "#008000", "#808000", "#000080", "#800080",
                                  "#008080", "#C0C0C0", "#808080", "#FF0000", "#00FF00", "#FFFF00",
                                  "#0000FF", "#FF00FF", "#00FFFF", "#FFFFFF"};

}  // namespace

TCaptureToolbar::TCaptureToolbar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("PanelToolBarMain"));
    setStyleSheet(QStringLiteral(
        "#PanelToolBarMain { background: #C6D3EF; border: 1px solid #8aa0c8; }"
        "QToolButton { padding: 0 5px; } QToolButton:checked { background: #9fb4e0; }"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(3, 2, 3, 2);
    rows->setSpacing(2);
    auto* first = new QHBoxLayout;
    first->setSpacing(1);
    ToolButton1 = Button(this, "ToolButton1", QStringLiteral("□"), QStringLiteral("矩形"), true);
    ToolButton2 = Button(this, "ToolButton2", QStringLiteral("○"), QStringLiteral("椭圆"), true);
    ToolButton3 = Button(this, "ToolButton3", QStringLiteral("╱"), QStringLiteral("直线"), true);
    ToolButton6 = Button(this, "ToolButton6", QStringLiteral("↗"), QStringLiteral("箭头"), true);
    ToolButton4 = Button(this, "ToolButton4", QStringLiteral("✎"), QStringLiteral("画笔"), true);
    ToolButton5 = Button(this, "ToolButton5", QStringLiteral("A"), QStringLiteral("文字"), true);
    ToolButtonUndo =
        Button(this, "ToolButtonUndo", QStringLiteral("↶"), QStringLiteral("撤销"), false);
    ToolButtonClose =
        Button(this, "ToolButtonClose", QStringLiteral("✕"), QStringLiteral("退出截图"), false);
    ToolButtonSaveFile = Button(this, "ToolButtonSaveFile", QStringLiteral("保存"),
                                QStringLiteral("保存到文件"), false);
    ToolButtonSave =
        Button(this, "ToolButtonSave", QStringLiteral("✓ 完成"), QStringLiteral("完成截图"), false);
    // Layout order differs from the member numbering: ToolButton6, the arrow, sits fourth, between
    // line and pen.
    for (QToolButton* b :
         {ToolButton1, ToolButton2, ToolButton3, ToolButton6, ToolButton4, ToolButton5})
        first->addWidget(b);
    first->addSpacing(8);
    first->addWidget(ToolButtonUndo);
    first->addWidget(ToolButtonClose);
    first->addSpacing(8);
    first->addWidget(ToolButtonSaveFile);
    first->addWidget(ToolButtonSave);
    rows->addLayout(first);

    auto* second = new QHBoxLayout;
    PanelWide = new QFrame(this);
    auto* wide = new QHBoxLayout(PanelWide);
    wide->setContentsMargins(0, 0, 0, 0);
    ToolButtonWide1 =
        Button(PanelWide, "ToolButtonWide1", QStringLiteral("细"), QStringLiteral("细"), true);
    ToolButtonWide2 =
        Button(PanelWide, "ToolButtonWide2", QStringLiteral("中"), QStringLiteral("中"), true);
    ToolButtonWide3 =
        Button(PanelWide, "ToolButtonWide3", QStringLiteral("粗"), QStringLiteral("粗"), true);
    // Medium starts down, so Wide() returns 2 until the user changes it.
    ToolButtonWide2->setChecked(true);
    for (QToolButton* b : {ToolButtonWide1, ToolButtonWide2, ToolButtonWide3}) {
        wide->addWidget(b);
        // Mutually exclusive, yet all three may be up.
        connect(b, &QToolButton::toggled, this, [this, b](bool on) {
            // Only a button going down clears the others. Clicking the one already down raises it
            // and leaves none down, so Wide() then returns 0.
            if (!on) return;
            for (QToolButton* other : {ToolButtonWide1, ToolButtonWide2, ToolButtonWide3})
                if (other != b) other->setChecked(false);
        });
    }
    PanelFontSize = new QFrame(this);
    auto* font = new QHBoxLayout(PanelFontSize);
    font->setContentsMargins(0, 0, 0, 0);
    font->addWidget(new QLabel(QStringLiteral("字号"), PanelFontSize));
    ComboBoxFontSize = new QComboBox(PanelFontSize);
    ComboBoxFontSize->setObjectName(QStringLiteral("ComboBoxFontSize"));
    ComboBoxFontSize->addItems({"8", "9", "10", "11", "12", "14", "16", "18", "20"});
    ComboBoxFontSize->setCurrentText(QStringLiteral("9"));
    font->addWidget(ComboBoxFontSize);
    // Starts hidden; Choose shows it only when the text tool is clicked, and shows the width panel
    // otherwise.
    PanelFontSize->hide();
    ColorGrid = new QFrame(this);
    ColorGrid->setObjectName(QStringLiteral("ColorGrid"));
    auto* grid = new QGridLayout(ColorGrid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    for (int i = 0; i < 16; ++i) {
        auto* cell = new QToolButton(ColorGrid);
        cell->setObjectName(QStringLiteral("Colour%1").arg(i));
        cell->setFixedSize(14, 14);
        cell->setStyleSheet(
            QStringLiteral("background: %1; border: 1px solid #667;").arg(kColours[i]));
        // A cell click stores its colour in colour_ for Colour(), and reports it at once through
        // OnColour when a handler is set.
        connect(cell, &QToolButton::clicked, this, [this, i] {
            colour_ = QColor(kColours[i]);
            if (OnColour) OnColour(colour_);
        });
        grid->addWidget(cell, i / 8, i % 8);
    }
    second->addWidget(PanelWide);
    second->addWidget(PanelFontSize);
    second->addSpacing(8);
    second->addWidget(ColorGrid);
    second->addStretch(1);
    rows->addLayout(second);
    // The entry text is parsed with toInt; every entry in the fixed list is a whole number, so the
    // handler always gets a real size.
    connect(ComboBoxFontSize, &QComboBox::currentTextChanged, this, [this](const QString& size) {
        if (OnFontSize) OnFontSize(size.toInt());
    });

    const std::pair<QToolButton*, TTool> tools[] = {
        {ToolButton1, TTool::Rectangle}, {ToolButton2, TTool::Ellipse}, {ToolButton3, TTool::Line},
        {ToolButton6, TTool::Arrow},     {ToolButton4, TTool::Pen},     {ToolButton5, TTool::Text}};
    // The init-captures copy each button and tool into its lambda, since the tools array ends with
    // the constructor.
    for (const auto& [button, tool] : tools) {
        connect(button, &QToolButton::clicked, this,
                [this, b = button, t = tool] { Choose(b, t); });
    }
    // The second row and the colour grid stay hidden, and the frame one row tall, until the first
    // tool click.
    PanelWide->setVisible(false);
    ColorGrid->setVisible(false);
    setFixedHeight(kOneRow);
    adjustSize();
}

void TCaptureToolbar::Choose(QToolButton* button, TTool tool) {
    // OnToolChosen runs before any state changes, so its handler still sees the previous tool.
    if (OnToolChosen) OnToolChosen();
    setFixedHeight(kTwoRows);
    ColorGrid->setVisible(true);
    for (QToolButton* other :
         {ToolButton1, ToolButton2, ToolButton3, ToolButton6, ToolButton4, ToolButton5})
        if (other != button) other->setChecked(false);
    // Clicking the tool already down raises it and tool_ becomes None, but the second row stays
    // shown and the frame two rows tall.
    tool_ = button->isChecked() ? tool : TTool::None;
    // Panel visibility follows the clicked tool even when it was just raised: raising the text
    // tool still shows the font size box.
    PanelFontSize->setVisible(tool == TTool::Text);
    PanelWide->setVisible(tool != TTool::Text);
    adjustSize();
}

int TCaptureToolbar::Wide() const {
    if (ToolButtonWide1->isChecked()) return 1;
    if (ToolButtonWide2->isChecked()) return 2;
    if (ToolButtonWide3->isChecked()) return 3;
    // All three width buttons can be up, which gives 0; ShapeWidth turns 0 into a 1-pixel stroke.
    return 0;
}

int TCaptureToolbar::FontSize() const {
    return ComboBoxFontSize->currentText().toInt();
}
