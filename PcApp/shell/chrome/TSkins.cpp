/*
 * Builds a floating panel of colour squares, hidden until the skin button toggles it, and colours
 * the main window from the chosen square. Choose hides the panel, then lets Apply clamp the index,
 * put it in the config's SkinIndex and colour the frame. Choose then saves that index and warns
 * when saving fails.
 */
#include "shell/chrome/TSkins.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include "common/MessageBoxRules.h"
#include "common/ui/MessageBox.h"
#include "engines/embed/TForeignWindows.h"
#include "shell/TBrowserServices.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TWindowCommands.h"
#include "store/TConfig.h"

namespace {

constexpr QRgb kColors[TSkins::kCount] = {0xFBFBFB, 0xCECEBD, 0xD6DEEF, 0xDEC8E8, 0xD6EFD6,
                                          0xE7DEDE, 0xFFDEC6, 0xD6EFEF, 0xEFDEDE, 0xC3C5AE};

}  // namespace

QColor TSkins::Color(int index) {
    // Out of range falls back to entry 0: Color(-1) and Color(10) both give kColors[0].
    return QColor(kColors[index >= 0 && index < kCount ? index : 0]);
}

TSkins::TSkins(TWindowCommands& window, TBrowserServices& services)
    : window_(window), services_(services), panel_(new QFrame(&window.Window())) {
    panel_->setObjectName(QStringLiteral("bsSkinPanelChangeSkin"));
    TForeignWindows::FloatAbovePages(panel_);
    panel_->setStyleSheet(
        QStringLiteral("#bsSkinPanelChangeSkin { background: white; border: 1px solid #b8c4d0; }"));
    auto* grid = new QGridLayout(panel_);
    grid->setContentsMargins(10, 8, 10, 10);
    grid->setSpacing(8);
    grid->addWidget(new QLabel(QStringLiteral("更换皮肤"), panel_), 0, 0, 1, 4);
    auto* close = new QToolButton(panel_);
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    grid->addWidget(close, 0, 4, Qt::AlignRight);
    QObject::connect(close, &QToolButton::clicked, panel_, &QWidget::hide);
    for (int i = 0; i < kCount; ++i) {
        auto* square = new QToolButton(panel_);
        square->setObjectName(QStringLiteral("Shape%1").arg(i + 1));
        square->setFixedSize(64, 64);
        square->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; border: 1px solid #c0c8d0; }"
                           "QToolButton:hover { border: 2px solid #2f80ed; }")
                .arg(Color(i).name()));
        // Row 0 holds the title and the close button, so the squares fill rows 1 and 2, five to a
        // row: square 7 goes to row 2, column 2.
        grid->addWidget(square, 1 + i / 5, i % 5);
        QObject::connect(square, &QToolButton::clicked, panel_, [this, i] { Choose(i); });
    }
    panel_->adjustSize();
    // The panel is sized from its layout before it hides, so TogglePanel can read its width before
    // the first show.
    panel_->hide();
    QObject::connect(window_.Frame()->ButtonSkin, &QToolButton::clicked, panel_,
                     [this] { TogglePanel(); });
}

void TSkins::TogglePanel() {
    if (panel_->isVisible()) {
        panel_->hide();
        return;
    }
    // Under the skin button, kept inside the window.
    QToolButton* button = window_.Frame()->ButtonSkin;
    const QPoint under =
        button->mapTo(&window_.Window(), QPoint(button->width(), button->height()));
    // The right edges line up: with the button's corner at (900, 40) and a panel 340 wide, the
    // panel goes to (560, 40); only the left edge is clamped at 0.
    panel_->move(std::max(0, under.x() - panel_->width()), under.y());
    panel_->show();
    panel_->raise();
}

void TSkins::Choose(int index) {
    panel_->hide();
    Apply(index);
    TConfig* config = services_.Config();
    // This stores the value Apply has just clamped; without a config nothing is saved and no
    // warning shows.
    if (config && !config->SetValue(TConfig::kSkinIndex, std::to_string(config->SkinIndex)))
        ShowMessageBox(QStringLiteral("设置未能保存！"), MB_OK | MB_ICONWARNING);
}

void TSkins::Apply(int index) {
    const int skin = index >= 0 && index < kCount ? index : 0;
    if (TConfig* config = services_.Config()) config->SkinIndex = skin;
    window_.Frame()->SetSkinColor(Color(skin));
}
