#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Putting a download's bytes in place: every writer of a file goes through these, so that a
// full disk or a lost permission reads the same to the user wherever it happens.

// Writes all of data at the offset; false with errno set when the file refused it.
bool WriteAt(int fd, const char* data, size_t size, int64_t at);

// Why the last write failed (from errno), as the user reads it.
std::string WriteFailure();
