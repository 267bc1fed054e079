#pragma once

#include <string>
#include <vector>

// What the browser's command line asks before any window exists: the usage or the version,
// printed as command-line programs print them, instead of a browser.
class TCommandLine {
public:
    static constexpr const char* kVersion = "1.0";

    enum class TAnswer { Browse, Usage, Version };

    // Options the browser knows that end the run at once; everything else is the browser's.
    static TAnswer Read(const std::vector<std::string>& args);
    static std::string UsageText();
    static std::string VersionText();
};
