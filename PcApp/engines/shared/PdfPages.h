#pragma once

#include <QByteArray>
#include <functional>
#include <vector>

// The pages of a printed PDF as pictures (PNG) for a print preview, drawn by poppler's
// pdftoppm in a process of its own: the browser reads no PDF itself. The answer comes later on
// the UI thread; no pages when the PDF cannot be drawn.
namespace PdfPages {

constexpr int kDpi = 96;
constexpr int kMaxPages = 200;

void Render(const QByteArray& pdf, std::function<void(const std::vector<QByteArray>& pngs)> done);

}  // namespace PdfPages
