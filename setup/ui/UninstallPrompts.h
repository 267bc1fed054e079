#pragma once

#include <string>

// Fallowby with its questions: whether to uninstall at all, whether the user's data (kept
// unless the user says so) goes too; then what came of it. Returns the program's exit code.
int UninstallWithPrompts(const std::string& folder);
