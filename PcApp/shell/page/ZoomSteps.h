#pragma once

#include <QString>

// Page zoom in steps of 10 %, the same for both engines, so that the label always says what
// the page shows and a tab keeps its zoom when it changes engines or wakes from sleep.
namespace ZoomSteps {

constexpr int kMinStep = -4;  // 60 %
constexpr int kMaxStep = 40;  // 500 %, the engines' own limit

double Factor(int step);
// The step after zooming in (+1), out (-1); limits hold.
int Next(int step, int direction);
// "120%" for the status bar; the menu's "页面缩放(120%)", plain "页面缩放" at 100 %.
QString Label(int step);
QString MenuCaption(int step);

}  // namespace ZoomSteps
