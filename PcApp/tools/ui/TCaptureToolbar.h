#pragma once

#include <QColor>
#include <QFrame>
#include <functional>

#include "tools/ui/CaptureDrawing.h"

class QComboBox;
class QToolButton;

// The capture tool's toolbar: the tools, undo, close, save and finish in the first row; the
// stroke width (or the text size) and the colours in the second, shown once a tool was chosen.
class TCaptureToolbar : public QFrame {
public:
    static constexpr int kOneRow = 31;
    static constexpr int kTwoRows = 68;

    explicit TCaptureToolbar(QWidget* parent);

    CaptureDrawing::TTool Tool() const { return tool_; }
    int Wide() const;  // 0 when no width button is down
    QColor Colour() const { return colour_; }
    int FontSize() const;

    QToolButton* ToolButton1;  // rectangle
    QToolButton* ToolButton2;  // ellipse
    QToolButton* ToolButton3;  // line
    QToolButton* ToolButton6;  // arrow
    QToolButton* ToolButton4;  // pen
    QToolButton* ToolButton5;  // text
    QToolButton* ToolButtonUndo;
    QToolButton* ToolButtonClose;
    QToolButton* ToolButtonSaveFile;
    QToolButton* ToolButtonSave;
    QToolButton* ToolButtonWide1;
    QToolButton* ToolButtonWide2;
    QToolButton* ToolButtonWide3;
    QComboBox* ComboBoxFontSize;
    QFrame* PanelWide;
    QFrame* PanelFontSize;
    QFrame* ColorGrid;

    std::function<void()> OnToolChosen;  // before the tool changes (the text box commits)
    std::function<void(const QColor&)> OnColour;
    std::function<void(int)> OnFontSize;

private:
    void Choose(QToolButton* button, CaptureDrawing::TTool tool);

    CaptureDrawing::TTool tool_ = CaptureDrawing::TTool::None;
    QColor colour_ = QColor("#FF0000");
};
