#pragma once

#include <string>

// While it lives, a signal that ends the process (SIGINT, SIGTERM, SIGHUP,
// SIGXFSZ) first removes the file, then ends the process as it would have.
// Signals the process ignores stay ignored. One guard at a time.
class RemoveOnSignal {
 public:
  explicit RemoveOnSignal(const std::string& path);
  RemoveOnSignal(const RemoveOnSignal&) = delete;
  RemoveOnSignal& operator=(const RemoveOnSignal&) = delete;
  ~RemoveOnSignal();
};
