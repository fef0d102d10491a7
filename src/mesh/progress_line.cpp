/*
 * Writes by byte count, since a string_view need not be null-terminated.
 */
#include "mesh/progress_line.h"

#include <cstdio>

void PrintProgressLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
