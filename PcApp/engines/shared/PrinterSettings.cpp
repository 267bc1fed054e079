/*
 * Carries a print dialog's choices across processes as JSON: Of reads a QPrinter into an object,
 * and Apply sets a QPrinter from such an object. Apply falls back to a default for anything
 * missing, mistyped or out of range. Sizes and margins travel in millimetres.
 */
#include "engines/shared/PrinterSettings.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include "engines/shared/MessageFields.h"

namespace PrinterSettings {

using MessageFields::Flag;
using MessageFields::Number;
using MessageFields::Text;

namespace {

int Whole(const nlohmann::json& settings, const char* name, int fallback, int low, int high) {
    const double value = Number(settings, name, fallback);
    return value < low || value > high ? fallback : static_cast<int>(value);
}

}  // namespace

nlohmann::json Of(const QPrinter& printer) {
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    // Width and height are sent beside the size id so that Apply can rebuild a custom size;
    // margins go as left, top, right, bottom.
    return {
        {"pdf", printer.outputFormat() == QPrinter::PdfFormat},
        {"printer", printer.printerName().toStdString()},
        {"pageSize", static_cast<int>(layout.pageSize().id())},
        {"width", layout.pageSize().size(QPageSize::Millimeter).width()},
        {"height", layout.pageSize().size(QPageSize::Millimeter).height()},
        {"landscape", layout.orientation() == QPageLayout::Landscape},
        {"margins", {margins.left(), margins.top(), margins.right(), margins.bottom()}},
        {"copies", printer.copyCount()},
        {"collate", printer.collateCopies()},
        {"color", printer.colorMode() == QPrinter::Color},
        {"duplex", static_cast<int>(printer.duplex())},
        {"fromPage", printer.fromPage()},
        {"toPage", printer.toPage()},
        {"resolution", printer.resolution()},
        {"title", printer.docName().toStdString()},
    };
}

void Apply(const nlohmann::json& settings, QPrinter& printer) {
    // Anything but an object leaves the printer as it was.
    if (!settings.is_object()) return;
    // PDF output is the default; the printer name is used only for native printing.
    const bool pdf = Flag(settings, "pdf", true);
    printer.setOutputFormat(pdf ? QPrinter::PdfFormat : QPrinter::NativeFormat);
    if (!pdf) printer.setPrinterName(QString::fromStdString(Text(settings, "printer")));
    printer.setResolution(Whole(settings, "resolution", 300, 72, 2400));
    const auto id = static_cast<QPageSize::PageSizeId>(
        Whole(settings, "pageSize", QPageSize::A4, 0, QPageSize::LastPageSize));
    // An id outside the enum falls back to A4; a custom id takes width and height, 210 by 297 mm
    // when they are missing.
    const QPageSize size =
        id == QPageSize::Custom
            ? QPageSize(QSizeF(Number(settings, "width", 210), Number(settings, "height", 297)),
                        QPageSize::Millimeter)
            : QPageSize(id);
    QMarginsF margins;
    auto m = settings.find("margins");
    // Only a four-element array counts; a non-number entry reads as 0, and any other form leaves
    // zero margins.
    if (m != settings.end() && m->is_array() && m->size() == 4) {
        const auto at = [&](size_t i) { return (*m)[i].is_number() ? (*m)[i].get<double>() : 0.0; };
        margins = QMarginsF(at(0), at(1), at(2), at(3));
    }
    printer.setPageLayout(QPageLayout(
        size, Flag(settings, "landscape") ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
        QPageLayout::Millimeter));
    printer.setCopyCount(Whole(settings, "copies", 1, 1, 999));
    printer.setCollateCopies(Flag(settings, "collate", true));
    printer.setColorMode(Flag(settings, "color", true) ? QPrinter::Color : QPrinter::GrayScale);
    printer.setDuplex(static_cast<QPrinter::DuplexMode>(Whole(settings, "duplex", 0, 0, 3)));
    const int from = Whole(settings, "fromPage", 0, 0, 100000);
    const int to = Whole(settings, "toPage", 0, 0, 100000);
    // A range is set only when it is valid: from 3 to 1, or from 0, keeps the whole document.
    if (from > 0 && to >= from) printer.setFromTo(from, to);
    printer.setDocName(QString::fromStdString(Text(settings, "title")));
}

}  // namespace PrinterSettings
