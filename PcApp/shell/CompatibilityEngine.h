#pragma once

class QWidget;
class TEngineView;

// The entry of the compatibility engine's module (libskr_webkit.so beside the program). The
// browser loads it on the first IE view, so that the engine costs nothing until then.
extern "C" {
using TCreateCompatibilityView = TEngineView* (*)(QWidget* parent, const char* cacheDir);
TEngineView* SkrCreateCompatibilityView(QWidget* parent, const char* cacheDir);
}
