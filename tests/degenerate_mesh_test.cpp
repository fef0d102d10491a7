// Degenerate but valid meshes through the whole conversion: the reader, the
// connectivity, the spline stages and the written file.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "mesh/connectivity.h"
#include "mesh/mesh_records.h"
#include "mesh/vtk_reader.h"
#include "spline/build_spline.h"
#include "test_support.h"

namespace {

using Point = std::array<double, 3>;
using Cell = std::array<int32_t, 8>;

// The unit cube's corners in hexahedron order, lifted by z0.
std::vector<Point> Cube(double x0, double y0, double z0) {
  return {{x0, y0, z0},         {x0 + 1, y0, z0},         {x0 + 1, y0 + 1, z0},     {x0, y0 + 1, z0},
          {x0, y0, z0 + 1},     {x0 + 1, y0, z0 + 1},     {x0 + 1, y0 + 1, z0 + 1}, {x0, y0 + 1, z0 + 1}};
}

std::vector<Point> Joined(std::vector<Point> a, const std::vector<Point>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string VtkText(const std::vector<Point>& points, const std::vector<Cell>& cells) {
  std::ostringstream text;
  text << "# vtk DataFile Version 4.2\ndegenerate\nASCII\nDATASET UNSTRUCTURED_GRID\n";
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

// What a BEXT file holds that these tests look at.
struct BextContents {
  int64_t controlPointCount = 0;
  struct Element {
    std::vector<int64_t> ien;     // 1-based function ids
    std::vector<int64_t> rowIds;  // 1-based row ids
  };
  std::vector<Element> elements;  // in file order
  std::vector<std::array<double, 27>> rows;
};

// Reads the numbers of a BEXT file in order; fails the test on a malformed one.
BextContents ParseBext(const std::string& text) {
  BextContents bext;
  const std::string header = "B E X T 2.1\r\n";
  if (text.compare(0, header.size(), header) != 0) {
    ADD_FAILURE() << "no BEXT header";
    return bext;
  }
  std::string numbers = text.substr(header.size());
  for (char& c : numbers)
    if (c == ',') c = ' ';
  std::istringstream in(numbers);
  auto next = [&]() {
    double value = 0;
    if (!(in >> value)) ADD_FAILURE() << "the BEXT file ends early";
    return value;
  };
  auto nextInteger = [&]() { return static_cast<int64_t>(next()); };

  bext.controlPointCount = nextInteger();
  const int64_t elementCount = nextInteger();
  const int64_t rowCount = nextInteger();
  EXPECT_EQ(nextInteger(), 0);
  for (int64_t i = 0; i < 4 * bext.controlPointCount; ++i) next();
  const int64_t groupCount = nextInteger();
  std::vector<std::array<int64_t, 2>> groups;  // {element count, ien size}
  for (int64_t g = 0; g < groupCount; ++g) {
    std::array<int64_t, 7> line{};
    for (int64_t& value : line) value = nextInteger();
    groups.push_back({line[1], line[2]});
  }
  for (const auto& [count, size] : groups)
    for (int64_t e = 0; e < count; ++e) {
      BextContents::Element element;
      for (int64_t i = 0; i < size; ++i) element.ien.push_back(nextInteger());
      for (int64_t i = 0; i < size; ++i) element.rowIds.push_back(nextInteger());
      bext.elements.push_back(element);
    }
  EXPECT_EQ(nextInteger(), 1);
  EXPECT_EQ(nextInteger(), 0);
  EXPECT_EQ(nextInteger(), rowCount);
  EXPECT_EQ(nextInteger(), 27);
  bext.rows.resize(static_cast<size_t>(rowCount));
  for (auto& row : bext.rows)
    for (double& value : row) value = next();
  std::string rest;
  EXPECT_FALSE(in >> rest) << "unexpected text after the rows: " << rest;
  EXPECT_EQ(static_cast<int64_t>(bext.elements.size()), elementCount);
  return bext;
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
  ConnectQuietly(mesh);

  const ScratchDirectory directory;
  const std::string vtkFileName = directory.path() + "/degenerate.vtk";
  testing::internal::CaptureStdout();
  const Status written = BuildSplineAndWriteBEXT(mesh, vtkFileName);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(written.ok()) << written.error;
  const BextContents bext = ParseBext(ReadFile(vtkFileName + "_to_BEXT.k"));

  if (c.controlPointCount >= 0) {
    EXPECT_EQ(bext.controlPointCount, c.controlPointCount);
  }
  ASSERT_EQ(bext.elements.size(), c.cells.size());
  for (size_t e = 0; e < bext.elements.size(); ++e) {
    const BextContents::Element& element = bext.elements[e];
    ASSERT_FALSE(element.ien.empty()) << "element " << e;
    for (size_t i = 0; i < element.ien.size(); ++i) {
      ASSERT_GE(element.ien[i], 1);
      ASSERT_LE(element.ien[i], bext.controlPointCount);
      if (i > 0) {
        ASSERT_LT(element.ien[i - 1], element.ien[i]) << "element " << e << ": ien not ascending";
      }
      ASSERT_GE(element.rowIds[i], 1);
      ASSERT_LE(element.rowIds[i], static_cast<int64_t>(bext.rows.size()));
    }
    for (size_t b = 0; b < 27; ++b) {
      double sum = 0;
      for (int64_t rowId : element.rowIds) sum += bext.rows[static_cast<size_t>(rowId - 1)][b];
      if (c.partitionOfUnity) {
        EXPECT_NEAR(sum, 1.0, 1e-12) << "element " << e << ", Bezier point " << b;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Meshes, DegenerateMesh, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<DegenerateCase>& info) { return info.param.name; });

}  // namespace
