#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/mesh_records.h"
#include "mesh/status.h"
#include "spline/bezier_rows.h"

// What a conversion prints, each line with its line feed, in the order printed.
extern const std::string ReadDoneLine;
extern const std::string ConnectLines;  // the connectivity's three lines
extern const std::string SplineFunctionsLine;
extern const std::string IenLine;
extern const std::string BezierRowsLine;
extern const std::string WritingLine;
extern const std::string ConversionDoneLine;
extern const std::string SplineStageLines;  // SplineFunctionsLine through ConversionDoneLine
extern const std::string ConversionLines;   // a whole run's, ReadDoneLine through ConversionDoneLine

// Corner of each vertex slot on the unit cube, as x, y, z.
inline constexpr std::array<std::array<int, 3>, 8> UnitCubeCorners = {
    {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}};

// Real meshes of the repository, from two cells to a few thousand.
inline constexpr const char* RealMeshFiles[] = {TEST_DATA_DIR "/block_1x1x2.vtk", EXAMPLES_DIR "/block_4x3x2.vtk",
                                                EXAMPLES_DIR "/ellipse_plate_extruded.vtk",
                                                TEST_DATA_DIR "/sphere_subdiv.accepted.vtkwriter.vtk"};

// Names a case of a suite over mesh files by the file's name without ".vtk",
// its other characters that gtest does not allow in a name made '_'.
struct MeshFileName {
  template <typename Path>
  std::string operator()(const testing::TestParamInfo<Path>& info) const {
    return TestNameOfFile(info.param);
  }
  static std::string TestNameOfFile(const std::string& path);
};

// A mesh of the given cells over vertexCount vertices at the origin, read as
// the reader would leave it (no connectivity yet).
void AddCells(HexMesh& mesh, int32_t vertexCount, const std::vector<std::array<int32_t, 8>>& cells);

// The same, connected, with its progress lines kept off the test output.
void ConnectQuietly(HexMesh& mesh);

// A structured block of nx * ny * nz unit hexahedra, vertices numbered
// x fastest, elements likewise; read but not connected.
void AddBlock(HexMesh& mesh, int nx, int ny, int nz);

// Cells of a grid of unit cubes, placed by their lower corner; the grid's
// vertices are numbered x fastest, and those of no listed cell stay unused.
void AddGridCells(HexMesh& mesh, int nx, int ny, int nz, const std::vector<std::array<int, 3>>& corners);

// The mesh connected and taken through the spline stages, each helper one
// stage further, with the progress lines kept off the test output.
void GenerateQuietly(HexMesh& mesh);                           // spline functions
void BuildIENQuietly(HexMesh& mesh);                           // and the IEN arrays
void BuildRowsQuietly(HexMesh& mesh, BezierRowTable& table);  // and the Bezier rows

// An id list as a vector, which gtest compares and prints.
template <typename List>
std::vector<int32_t> Ids(const List& list) {
  return std::vector<int32_t>(list.begin(), list.end());
}

// first, first + 1, ..., last.
std::vector<int32_t> Range(int32_t first, int32_t last);

// The mesh connected, its spline built and written beside vtkFileName, with
// the progress lines kept off the test output.
Status ConvertQuietly(HexMesh& mesh, const std::string& vtkFileName);

// Reads a mesh file that must parse and hold at least one element.
void ReadMesh(const std::string& path, HexMesh& mesh);

// A fresh empty directory under the system's temporary directory.
std::string MakeTemporaryDirectory();

// A fresh directory, removed with all it holds when the test ends.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ScratchDirectory(ScratchDirectory&& other) noexcept;
  ScratchDirectory& operator=(ScratchDirectory&&) = delete;
  ~ScratchDirectory();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The names in the directory, sorted.
std::vector<std::string> DirectoryEntries(const std::string& directory);

// The text with every line feed made CR LF, as the BEXT file ends its lines.
std::string WithCrLf(std::string_view text);

// The text cut at each lineEnd; a last line without one counts too.
std::vector<std::string> SplitLines(const std::string& text, const std::string& lineEnd);

// A BEXT file read back, as written: ids count from 1.
struct BextFile {
  int64_t controlPointCount = 0;
  std::vector<std::vector<int64_t>> ien;     // per element, in file order
  std::vector<std::vector<int64_t>> rowIds;  // per element, in file order
  std::vector<std::vector<double>> rows;     // 27 values each
};

// Reads a BEXT file by its section layout; fails the test where the text
// breaks it, or a line does not end in CR LF, holds other than printable
// ASCII or ends in a blank.
void ParseBext(const std::string& text, BextFile& file);

// Each element's IEN list strictly ascending within the control points and
// its row ids within the rows; with partitionOfUnity, its functions add up
// to one at every Bezier point.
void ExpectConsistentElements(const BextFile& file, bool partitionOfUnity = true);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& contents);
bool FileExists(const std::string& path);

using Point = std::array<double, 3>;
using Cell = std::array<int32_t, 8>;  // point ids in VTK hexahedron order

// A legacy VTK file of the points and hexahedra, gmsh's layout (CELLS right
// after the points), with a CELL_TYPES section.
std::string VtkText(const std::vector<Point>& points, const std::vector<Cell>& cells);

struct ProgramRun {
  int exitStatus = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs the brindlecast executable with the arguments, in workingDirectory
// (the current one when empty), and collects its outputs and exit status.
// shellPrefix, when given, runs before the program in the same shell (for
// example "ulimit -f 1; trap '' XFSZ;").
ProgramRun RunBrindlecast(const std::vector<std::string>& arguments, const std::string& workingDirectory = "",
                          const std::string& shellPrefix = "");
