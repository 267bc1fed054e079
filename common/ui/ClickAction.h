#pragma once

#include <functional>

class QWidget;

// Makes a widget that is no button (a label, an icon) act on a left click, with the hand
// cursor that says so.
void OnClick(QWidget* widget, std::function<void()> action);
