#pragma once

#include <string_view>

// Writes one progress line to standard output and flushes it, so that a
// watcher sees each stage as it begins.
void PrintProgressLine(std::string_view line);
