#pragma once

class QWidget;
class TEngineView;

// The entry of the compatibility engine's module (libskr_webkit.so beside the program). The
// browser loads it on the first IE view, so that the engine costs nothing until then.
extern "C" {
using TCreateCompatibilityView = TEngineView* (*)(QWidget* parent, const char* cacheDir);
TEngineView* SkrCreateCompatibilityView(QWidget* parent, const char* cacheDir);
// Clears the engine's disk cache and/or its cookies (in memory and in their file).
using TClearCompatibilityData = void (*)(const char* cacheDir, bool cache, bool cookies);
void SkrClearCompatibilityData(const char* cacheDir, bool cache, bool cookies);
}
