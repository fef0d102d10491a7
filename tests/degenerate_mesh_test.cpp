// Degenerate but valid meshes through the whole conversion: the reader, the
// connectivity, the spline stages and the written file.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mesh/mesh_records.h"
#include "mesh/vtk_reader.h"
#include "test_support.h"

namespace {

// The unit cube's corners in hexahedron order, moved by (x0, y0, z0).
std::vector<Point> Cube(double x0, double y0, double z0) {
  std::vector<Point> points;
  for (const auto& [x, y, z] : UnitCubeCorners) points.push_back({x0 + x, y0 + y, z0 + z});
  return points;
}

std::vector<Point> Joined(std::vector<Point> a, const std::vector<Point>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct DegenerateCase {
  const char* name;
  std::vector<Point> points;
  std::vector<Cell> cells;
  int64_t controlPointCount;  // one per element, boundary face, corner vertex and sharp edge; -1: open
  // Where vertex ids repeat within an element, its collapsed corners get too
  // little weight; that outcome is still open, so only conversion is checked.
  bool partitionOfUnity;
};

void PrintTo(const DegenerateCase& c, std::ostream* out) { *out << c.name; }

const Cell FirstCube = {0, 1, 2, 3, 4, 5, 6, 7};

std::vector<DegenerateCase> Cases() {
  const std::vector<Point> cube = Cube(0, 0, 0);
  // Above the top face of the first cube: one straight, one leaning.
  std::vector<Point> twoAbove = cube;
  for (double shift : {0.0, 0.5})
    for (Point p : {Point{0, 0, 2}, Point{1, 0, 2}, Point{1, 1, 2}, Point{0, 1, 2}}) {
      p[0] += shift;
      twoAbove.push_back(p);
    }
  // A second cube touching the first at (1, 1, 1) only; its own corner there is dropped.
  std::vector<Point> vertexTouching = cube;
  for (const Point& p : Cube(1, 1, 1))
    if (p != Point{1, 1, 1}) vertexTouching.push_back(p);
  // A second cube on the first one's edge (1, 1, 0)-(1, 1, 1).
  std::vector<Point> edgeTouching = cube;
  for (const Point& p : Cube(1, 1, 0))
    if (p != cube[2] && p != cube[6]) edgeTouching.push_back(p);

  return {
      {"OneElement", cube, {FirstCube}, 27, true},
      {"UnusedVertices", Joined(std::vector<Point>{{7, 7, 7}}, Joined(cube, std::vector<Point>{{9, 9, 9}})),
       {{1, 2, 3, 4, 5, 6, 7, 8}}, 27, true},
      {"TwoElementsSharingOnlyAVertex", vertexTouching, {FirstCube, {6, 8, 9, 10, 11, 12, 13, 14}}, 52, true},
      {"TwoElementsSharingOnlyAnEdge", edgeTouching, {FirstCube, {2, 8, 9, 10, 6, 11, 12, 13}}, 48, true},
      {"FaceSharedByThreeElements", twoAbove, {FirstCube, {4, 5, 6, 7, 8, 9, 10, 11}, {4, 5, 6, 7, 12, 13, 14, 15}}, 54,
       true},
      // The top face collapsed onto the edge 4-5: a wedge written as a hexahedron.
      {"ElementRepeatingVertexIds", cube, {{0, 1, 2, 3, 4, 5, 5, 4}}, -1, false},
      {"ElementOfOneVertex", cube, {{3, 3, 3, 3, 3, 3, 3, 3}}, -1, false},
      {"SameElementTwice", cube, {FirstCube, FirstCube}, 2, true},
  };
}

class DegenerateMesh : public testing::TestWithParam<DegenerateCase> {};

TEST_P(DegenerateMesh, ConvertsAndKeepsPartitionOfUnityWhereItShould) {
  const DegenerateCase& c = GetParam();
  HexMesh mesh;
  const Status read = ParseVTK(VtkText(c.points, c.cells), "degenerate.vtk", mesh);
  ASSERT_TRUE(read.ok()) << read.error;
  const ScratchDirectory directory;
  const std::string vtkFileName = directory.path() + "/degenerate.vtk";
  const Status written = ConvertQuietly(mesh, vtkFileName);
  ASSERT_TRUE(written.ok()) << written.error;
  BextFile bext;
  ASSERT_NO_FATAL_FAILURE(ParseBext(ReadFile(vtkFileName + "_to_BEXT.k"), bext));

  if (c.controlPointCount >= 0) {
    EXPECT_EQ(bext.controlPointCount, c.controlPointCount);
  }
  ASSERT_EQ(bext.ien.size(), c.cells.size());
  ExpectConsistentElements(bext, c.partitionOfUnity);
}

INSTANTIATE_TEST_SUITE_P(Meshes, DegenerateMesh, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<DegenerateCase>& info) { return info.param.name; });

}  // namespace
