#pragma once

#include <string>

// The browser's debug log: one line "[Marlowind 1.0]: text" on standard error.
void WriteLog(const std::string& text);
// The debugger output channel: the bare text as one line on standard error.
void DebugOutput(const std::string& text);
