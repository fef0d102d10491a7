#pragma once

#include <string>

// The outcome of a step that can fail: ok, or one line saying what went wrong
// and where. The driver prints the line and picks the exit status.
struct Status {
  std::string error;
  bool ok() const { return error.empty(); }
};
