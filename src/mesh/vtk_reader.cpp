#include "mesh/vtk_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "mesh/message_text.h"
#include "mesh/progress_line.h"

namespace {

constexpr int32_t HexahedronCellType = 12;
constexpr int32_t VoxelCellType = 11;

// A table: the tokenizer asks this of every byte of the file.
constexpr auto WhitespaceTable = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : {' ', '\t', '\n', '\r', '\v', '\f'}) table[c] = true;
  return table;
}();

bool IsWhitespace(char c) { return WhitespaceTable[static_cast<unsigned char>(c)]; }

bool EqualsIgnoringCase(std::string_view token, std::string_view keyword) {
  if (token.size() != keyword.size()) return false;
  for (size_t i = 0; i < token.size(); ++i) {
    char c = token[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != keyword[i]) return false;
  }
  return true;
}

std::string_view TrimWhitespace(std::string_view text) {
  while (!text.empty() && IsWhitespace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhitespace(text.back())) text.remove_suffix(1);
  return text;
}

std::string Quote(std::string_view token) { return "'" + ShownInMessage(token) + "'"; }

struct Token {
  std::string_view text;
  int64_t line = 0;
};

// Walks the file by tokens and lines. A line ends at LF; CR is whitespace, so
// CR LF files read like LF files.
struct Cursor {
  const char* position;
  const char* end;
  int64_t line = 1;

  bool AtEnd() const { return position == end; }

  // Drops the rest of the current line and its LF.
  void SkipLine() {
    const void* lineFeed = std::memchr(position, '\n', static_cast<size_t>(end - position));
    if (lineFeed == nullptr) {
      position = end;
      return;
    }
    position = static_cast<const char*>(lineFeed) + 1;
    ++line;
  }

  void SkipWhitespace() {
    while (position != end && IsWhitespace(*position)) {
      if (*position == '\n') ++line;
      ++position;
    }
  }

  // The next token, passing over whitespace and line ends; empty at the end.
  Token Next() {
    SkipWhitespace();
    if (position == end) return {std::string_view(), LastLine()};
    const char* start = position;
    while (position != end && !IsWhitespace(*position)) ++position;
    return {std::string_view(start, static_cast<size_t>(position - start)), line};
  }

  // The first token of the current line without moving; empty if the line has none.
  std::string_view FirstTokenOfLine() const {
    const char* p = position;
    while (p != end && *p != '\n' && IsWhitespace(*p)) ++p;
    const char* start = p;
    while (p != end && !IsWhitespace(*p)) ++p;
    return std::string_view(start, static_cast<size_t>(p - start));
  }

  // The number of the file's last line, once the cursor has reached the end.
  int64_t LastLine() const { return line > 1 && end[-1] == '\n' ? line - 1 : line; }

  size_t BytesLeft() const { return static_cast<size_t>(end - position); }
};

// from_chars takes no leading '+', which the format allows.
std::string_view WithoutPlusSign(std::string_view token) {
  if (token.size() > 1 && token[0] == '+' && token[1] != '-' && token[1] != '+') token.remove_prefix(1);
  return token;
}

bool ParseInt64(std::string_view token, int64_t& value, bool& outOfRange) {
  token = WithoutPlusSign(token);
  auto [rest, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  outOfRange = error == std::errc::result_out_of_range;
  return (error == std::errc() || outOfRange) && rest == token.data() + token.size();
}

// A real number in the classic locale. Out of range, it takes the rounded
// value that strtod gives (zero or a subnormal on underflow, infinity on
// overflow), as from_chars leaves the value alone then.
bool ParseReal(std::string_view token, double& value) {
  const std::string_view number = WithoutPlusSign(token);
  const auto [rest, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (rest != number.data() + number.size() || (error != std::errc() && error != std::errc::result_out_of_range))
    return false;
  if (error == std::errc::result_out_of_range) value = std::strtod(std::string(number).c_str(), nullptr);
  return true;
}

class VtkParser {
 public:
  VtkParser(std::string_view text, std::string_view fileName, HexMesh& mesh)
      : cursor_{text.data(), text.data() + text.size()}, fileName_(fileName), mesh_(mesh) {}

  Status Parse() {
    if (!ReadHeader() || !ReadPoints() || !FindCells() || !ReadCells() || !CheckCellsEnd() || !CheckCellTypes()) return {error_};
    return {};
  }

 private:
  bool Fail(int64_t line, const std::string& what) {
    error_ = std::string(fileName_) + ":" + std::to_string(line) + ": " + what;
    return false;
  }

  bool ReadHeader() {
    for (int i = 1; i <= 4; ++i) {
      if (i == 3 && EqualsIgnoringCase(TrimWhitespace(CurrentLine()), "BINARY"))
        return Fail(cursor_.line, "this is a BINARY legacy VTK file; this converter reads ASCII legacy files with a CELLS list (save as legacy ASCII 4.2 or older)");
      cursor_.SkipLine();
    }
    return true;
  }

  std::string_view CurrentLine() const {
    const void* lineFeed = std::memchr(cursor_.position, '\n', cursor_.BytesLeft());
    const char* stop = lineFeed ? static_cast<const char*>(lineFeed) : cursor_.end;
    return std::string_view(cursor_.position, static_cast<size_t>(stop - cursor_.position));
  }

  bool ExpectKeyword(std::string_view keyword) {
    Token token = cursor_.Next();
    if (token.text.empty()) return Fail(token.line, "the file ends where the keyword " + std::string(keyword) + " must stand");
    if (!EqualsIgnoringCase(token.text, keyword))
      return Fail(token.line, "expected the keyword " + std::string(keyword) + ", found " + Quote(token.text));
    return true;
  }

  // A count of records: a non-negative 32-bit integer. minTokensEach > 0 also
  // checks that the rest of the file could hold that many records, so a forged
  // count is refused before it sizes an array.
  bool ReadCount(const std::string& what, int64_t minTokensEach, int32_t& count) {
    Token token = cursor_.Next();
    if (token.text.empty()) return Fail(token.line, "the file ends before the " + what);
    int64_t value = 0;
    bool outOfRange = false;
    if (!ParseInt64(token.text, value, outOfRange))
      return Fail(token.line, "the " + what + " " + Quote(token.text) + " is not an integer");
    if (outOfRange || value > std::numeric_limits<int32_t>::max())
      return Fail(token.line, "the " + what + " " + ShownInMessage(token.text) + " does not fit in 32 bits");
    if (value < 0) return Fail(token.line, "the " + what + " " + ShownInMessage(token.text) + " is negative");
    // Each token takes at least one character and one separator.
    if (minTokensEach > 0 && value > 0 &&
        static_cast<uint64_t>(2 * minTokensEach * value - 1) > cursor_.BytesLeft())
      return Fail(token.line, "the " + what + " " + ShownInMessage(token.text) + " is larger than the rest of the file can hold");
    count = static_cast<int32_t>(value);
    return true;
  }

  // The numbers go to compact arrays first, and the records are made once the
  // count has proven true: a forged count can claim no more memory than the
  // numbers that the file really holds. A compact array is reserved for the
  // count as far as that takes no more than the rest of the file's size, and
  // grows in steps beyond that, so a valid file's is usually sized once.
  // The reservation is only a hint: when even that much address space is not
  // to be had, the values that really exist may still fit as they arrive.
  template <typename Value>
  void ReserveAtMostFileSize(LargeArray<Value>& values, int64_t count) const {
    try {
      values.reserve(static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(cursor_.BytesLeft() / sizeof(Value)))));
    } catch (const std::bad_alloc&) {
    }
  }

  bool ReadPoints() {
    int32_t pointCount = 0;
    if (!ExpectKeyword("POINTS") || !ReadCount("point count", 3, pointCount)) return false;
    const int64_t countLine = cursor_.line;
    Token typeWord = cursor_.Next();
    if (typeWord.text.empty()) return Fail(typeWord.line, "the file ends before the data type of the points");
    try {
      LargeArray<double> coordinates;
      ReserveAtMostFileSize(coordinates, 3 * int64_t{pointCount});
      for (int32_t i = 0; i < pointCount; ++i) {
        for (int axis = 0; axis < 3; ++axis) {
          double value = 0.0;
          if (!ReadCoordinate(i, value)) return false;
          coordinates.push_back(value);
        }
      }
      mesh_.vertices.resize(static_cast<size_t>(pointCount));
      for (size_t i = 0; i < mesh_.vertices.size(); ++i) {
        MeshVertex& vertex = mesh_.vertices[i];
        vertex.x = coordinates[3 * i];
        vertex.y = coordinates[3 * i + 1];
        vertex.z = coordinates[3 * i + 2];
      }
    } catch (const std::bad_alloc&) {
      return Fail(countLine, "not enough memory for " + std::to_string(pointCount) + " points");
    }
    return true;
  }

  bool ReadCoordinate(int32_t pointId, double& value) {
    Token token = cursor_.Next();
    if (token.text.empty())
      return Fail(token.line, "the file ends in the coordinates of point " + std::to_string(pointId));
    if (!ParseReal(token.text, value))
      return Fail(token.line, "coordinate " + Quote(token.text) + " of point " + std::to_string(pointId) + " is not a number");
    if (!std::isfinite(value))
      return Fail(token.line, "coordinate " + Quote(token.text) + " of point " + std::to_string(pointId) + " is not finite");
    return true;
  }

  // The CELLS line stands after the rest of the points' last line and seven
  // more lines (VTK's own writer puts a METADATA block there). Files from gmsh,
  // meshio and older writers have no such block: then the cells start at the
  // first later line that begins with CELLS.
  bool FindCells() {
    Cursor afterPoints = cursor_;
    Cursor positional = cursor_;
    for (int i = 0; i < 8; ++i) positional.SkipLine();
    Cursor probe = positional;
    if (EqualsIgnoringCase(probe.Next().text, "CELLS")) {
      cursor_ = positional;
      return ExpectKeyword("CELLS");
    }
    Cursor scan = afterPoints;
    scan.SkipLine();
    while (!scan.AtEnd() && !EqualsIgnoringCase(scan.FirstTokenOfLine(), "CELLS")) scan.SkipLine();
    if (scan.AtEnd()) {
      afterPoints.SkipLine();
      return Fail(afterPoints.line, "expected a line beginning with the keyword CELLS after the points");
    }
    cursor_ = scan;
    return ExpectKeyword("CELLS");
  }

  bool ReadCells() {
    int32_t listSize = 0;
    if (!ReadCount("cell count", 9, cellCount_)) return false;
    const int64_t countLine = cursor_.line;
    if (!ReadCount("size of the cell list", 0, listSize)) return false;
    Cursor probe = cursor_;
    Token next = probe.Next();
    if (EqualsIgnoringCase(next.text, "OFFSETS") || EqualsIgnoringCase(next.text, "CONNECTIVITY"))
      return Fail(next.line, "this file has the legacy 5.1 cell layout (OFFSETS and CONNECTIVITY arrays); this converter reads ASCII legacy files with a CELLS list (save as legacy ASCII 4.2 or older)");
    try {
      LargeArray<std::array<int32_t, 8>> cells;
      ReserveAtMostFileSize(cells, cellCount_);
      for (int32_t c = 0; c < cellCount_; ++c) {
        std::array<int32_t, 8> ids;
        if (!ReadCell(c, ids)) return false;
        cells.push_back(ids);
      }
      mesh_.elements.resize(cells.size());
      for (size_t c = 0; c < cells.size(); ++c) mesh_.elements[c].vertexIds = cells[c];
    } catch (const std::bad_alloc&) {
      return Fail(countLine, "not enough memory for " + std::to_string(cellCount_) + " hexahedra");
    }
    return true;
  }

  bool ReadCell(int32_t c, std::array<int32_t, 8>& ids) {
    // Built only for a message: this runs once per cell of the mesh.
    const auto cellName = [c] { return "cell " + std::to_string(c); };
    const auto pointCount = static_cast<int64_t>(mesh_.vertices.size());
    Token countToken = cursor_.Next();
    int64_t value = 0;
    bool outOfRange = false;
    if (countToken.text.empty()) return Fail(countToken.line, "the file ends before " + cellName());
    if (!ParseInt64(countToken.text, value, outOfRange))
      return Fail(countToken.line, "the point count " + Quote(countToken.text) + " of " + cellName() + " is not an integer");
    if (value != 8 || outOfRange)
      return Fail(countToken.line, cellName() + " has " + ShownInMessage(countToken.text) + " points; this converter reads 8-node hexahedra only");
    for (int slot = 0; slot < 8; ++slot) {
      Token id = cursor_.Next();
      if (id.text.empty())
        return Fail(id.line, "the file ends in " + cellName() + ": expected 8 point ids, found " + std::to_string(slot));
      if (!ParseInt64(id.text, value, outOfRange))
        return Fail(id.line, "point id " + Quote(id.text) + " of " + cellName() + " is not an integer");
      if (pointCount == 0)
        return Fail(id.line, "point id " + ShownInMessage(id.text) + " of " + cellName() + " names a point, but the file has none");
      if (outOfRange || value < 0 || value >= pointCount)
        return Fail(id.line, "point id " + ShownInMessage(id.text) + " of " + cellName() + " is outside 0.." +
                                 std::to_string(pointCount - 1) + " (the file has " + std::to_string(pointCount) + " points)");
      ids[static_cast<size_t>(slot)] = static_cast<int32_t>(value);
    }
    return true;
  }

  // After the last cell stands the next section (CELL_TYPES, CELL_DATA, ...)
  // or the end of the file. A number there is one more cell, or more ids, than
  // the CELLS line declares: reading on by that count would drop them silently.
  bool CheckCellsEnd() {
    Cursor probe = cursor_;
    const Token next = probe.Next();
    double number = 0.0;
    if (next.text.empty() || !ParseReal(next.text, number)) return true;
    return Fail(next.line, "found " + Quote(next.text) + " after the last cell: the file holds more cells than its CELLS line declares (" +
                               std::to_string(cellCount_) + ")");
  }

  // A voxel (type 11) lists its corners in another order than a hexahedron,
  // so reading it as one would twist the element.
  bool CheckCellTypes() {
    Cursor probe = cursor_;
    if (!EqualsIgnoringCase(probe.Next().text, "CELL_TYPES")) return true;
    cursor_ = probe;
    int32_t typeCount = 0;
    if (!ReadCount("cell type count", 0, typeCount)) return false;
    if (typeCount != cellCount_)
      return Fail(cursor_.line, "the CELL_TYPES count " + std::to_string(typeCount) + " differs from the cell count " +
                                    std::to_string(cellCount_) + " of the CELLS line");
    for (int32_t c = 0; c < typeCount; ++c) {
      Token token = cursor_.Next();
      if (token.text.empty())
        return Fail(token.line, "the file ends in CELL_TYPES: expected " + std::to_string(typeCount) + " types, found " + std::to_string(c));
      int64_t type = 0;
      bool outOfRange = false;
      if (!ParseInt64(token.text, type, outOfRange))
        return Fail(token.line, "the type " + Quote(token.text) + " of cell " + std::to_string(c) + " is not an integer");
      if (type == HexahedronCellType && !outOfRange) continue;
      std::string what = "cell " + std::to_string(c) + " has type " + ShownInMessage(token.text);
      if (type == VoxelCellType) what += " (voxel, whose corners are ordered differently)";
      return Fail(token.line, what + "; this converter reads hexahedra (type 12) only");
    }
    return true;
  }

  Cursor cursor_;
  std::string_view fileName_;
  HexMesh& mesh_;
  int32_t cellCount_ = 0;
  std::string error_;
};

std::string OpenError(const std::string& fileName, const std::string& reason) {
  return "ERROR related to the input VTK file!" + fileName + "!\n" + fileName + ": " + reason;
}

// Only a regular file is read: a device or a FIFO can deliver bytes without
// end. It is opened without blocking, so a FIFO without a writer is refused
// instead of waiting for one.
Status ReadWholeFile(const std::string& fileName, LargeArray<char>& contents) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {OpenError(fileName, std::strerror(errno))};
  struct stat status {};
  const bool statusKnown = ::fstat(fd, &status) == 0;
  const int statusError = errno;
  if (!statusKnown || !S_ISREG(status.st_mode)) {
    ::close(fd);
    if (!statusKnown) return {OpenError(fileName, std::strerror(statusError))};
    return {OpenError(fileName, S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file")};
  }
  size_t filled = 0;
  int errorNumber = 0;
  try {
    // One byte beyond the expected size, so the file is read in one call; the
    // size grows for files whose size the system does not know (/proc).
    contents.resize(static_cast<size_t>(status.st_size) + 1);
    for (;;) {
      if (filled == contents.size()) contents.resize(2 * contents.size());
      const ssize_t got = ::read(fd, contents.data() + filled, contents.size() - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        if (got < 0) errorNumber = errno;
        break;
      }
      filled += static_cast<size_t>(got);
    }
  } catch (const std::bad_alloc&) {
    ::close(fd);
    return {fileName + ": not enough memory to read the file (" + std::to_string(status.st_size) + " bytes)"};
  }
  ::close(fd);
  contents.resize(filled);
  if (errorNumber != 0) return {OpenError(fileName, std::strerror(errorNumber))};
  return {};
}

}  // namespace

Status ParseVTK(std::string_view text, std::string_view fileName, HexMesh& mesh) {
  return VtkParser(text, fileName, mesh).Parse();
}

std::string InputFileName(const std::string& meshStem) { return meshStem + ".vtk"; }

Status ReadInputVTK(HexMesh& mesh, std::string meshStem) {
  const std::string fileName = InputFileName(meshStem);
  Status status;
  {
    LargeArray<char> contents;
    if (Status read = ReadWholeFile(fileName, contents); !read.ok()) return read;
    status = ParseVTK(std::string_view(contents.data(), contents.size()), fileName, mesh);
  }
  if (status.ok()) PrintProgressLine("Reading the input is done!");
  return status;
}
