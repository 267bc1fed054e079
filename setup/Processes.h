#pragma once

#include <atomic>
#include <string>
#include <vector>

// Starting other programs without a shell, so that no path can turn into a command.

// Runs the program with the arguments in folder (its own folder when empty) and waits, testing
// every 100 ms, until it ends, timeoutMs passes (it is then killed) or *closing turns true.
// Returns its exit code, or -1 when it could not start, was killed or was given up.
int RunAndWait(const std::string& program, const std::vector<std::string>& args,
               const std::string& folder, int timeoutMs,
               const std::atomic<bool>* closing = nullptr);
// Starts the program in folder on its own (it outlives this process). False when it could not
// start.
bool StartDetached(const std::string& program, const std::vector<std::string>& args,
                   const std::string& folder);
// The full path of a program found on PATH, or "".
std::string FindProgram(const std::string& name);
