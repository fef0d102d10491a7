/*
 * Shared test helpers for the mesh stages. They hold the expected stdout banners and build meshes
 * from cell lists or regular blocks. Wrappers run each stage with its stdout captured and thrown
 * away, each first running the stages before it (connect, functions, IEN, Bezier rows). The rest
 * are file and directory utilities, a BEXT reader that checks its layout with gtest assertions,
 * and a runner that starts the built executable through /bin/sh.
 */
#include "test_support.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>

#include <gtest/gtest.h>

#include "mesh/connectivity.h"
#include "mesh/vtk_reader.h"
#include "spline/build_spline.h"
#include "spline/ien.h"
#include "spline/spline_functions.h"

const std::string ReadDoneLine = "Reading the input is done!\n";
const std::string ConnectLines =
    "Inside of the function ----> InitialConnect\n"
    "Inside of the function ----> BuildInitialEdges\n"
    "Done with the function ----> BuildInitialEdges\n";
const std::string SplineFunctionsLine =
    "---------1. Generation of the Hex to Quadratic-Volumetric-Spline mesh begins--------- \n";
const std::string IenLine = "---------2. Computing the IEN array for the Hex to Quadratic-Volumetric-Spline mesh--------- \n";
const std::string BezierRowsLine =
    "---------3. Computing Bezier coefficients for the Hex to Quadratic-Volumetric-Spline mesh---------\n";
const std::string WritingLine = "****Writing the BEXT file for the Hex to Quadratic-Volumetric-Spline mesh****\n";
const std::string ConversionDoneLine = "Done generating the Hex to Quadratic-Volumetric-Spline mesh! \n";
// These strings join lines defined above them in this file, which is what makes them well defined,
// since namespace-scope objects in one file are initialised in the order they are defined.
const std::string SplineStageLines = SplineFunctionsLine + IenLine + BezierRowsLine + WritingLine + ConversionDoneLine;
const std::string ConversionLines = ReadDoneLine + ConnectLines + SplineStageLines;

// Keeps the file name only, drops a trailing ".vtk" and replaces each non-alphanumeric character
// with '_'; for example "dir/a-b.c.vtk" gives "a_b_c".
std::string MeshFileName::TestNameOfFile(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  if (name.ends_with(".vtk")) name.resize(name.size() - 4);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Resizes the vertex list to vertexCount and adds one element per cell with only vertexIds set;
// ids are not checked against vertexCount.
void AddCells(HexMesh& mesh, int32_t vertexCount, const std::vector<std::array<int32_t, 8>>& cells) {
  mesh.vertices.resize(static_cast<size_t>(vertexCount));
  for (const auto& cell : cells) {
    HexElement element;
    element.vertexIds = cell;
    mesh.elements.push_back(element);
  }
}

void ConnectQuietly(HexMesh& mesh) {
  // The captured text is read and dropped, so the connectivity messages do not reach the test log.
  testing::internal::CaptureStdout();
  InitialConnect(mesh);
  testing::internal::GetCapturedStdout();
}

// Each corner (i, j, k) is a cell's lowest grid point; each slot adds its unit-cube offset, and
// the point's id is x + (nx+1)(y + (ny+1)z). For example, with nx = ny = 1, the point (1, 1, 1) is
// 1 + 2*(1 + 2*1) = 7.
void AddGridCells(HexMesh& mesh, int nx, int ny, int nz, const std::vector<std::array<int, 3>>& corners) {
  std::vector<std::array<int32_t, 8>> cells;
  for (const auto& [i, j, k] : corners) {
    std::array<int32_t, 8>& cell = cells.emplace_back();
    for (size_t slot = 0; slot < 8; ++slot) {
      const auto& [dx, dy, dz] = UnitCubeCorners[slot];
      cell[slot] = static_cast<int32_t>(i + dx + (nx + 1) * (j + dy + (ny + 1) * (k + dz)));
    }
  }
  AddCells(mesh, (nx + 1) * (ny + 1) * (nz + 1), cells);
}

void AddBlock(HexMesh& mesh, int nx, int ny, int nz) {
  // Cells are listed x fastest, then y, then z, which fixes element numbers such as 13 for the
  // centre of a 3x3x3 block.
  std::vector<std::array<int, 3>> corners;
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) corners.push_back({i, j, k});
  AddGridCells(mesh, nx, ny, nz, corners);
  // This walk matches the id formula in AddGridCells, so each vertex gets its integer grid
  // position.
  size_t id = 0;  // vertices are numbered x fastest
  for (int k = 0; k <= nz; ++k)
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) {
        MeshVertex& vertex = mesh.vertices[id++];
        vertex.x = i;
        vertex.y = j;
        vertex.z = k;
      }
}

// Connects the mesh itself first, so a fresh mesh is all it needs.
void GenerateQuietly(HexMesh& mesh) {
  ConnectQuietly(mesh);
  testing::internal::CaptureStdout();
  GenerateSplineFunctions(mesh);
  testing::internal::GetCapturedStdout();
}

void BuildIENQuietly(HexMesh& mesh) {
  GenerateQuietly(mesh);
  testing::internal::CaptureStdout();
  ComputeIENArray(mesh);
  testing::internal::GetCapturedStdout();
}

void BuildRowsQuietly(HexMesh& mesh, BezierRowTable& table) {
  BuildIENQuietly(mesh);
  testing::internal::CaptureStdout();
  ComputeBezierCoefficients(mesh, table);
  testing::internal::GetCapturedStdout();
}

// Both ends are included, and the result is empty when first > last.
std::vector<int32_t> Range(int32_t first, int32_t last) {
  std::vector<int32_t> ids;
  for (int32_t id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

// Connects the mesh first, then returns the Status of the whole build-and-write stage.
Status ConvertQuietly(HexMesh& mesh, const std::string& vtkFileName) {
  ConnectQuietly(mesh);
  testing::internal::CaptureStdout();
  const Status written = BuildSplineAndWriteBEXT(mesh, vtkFileName);
  testing::internal::GetCapturedStdout();
  return written;
}

void ReadMesh(const std::string& path, HexMesh& mesh) {
  testing::internal::CaptureStdout();
  const Status status = ParseVTK(ReadFile(path), path, mesh);
  testing::internal::GetCapturedStdout();
  // An ASSERT here returns only from this helper, so a caller has to check for a fatal failure to
  // stop its own test.
  ASSERT_TRUE(status.ok()) << status.error;
  ASSERT_FALSE(mesh.elements.empty()) << path;
}

std::string MakeTemporaryDirectory() {
  const char* base = std::getenv("TMPDIR");
  // TMPDIR is used only when it is set and non-empty; mkdtemp replaces the six X's in place.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/brindlecast-test-XXXXXX";
  // On failure a non-fatal failure is recorded and the unfilled pattern is still returned.
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot create a temporary directory";
  return pattern;
}

ScratchDirectory::ScratchDirectory() : path_(MakeTemporaryDirectory()) {}

ScratchDirectory::ScratchDirectory(ScratchDirectory&& other) noexcept : path_(std::move(other.path_)) {
  // Clearing the source makes its destructor skip the removal, so the directory is deleted once.
  other.path_.clear();
}

ScratchDirectory::~ScratchDirectory() {
  // The error_code overload keeps the destructor from throwing when the removal fails.
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> DirectoryEntries(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  // Sorted because directory_iterator gives no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

// Puts '\r' before every '\n', including one that already follows '\r'.
std::string WithCrLf(std::string_view text) {
  std::string converted;
  for (char c : text) {
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

// Empty pieces between adjacent separators are kept, and a final piece without a separator is kept
// too, but text that ends in the separator adds no empty last piece; for example "a\r\nb" and
// "a\r\nb\r\n" both give {"a", "b"}.
std::vector<std::string> SplitLines(const std::string& text, const std::string& lineEnd) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find(lineEnd); end != std::string::npos; end = text.find(lineEnd, start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + lineEnd.size();
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

namespace {

std::vector<std::string> FieldsOf(const std::string& line) { return SplitLines(line, ", "); }

// std::stoll throws on a field that is not a number, which fails the calling test.
std::vector<int64_t> IntegersOf(const std::string& line) {
  std::vector<int64_t> values;
  for (const std::string& field : FieldsOf(line)) values.push_back(std::stoll(field));
  return values;
}

}  // namespace

// Reads a BEXT text into file, checking as it goes: the header, four counts (points, elements,
// rows, 0), one line per control point, the table of list sizes, then each element's IEN and
// row-id lists, then the row header and the 27-value rows.
void ParseBext(const std::string& text, BextFile& file) {
  // SplitLines would accept an unterminated last line, so the final CR LF is checked here.
  ASSERT_TRUE(text.ends_with("\r\n")) << "the last line does not end in CR LF";
  const std::vector<std::string> lines = SplitLines(text, "\r\n");
  for (const std::string& line : lines) {
    ASSERT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return c >= 32 && c < 127; })) << line;
    ASSERT_TRUE(!line.empty() && line.back() != ' ') << "'" << line << "'";
  }

  size_t at = 0;
  // After the last line this returns an empty string, so a short file fails an assertion instead
  // of being read out of range.
  auto next = [&]() -> const std::string& {
    static const std::string none;
    return at < lines.size() ? lines[at++] : none;
  };
  ASSERT_EQ(next(), "B E X T 2.1");
  const std::vector<int64_t> counts = IntegersOf(next());
  ASSERT_EQ(counts.size(), 4u);
  ASSERT_EQ(counts[3], 0);
  file.controlPointCount = counts[0];
  for (int64_t p = 0; p < counts[0]; ++p) {
    const std::vector<std::string> fields = FieldsOf(next());
    ASSERT_EQ(fields.size(), 4u);
    // The fourth field of each control point must be a weight of one.
    ASSERT_EQ(fields[3], "1.0000000000000000");
  }
  const int64_t sizeCount = std::stoll(next());
  std::vector<std::pair<int64_t, int64_t>> sizes;  // (count, size)
  for (int64_t s = 0; s < sizeCount; ++s) {
    // Each size entry holds 7 integers: first 1, then the number of elements with that size, then
    // the size written twice, with sizes strictly ascending.
    const std::vector<int64_t> entry = IntegersOf(next());
    ASSERT_EQ(entry.size(), 7u);
    ASSERT_EQ(entry[0], 1);
    ASSERT_EQ(entry[2], entry[3]);
    ASSERT_TRUE(sizes.empty() || entry[2] > sizes.back().second) << "sizes not ascending";
    sizes.emplace_back(entry[1], entry[2]);
  }
  auto readList = [&](int64_t size) {
    std::vector<int64_t> values;
    // Lists hold up to ten values per line, so a list of 27 takes (27 + 9) / 10 = 3 lines.
    for (int64_t line = 0; line < (size + 9) / 10; ++line)
      for (int64_t value : IntegersOf(next())) values.push_back(value);
    return values;
  };
  for (const auto& [count, size] : sizes)
    for (int64_t element = 0; element < count; ++element) {
      file.ien.push_back(readList(size));
      ASSERT_EQ(file.ien.back().size(), static_cast<size_t>(size));
      file.rowIds.push_back(readList(size));
      ASSERT_EQ(file.rowIds.back().size(), static_cast<size_t>(size));
    }
  ASSERT_EQ(static_cast<int64_t>(file.ien.size()), counts[1]);
  ASSERT_EQ(next(), "1, 0");
  ASSERT_EQ(next(), std::to_string(counts[2]) + ", 27");
  for (int64_t r = 0; r < counts[2]; ++r) {
    std::vector<double> row;
    // Each row of 27 coefficients is spread over exactly 6 lines.
    for (int line = 0; line < 6; ++line)
      for (const std::string& field : FieldsOf(next())) row.push_back(std::stod(field));
    ASSERT_EQ(row.size(), 27u);
    file.rows.push_back(row);
  }
  ASSERT_EQ(at, lines.size()) << "lines after the last row";
}

// Checks each element's IEN list for strictly ascending 1-based ids up to the point count and its
// row ids against the rows read. When asked, it also checks that its rows sum to 1 within 1e-12 at
// each of the 27 Bezier points.
void ExpectConsistentElements(const BextFile& file, bool partitionOfUnity) {
  for (size_t element = 0; element < file.ien.size(); ++element) {
    SCOPED_TRACE("element block " + std::to_string(element));
    const std::vector<int64_t>& ien = file.ien[element];
    ASSERT_FALSE(ien.empty());
    // greater_equal finds the first neighbouring pair that is not strictly ascending, so a
    // repeated id fails too.
    EXPECT_TRUE(std::adjacent_find(ien.begin(), ien.end(), std::greater_equal<>()) == ien.end())
        << "IEN not strictly ascending";
    EXPECT_GE(ien.front(), 1);
    EXPECT_LE(ien.back(), file.controlPointCount);
    double sums[27] = {};
    for (int64_t rowId : file.rowIds[element]) {
      ASSERT_GE(rowId, 1);
      ASSERT_LE(rowId, static_cast<int64_t>(file.rows.size()));
      for (size_t b = 0; b < 27; ++b) sums[b] += file.rows[static_cast<size_t>(rowId - 1)][b];
    }
    if (!partitionOfUnity) continue;
    for (int b = 0; b < 27; ++b) EXPECT_NEAR(sums[b], 1.0, 1e-12) << "Bezier point " << b;
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

void WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
}

bool FileExists(const std::string& path) {
  struct stat status {};
  // Any successful stat counts, whatever kind of entry the path names.
  return ::stat(path.c_str(), &status) == 0;
}

namespace {

// Wraps the text in single quotes and turns each quote into '\'' (close, escaped quote, reopen);
// for example it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

}  // namespace

// Writes a legacy ASCII VTK unstructured grid; each cell line is the count 8 and eight ids, hence
// 9 numbers per cell, and type 12 is the VTK hexahedron.
std::string VtkText(const std::vector<Point>& points, const std::vector<Cell>& cells) {
  std::ostringstream text;
  text << "# vtk DataFile Version 4.2\ntest mesh\nASCII\nDATASET UNSTRUCTURED_GRID\n";
  text << "POINTS " << points.size() << " double\n";
  for (const Point& p : points) text << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
  text << "CELLS " << cells.size() << ' ' << 9 * cells.size() << '\n';
  for (const Cell& cell : cells) {
    text << 8;
    for (int32_t id : cell) text << ' ' << id;
    text << '\n';
  }
  text << "CELL_TYPES " << cells.size() << '\n';
  for (size_t c = 0; c < cells.size(); ++c) text << "12\n";
  return text.str();
}

ProgramRun RunBrindlecast(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                          const std::string& shellPrefix) {
  // stdout and stderr go to files in a fresh directory that is removed once both are read.
  const std::string outputDirectory = MakeTemporaryDirectory();
  std::string command;
  if (!workingDirectory.empty()) command += "cd " + ShellQuoted(workingDirectory) + " && ";
  // shellPrefix is placed before exec, so the shell runs it in front of the program.
  command += shellPrefix + " exec " + ShellQuoted(BRINDLECAST_EXECUTABLE);
  for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
  command += " >" + ShellQuoted(outputDirectory + "/out") + " 2>" + ShellQuoted(outputDirectory + "/err") + " </dev/null";
  // The whole command is quoted again and passed to /bin/sh -c, so the cd, redirections and exec
  // run in one shell.
  const int status = std::system(("/bin/sh -c " + ShellQuoted(command)).c_str());
  ProgramRun run;
  // A run that does not exit normally, such as one killed by a signal, reports -1.
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(outputDirectory + "/out");
  run.err = ReadFile(outputDirectory + "/err");
  std::system(("rm -rf " + ShellQuoted(outputDirectory)).c_str());
  return run;
}
