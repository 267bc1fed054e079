#pragma once

class QWidget;
class TEngineView;

// The entry of the compatibility engine's module (libskr_webkit.so beside the program). The
// browser loads it on the first IE view, so that the engine costs nothing until then.
// pagesFolder holds the browser's own pages, which the engine serves under the browser's scheme.
extern "C" {
using TCreateCompatibilityView = TEngineView* (*)(QWidget* parent, const char* cacheDir,
                                                  const char* pagesFolder);
TEngineView* SkrCreateCompatibilityView(QWidget* parent, const char* cacheDir,
                                        const char* pagesFolder);
// The engine's own inspector (F12) for a view of this engine, as a widget in parent; nullptr for
// a view of the other engine.
using TCreateCompatibilityInspector = QWidget* (*)(TEngineView* inspected, QWidget* parent);
QWidget* SkrCreateCompatibilityInspector(TEngineView* inspected, QWidget* parent);
// Clears the engine's disk cache and/or its cookies (in memory and in their file).
using TClearCompatibilityData = void (*)(const char* cacheDir, bool cache, bool cookies);
void SkrClearCompatibilityData(const char* cacheDir, bool cache, bool cookies);
// The cookies of a site (a registrable domain and its subdomains), one full Set-Cookie form a
// line, handed to out before the call returns.
using TCookieLinesOut = void (*)(const char* lines, void* context);
using TCompatibilitySiteCookies = void (*)(const char* cacheDir, const char* site,
                                           TCookieLinesOut out, void* context);
void SkrCompatibilitySiteCookies(const char* cacheDir, const char* site, TCookieLinesOut out,
                                 void* context);
// Deletes the cookies of the site named by the lines `gone` (their name, domain and path), then
// stores the cookies `lines` of the site (lines as above).
using TSetCompatibilitySiteCookies = void (*)(const char* cacheDir, const char* site,
                                              const char* lines, const char* gone);
void SkrSetCompatibilitySiteCookies(const char* cacheDir, const char* site, const char* lines,
                                    const char* gone);
}
