#include "spline/temporary_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// ".<start of the result's name>XXXXXX": hidden, and as long as the result's
// name, whose last seven bytes make room for the dot and the six random ones.
std::string TemporaryNameBeside(const std::string& resultPath) {
  const size_t nameStart = resultPath.rfind('/') + 1;  // 0 without a directory
  const size_t nameLength = resultPath.size() - nameStart;
  const size_t kept = nameLength > 7 ? nameLength - 7 : 0;
  return resultPath.substr(0, nameStart) + "." + resultPath.substr(nameStart, kept) + "XXXXXX";
}

}  // namespace

TemporaryFile::TemporaryFile(const std::string& resultPath) : path(TemporaryNameBeside(resultPath)) {
  fd = ::mkstemp(path.data());
  created = fd >= 0;
}

TemporaryFile::~TemporaryFile() {
  if (fd >= 0) ::close(fd);
  if (created && !moved) ::unlink(path.c_str());
}

bool TemporaryFile::Close() {
  const int closing = fd;
  fd = -1;
  return ::close(closing) == 0;
}

bool TemporaryFile::MoveTo(const std::string& resultPath) {
  moved = std::rename(path.c_str(), resultPath.c_str()) == 0;
  return moved;
}
