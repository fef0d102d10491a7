#pragma once

#include <string>

// A file that stands in for a result while it is written: it is created in
// the result's directory, under a name no longer than the result's own, so any
// result name that the file system accepts can be written. Unless it has been
// moved into place it is removed when the object ends, also when an exception
// such as running out of memory ends the writing.
struct TemporaryFile {
  explicit TemporaryFile(const std::string& resultPath);  // fd < 0 and errno set when it cannot be created
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile();

  // Both return false with errno set on failure.
  bool Close();
  bool MoveTo(const std::string& resultPath);

  std::string path;
  int fd = -1;
  bool created = false;
  bool moved = false;
};
