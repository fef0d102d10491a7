#include "spline/bext_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "mesh/progress_line.h"
#include "spline/number_format.h"
#include "spline/remove_on_signal.h"
#include "spline/temporary_file.h"

namespace {

constexpr size_t BlockSize = 1 << 20;

// Room that one integer of the file takes at most: 20 digits of a 64-bit count.
constexpr size_t MaxIntegerSize = 20;

// Ids go through the 32-bit form, which divides faster than the 64-bit one.
template <typename Unsigned>
char* FormatInteger(char* out, Unsigned value) {
  return std::to_chars(out, out + MaxIntegerSize, value).ptr;
}

// Text output in large blocks to a file descriptor. The file format wants CR LF
// after every line on every platform, so line ends are written explicitly.
class BlockWriter {
 public:
  explicit BlockWriter(int fd) : fd_(fd), buffer_(BlockSize) {}

  void Integer(uint64_t value) {
    char* out = Room(MaxIntegerSize);
    Commit(FormatInteger(out, value));
  }
  void Real(double value) {
    char* out = Room(MaxNumberSize);
    Commit(FormatFixed16(out, value));
  }
  // Text of any length.
  void Text(std::string_view text) {
    while (!text.empty()) {
      const size_t piece = std::min(text.size(), BlockSize);
      char* out = Room(piece);
      std::memcpy(out, text.data(), piece);
      Commit(out + piece);
      text.remove_prefix(piece);
    }
  }
  void EndLine() { Text("\r\n"); }

  // Where the next bytes go, with room for at least bytes of them (at most
  // BlockSize); Commit(end) then takes what was written up to end.
  char* Room(size_t bytes) {
    if (used_ + bytes > buffer_.size()) Flush();
    return buffer_.data() + used_;
  }
  void Commit(const char* end) { used_ = static_cast<size_t>(end - buffer_.data()); }

  // Writes what is buffered; false once any write has failed.
  bool Flush() {
    size_t done = 0;
    while (errorNumber_ == 0 && done < used_) {
      const ssize_t written = ::write(fd_, buffer_.data() + done, used_ - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) errorNumber_ = written < 0 ? errno : EIO;
      else done += static_cast<size_t>(written);
    }
    used_ = 0;
    return errorNumber_ == 0;
  }
  int ErrorNumber() const { return errorNumber_; }

 private:
  int fd_;
  std::vector<char> buffer_;
  size_t used_ = 0;
  int errorNumber_ = 0;
};

// Lists are written at most ten values to a line.
constexpr uint32_t ValuesPerLine = 10;
// Room that one line of a list takes at most.
constexpr size_t ListLineRoom = ValuesPerLine * (MaxIntegerSize + 2) + 2;

// Formats values [first, last) joined by ", " as one line; returns its end.
template <typename Transform>
char* FormatListLine(char* text, const int32_t* first, const int32_t* last, Transform transform) {
  text = FormatInteger(text, transform(*first));
  while (++first != last) {
    text[0] = ',';
    text[1] = ' ';
    text = FormatInteger(text + 2, transform(*first));
  }
  text[0] = '\r';
  text[1] = '\n';
  return text + 2;
}

// Values joined by ", ", ValuesPerLine of them on each line but the last; a
// whole line is formatted at once, as the lists make up most of the file.
template <typename Each>
void ForEachListLine(const IdList<27>& values, Each each) {
  const int32_t* first = values.begin();
  while (first != values.end()) {
    const int32_t* lineEnd = first + std::min<ptrdiff_t>(ValuesPerLine, values.end() - first);
    each(first, lineEnd);
    first = lineEnd;
  }
}

template <typename Transform>
void WriteListLines(BlockWriter& out, const IdList<27>& values, Transform transform) {
  ForEachListLine(values, [&](const int32_t* first, const int32_t* last) {
    out.Commit(FormatListLine(out.Room(ListLineRoom), first, last, transform));
  });
}

// In the structured parts of a mesh, neighbouring elements have the same
// Bézier row ids: a list equal to the one written before it is copied as text.
class RowIdListWriter {
 public:
  void Write(BlockWriter& out, const IdList<27>& rowIds) {
    if (previous_ == nullptr || !(*previous_ == rowIds)) {
      text_.resize((rowIds.size() / ValuesPerLine + 1) * ListLineRoom);
      char* end = text_.data();
      ForEachListLine(rowIds, [&](const int32_t* first, const int32_t* last) {
        end = FormatListLine(end, first, last, [](int32_t id) { return static_cast<uint32_t>(id); });
      });
      text_.resize(static_cast<size_t>(end - text_.data()));
      previous_ = &rowIds;
    }
    out.Text(text_);
  }

 private:
  const IdList<27>* previous_ = nullptr;
  std::string text_;
};

void WriteBEXT(BlockWriter& out, const HexMesh& mesh, const IenSizeCounts& ienSizeCounts, const BezierRowTable& rows) {
  const auto& distinctRows = rows.distinctBezierRows;
  out.Text("B E X T 2.1");
  out.EndLine();
  out.Integer(mesh.controlPoints.size());
  out.Text(", ");
  out.Integer(mesh.elements.size());
  out.Text(", ");
  out.Integer(distinctRows.size());
  out.Text(", 0");
  out.EndLine();
  for (const ControlPoint& point : mesh.controlPoints) {
    for (double coordinate : {point.x, point.y, point.z}) {
      out.Real(coordinate);
      out.Text(", ");
    }
    out.Real(1.0);
    out.EndLine();
  }
  out.Integer(ienSizeCounts.size());
  out.EndLine();
  for (const auto& [size, count] : ienSizeCounts) {
    out.Text("1, ");
    out.Integer(count);
    out.Text(", ");
    out.Integer(size);
    out.Text(", ");
    out.Integer(size);
    out.Text(", 2, 2, 2");
    out.EndLine();
  }
  RowIdListWriter rowIdLists;
  for (const auto& [size, count] : ienSizeCounts) {
    for (const HexElement& element : mesh.elements) {
      if (element.ien.size() != size) continue;
      WriteListLines(out, element.ien, [](int32_t id) { return static_cast<uint32_t>(id) + 1; });
      rowIdLists.Write(out, element.bezierRowIds);
    }
  }
  out.Text("1, 0");
  out.EndLine();
  out.Integer(distinctRows.size());
  out.Text(", 27");
  out.EndLine();
  for (const BezierRow& row : distinctRows) {
    for (size_t b = 0; b < row.size(); ++b) {
      if (b % 5 != 0) out.Text(", ");
      out.Real(row[b]);
      if (b % 5 == 4 || b + 1 == row.size()) out.EndLine();
    }
  }
}

// An existing result keeps its permissions, as when it is overwritten in place;
// a new one gets those of any newly created file.
mode_t ResultFileMode(const std::string& outputName) {
  struct stat existing {};
  if (::stat(outputName.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) return existing.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

IenSizeCounts CountIenSizes(const HexMesh& mesh) {
  IenSizeCounts counts;
  for (const HexElement& element : mesh.elements) ++counts[element.ien.size()];
  return counts;
}

Status WriteBEXTFile(const HexMesh& mesh, const std::string& vtkFileName, const IenSizeCounts& ienSizeCounts,
                     const BezierRowTable& rows) {
  PrintProgressLine("****Writing the BEXT file for the Hex to Quadratic-Volumetric-Spline mesh****");
  const std::string outputName = vtkFileName + "_to_BEXT.k";
  TemporaryFile temporary(outputName);
  if (temporary.fd < 0)
    return {"Unable to open the output file for BEXTv2.1.\n" + outputName + ": " + std::strerror(errno)};
  const RemoveOnSignal removeIfInterrupted(temporary.path);

  BlockWriter out(temporary.fd);
  WriteBEXT(out, mesh, ienSizeCounts, rows);
  bool written = out.Flush();
  int errorNumber = out.ErrorNumber();
  if (written && ::fchmod(temporary.fd, ResultFileMode(outputName)) != 0) {
    written = false;
    errorNumber = errno;
  }
  if (!temporary.Close() && written) {
    written = false;
    errorNumber = errno;
  }
  if (!written) return {outputName + ": cannot write the BEXT file: " + std::strerror(errorNumber)};
  if (!temporary.MoveTo(outputName))
    return {"cannot rename the finished result " + temporary.path + " to " + outputName + ": " + std::strerror(errno)};
  return {};
}
