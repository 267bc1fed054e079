#pragma once

#include <nlohmann/json.hpp>

class QPrinter;

// What the user chose in the print dialog, so that the process that draws the page prints
// as the browser's printer would: the printer or a PDF file, paper, orientation, margins,
// copies, colour, duplex, the pages and the resolution. A file is written by the browser,
// from the bytes the page's process sends back: that process cannot reach the user's folders.
namespace PrinterSettings {

nlohmann::json Of(const QPrinter& printer);
void Apply(const nlohmann::json& settings, QPrinter& printer);

}  // namespace PrinterSettings
