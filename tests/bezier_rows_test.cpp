#include "spline/bezier_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "spline/slot_rules.h"
#include "test_support.h"

namespace {

BezierRow Row(std::initializer_list<std::pair<int, double>> entries) {
  BezierRow row{};
  for (const auto& [index, value] : entries) row[static_cast<size_t>(index)] = value;
  return row;
}

// The row id of a function on an element; 0 when the function is not in its ien.
int32_t RowIdOf(const HexElement& element, int32_t functionId) {
  for (uint32_t r = 0; r < element.ien.size(); ++r)
    if (element.ien[r] == functionId) return element.bezierRowIds[r];
  return 0;
}

BezierRow RowOf(const BezierRowTable& table, const HexElement& element, int32_t functionId) {
  const int32_t id = RowIdOf(element, functionId);
  if (id < 1 || id > static_cast<int32_t>(table.distinctBezierRows.size())) {
    ADD_FAILURE() << "function " << functionId << " has no row (id " << id << ")";
    return BezierRow{};
  }
  return table.distinctBezierRows[static_cast<size_t>(id - 1)];
}

// Bézier indices of the slots on the element's 3x3x3 grid of points.
constexpr int VertexPoint[8] = {0, 2, 8, 6, 18, 20, 26, 24};
constexpr int EdgePoint[12] = {1, 5, 7, 3, 9, 11, 17, 15, 19, 23, 25, 21};
constexpr int FacePoint[6] = {4, 10, 14, 16, 12, 22};
constexpr int BodyPoint = 13;

TEST(ComputeBezierCoefficients, EmptyMeshPrintsOnlyItsLine) {
  HexMesh mesh;
  BuildIENQuietly(mesh);
  BezierRowTable table;
  testing::internal::CaptureStdout();
  ComputeBezierCoefficients(mesh, table);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), BezierRowsLine);
  EXPECT_TRUE(table.distinctBezierRows.empty());
}

TEST(ComputeBezierCoefficients, SingleHexahedronGivesOneUnitEntryPerSlot) {
  HexMesh mesh;
  AddBlock(mesh, 1, 1, 1);
  BezierRowTable table;
  BuildRowsQuietly(mesh, table);
  const HexElement& element = mesh.elements[0];
  ASSERT_EQ(Ids(element.ien), Range(0, 26));
  EXPECT_EQ(Ids(element.bezierRowIds), Range(1, 27));
  ASSERT_EQ(table.distinctBezierRows.size(), 27u);

  // Functions 0-26: body, faces by slot, vertices by slot, edges by slot.
  std::vector<int> point = {BodyPoint};
  point.insert(point.end(), std::begin(FacePoint), std::end(FacePoint));
  point.insert(point.end(), std::begin(VertexPoint), std::end(VertexPoint));
  point.insert(point.end(), std::begin(EdgePoint), std::end(EdgePoint));
  for (int32_t f = 0; f < 27; ++f)
    EXPECT_EQ(table.distinctBezierRows[static_cast<size_t>(f)], Row({{point[static_cast<size_t>(f)], 1.0}}))
        << "function " << f;
}

TEST(ComputeBezierCoefficients, TwoHexahedraSharingAFace) {
  HexMesh mesh;
  AddBlock(mesh, 1, 1, 2);  // element 0 below, element 1 on top
  BezierRowTable table;
  BuildRowsQuietly(mesh, table);
  EXPECT_EQ(table.distinctBezierRows.size(), 54u);
  EXPECT_EQ(Ids(mesh.elements[0].bezierRowIds), Range(1, 27));
  EXPECT_EQ(Ids(mesh.elements[1].bezierRowIds), Range(28, 54));

  // Element 0 owns ids 0-17 (body 0, faces of slots 0-4, vertices of slots
  // 0-3, edges of slots 0-7), element 1 owns 18-35 (body 18, faces of slots
  // 1-5, vertices of slots 4-7, edges of slots 4-11). The shared face is
  // element 0's face slot 5, its edges are edge slots 8-11 and its vertices
  // vertex slots 4-7: an interior face, smooth boundary edges with two
  // boundary faces and sharp-edge vertices with two sharp edges.
  const std::pair<int32_t, BezierRow> rowsOnElement0[] = {
      {0, Row({{13, 1.0}, {22, 0.5}})},
      {1, Row({{4, 1.0}})},
      {2, Row({{10, 1.0}, {19, 0.5}})},
      {3, Row({{14, 1.0}, {23, 0.5}})},
      {4, Row({{16, 1.0}, {25, 0.5}})},
      {5, Row({{12, 1.0}, {21, 0.5}})},
      {6, Row({{0, 1.0}})},
      {7, Row({{2, 1.0}})},
      {8, Row({{8, 1.0}})},
      {9, Row({{6, 1.0}})},
      {10, Row({{1, 1.0}})},
      {11, Row({{5, 1.0}})},
      {12, Row({{7, 1.0}})},
      {13, Row({{3, 1.0}})},
      {14, Row({{9, 1.0}, {18, 0.5}})},
      {15, Row({{11, 1.0}, {20, 0.5}})},
      {16, Row({{17, 1.0}, {26, 0.5}})},
      {17, Row({{15, 1.0}, {24, 0.5}})},
      {18, Row({{22, 0.5}})},
      {19, Row({{19, 0.5}})},
      {20, Row({{23, 0.5}})},
      {21, Row({{25, 0.5}})},
      {22, Row({{21, 0.5}})},
      {28, Row({{18, 0.5}})},
      {29, Row({{20, 0.5}})},
      {30, Row({{26, 0.5}})},
      {31, Row({{24, 0.5}})},
  };
  ASSERT_EQ(mesh.elements[0].ien.size(), 27u);
  for (const auto& [function, row] : rowsOnElement0)
    EXPECT_EQ(RowOf(table, mesh.elements[0], function), row) << "function " << function;

  // Seen from the top element the shared face is its face slot 0.
  EXPECT_EQ(RowOf(table, mesh.elements[1], 18), Row({{13, 1.0}, {4, 0.5}}));
  EXPECT_EQ(RowOf(table, mesh.elements[1], 0), Row({{4, 0.5}}));
}

TEST(ComputeBezierCoefficients, AllInteriorElementSharesItsPointsWithItsNeighbours) {
  HexMesh mesh;
  AddBlock(mesh, 3, 3, 3);
  BezierRowTable table;
  BuildRowsQuietly(mesh, table);
  const HexElement& centre = mesh.elements[13];  // cell (1, 1, 1); elements are numbered x fastest

  BezierRow own = Row({{BodyPoint, 1.0}});
  for (int b : FacePoint) own[static_cast<size_t>(b)] = 0.5;
  for (int b : EdgePoint) own[static_cast<size_t>(b)] = 0.25;
  for (int b : VertexPoint) own[static_cast<size_t>(b)] = 0.125;

  const std::pair<int, BezierRow> cases[] = {
      {13, own},
      // Cell (1, 1, 0) below: the centre's face slot 0 with its edges and vertices.
      {4, Row({{4, 0.5}, {1, 0.25}, {3, 0.25}, {5, 0.25}, {7, 0.25}, {0, 0.125}, {2, 0.125}, {6, 0.125}, {8, 0.125}})},
      // Cell (1, 0, 0): only the centre's edge slot 0 and its two ends.
      {1, Row({{1, 0.25}, {0, 0.125}, {2, 0.125}})},
      // Cell (0, 0, 0): only the centre's vertex slot 0.
      {0, Row({{0, 0.125}})},
      // Cell (2, 2, 2): only the centre's vertex slot 6.
      {26, Row({{26, 0.125}})},
  };
  ASSERT_EQ(centre.ien.size(), 27u);
  for (const auto& [element, row] : cases)
    EXPECT_EQ(RowOf(table, centre, mesh.elements[static_cast<size_t>(element)].bodyFunctionIds[0]), row)
        << "body of element " << element;
}

TEST(ComputeBezierCoefficients, ReEntrantCornerGivesItsThreeFacesOneThird) {
  // A 2x2x2 block without cell (1, 1, 1): grid vertex (1, 1, 1) is a smooth
  // boundary vertex on three boundary faces.
  HexMesh mesh;
  AddGridCells(mesh, 2, 2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}});
  BezierRowTable table;
  BuildRowsQuietly(mesh, table);
  const int32_t corner = 13;
  const MeshVertex& vertex = mesh.vertices[static_cast<size_t>(corner)];
  ASSERT_EQ(vertex.boundaryMark, BoundaryMark::Boundary);
  ASSERT_EQ(vertex.elementsAround.size(), 7u);

  std::set<int32_t> faceFunctions;
  for (int32_t faceId : vertex.facesAround)
    for (int32_t id : mesh.faces[static_cast<size_t>(faceId)].functionIds) faceFunctions.insert(id);
  ASSERT_EQ(faceFunctions.size(), 3u);

  // Every element at the corner gives each of the three face functions the
  // double nearest one third at the corner's point.
  for (int32_t elementId : vertex.elementsAround) {
    const HexElement& element = mesh.elements[static_cast<size_t>(elementId)];
    const int slot = static_cast<int>(std::find(element.vertexIds.begin(), element.vertexIds.end(), corner) -
                                      element.vertexIds.begin());
    for (int32_t function : faceFunctions)
      EXPECT_EQ(RowOf(table, element, function)[static_cast<size_t>(VertexPoint[slot])], 1.0 / 3.0)
          << "element " << elementId << " function " << function;
  }
  // The cell opposite the gap touches the three faces only at the corner,
  // where they meet its vertex slot 6: three equal rows, one id.
  const HexElement& opposite = mesh.elements[0];
  std::set<int32_t> ids;
  for (int32_t function : faceFunctions) {
    EXPECT_EQ(RowOf(table, opposite, function), Row({{26, 1.0 / 3.0}}));
    ids.insert(RowIdOf(opposite, function));
  }
  EXPECT_EQ(ids.size(), 1u);
}

TEST(ComputeBezierCoefficients, EqualRowsWithinAnElementShareOneId) {
  // An L of three: the corner cell (0, 0) and its neighbours (1, 0) and (0, 1).
  // The re-entrant edge runs from grid vertex (1, 1, 0) to (1, 1, 1), the
  // corner element's edge slot 6 between its vertex slots 2 and 6.
  HexMesh mesh;
  AddGridCells(mesh, 2, 2, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  BezierRowTable table;
  BuildRowsQuietly(mesh, table);
  const HexElement& corner = mesh.elements[0];
  const HexElement& east = mesh.elements[1];
  const HexElement& north = mesh.elements[2];
  auto faceFunction = [&](const HexElement& e, int slot) {
    return mesh.faces[static_cast<size_t>(e.faceIds[slot])].functionIds[0];
  };
  auto edgeFunction = [&](const HexElement& e, int slot) {
    return mesh.edges[static_cast<size_t>(e.edgeIds[slot])].functionIds[0];
  };
  struct Pair {
    const char* what;
    int32_t first, second;
    BezierRow row;
  };
  const Pair pairs[] = {
      // East's face at y = 1 and north's face at x = 1 hold the re-entrant edge.
      {"faces at the re-entrant edge", faceFunction(east, 3), faceFunction(north, 2), Row({{EdgePoint[6], 0.5}})},
      // The sharp edges that leave its lower and its upper end.
      {"sharp edges at the lower end", edgeFunction(east, 2), edgeFunction(north, 1), Row({{VertexPoint[2], 0.5}})},
      {"sharp edges at the upper end", edgeFunction(east, 10), edgeFunction(north, 9), Row({{VertexPoint[6], 0.5}})},
  };
  ASSERT_EQ(corner.ien.size(), 30u);
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.what);
    EXPECT_EQ(RowOf(table, corner, pair.first), pair.row);
    EXPECT_EQ(RowOf(table, corner, pair.second), pair.row);
    EXPECT_EQ(RowIdOf(corner, pair.first), RowIdOf(corner, pair.second));
  }
  const std::vector<int32_t> ids = Ids(corner.bezierRowIds);
  EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()).size(), 27u);
}

TEST(ComputeBezierCoefficients, RepeatedVisitsSetAnEntryRatherThanAddToIt) {
  // Vertex 4 stands in slots 4 and 5, so the walk around it meets the element
  // twice and edge slot 8 (from vertex 4 to itself) at both ends: four visits
  // of the same entry. Six sharp edge ends meet vertex 4.
  HexMesh mesh;
  AddCells(mesh, 6, {{0, 1, 2, 3, 4, 4, 5, 5}});
  BezierRowTable table;
  BuildRowsQuietly(mesh, table);
  const HexElement& element = mesh.elements[0];
  const int32_t loop = mesh.edges[static_cast<size_t>(element.edgeIds[8])].functionIds[0];
  EXPECT_EQ(RowOf(table, element, loop),
            Row({{EdgePoint[8], 1.0}, {VertexPoint[4], 1.0 / 6.0}, {VertexPoint[5], 1.0 / 6.0}}));
}

// Every element's rows against rows built afresh from the slot rules, each
// function's row found by scanning the element's ien, and every distinct row
// stored once: a row the lookup lost would come back under a second id.
void ExpectRowsOfTheSlotRules(const HexMesh& mesh, const BezierRowTable& table) {
  const LargeArray<int32_t> bodyFunctionOf = BodyFunctionOfEachElement(mesh);
  for (size_t e = 0; e < mesh.elements.size(); ++e) {
    const HexElement& element = mesh.elements[e];
    std::vector<BezierRow> rows(element.ien.size(), BezierRow{});
    VisitSlotFunctions(mesh, bodyFunctionOf, element, [&](int32_t bezierIndex, int32_t functionId, double value) {
      for (uint32_t r = 0; r < element.ien.size(); ++r)
        if (element.ien[r] == functionId) rows[r][static_cast<size_t>(bezierIndex)] = value;
    });
    ASSERT_EQ(element.bezierRowIds.size(), rows.size()) << "element " << e;
    for (uint32_t r = 0; r < rows.size(); ++r)
      ASSERT_EQ(table.distinctBezierRows.at(static_cast<size_t>(element.bezierRowIds[r] - 1)), rows[r])
          << "element " << e << ", row " << r;
  }
  const std::set<BezierRow> distinct(table.distinctBezierRows.begin(), table.distinctBezierRows.end());
  EXPECT_EQ(distinct.size(), table.distinctBezierRows.size());
}

TEST(ComputeBezierCoefficients, EveryElementHasTheRowsOfItsSlots) {
  // Blocks repeat their rows from element to element; holes and a reversed
  // numbering break the repeats in different places.
  std::vector<std::array<int, 3>> withHoles;
  for (int z = 0; z < 5; ++z)
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 7; ++x)
        if ((x * 7 + y * 3 + z * 5) % 11 != 0) withHoles.push_back({x, y, z});
  struct Case {
    const char* name;
    std::function<void(HexMesh&)> build;
  };
  const Case cases[] = {
      {"16x12x10 block", [](HexMesh& mesh) { AddBlock(mesh, 16, 12, 10); }},
      {"7x6x5 grid with holes", [&](HexMesh& mesh) { AddGridCells(mesh, 7, 6, 5, withHoles); }},
      {"6x5x4 block, elements in reverse order", [](HexMesh& mesh) {
         HexMesh block;
         AddBlock(block, 6, 5, 4);
         for (size_t e = block.elements.size(); e-- > 0;) mesh.elements.push_back(block.elements[e]);
         mesh.vertices = block.vertices;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HexMesh mesh;
    c.build(mesh);
    BezierRowTable table;
    BuildRowsQuietly(mesh, table);
    ExpectRowsOfTheSlotRules(mesh, table);
  }
}

TEST(ComputeBezierCoefficients, AnIenEntryNoSlotReachesKeepsItsOwnRow) {
  // Every other element's last ien entry names a function that no slot of
  // the element reaches: its row stays zero, and no row of an earlier
  // element may stand in for the ones after it.
  HexMesh mesh;
  AddBlock(mesh, 16, 12, 10);
  BuildIENQuietly(mesh);
  const auto unreached = static_cast<int32_t>(mesh.controlPoints.size() - 1);
  for (size_t e = 0; e < mesh.elements.size(); e += 2) {
    IdList<27>& ien = mesh.elements[e].ien;
    if (!ien.empty() && std::find(ien.begin(), ien.end(), unreached) == ien.end()) ien[ien.size() - 1] = unreached;
  }
  BezierRowTable table;
  testing::internal::CaptureStdout();
  ComputeBezierCoefficients(mesh, table);
  testing::internal::GetCapturedStdout();
  ExpectRowsOfTheSlotRules(mesh, table);
}

TEST(ComputeBezierCoefficients, RecurringRowsKeepTheIdOfTheirFirstAppearance) {
  // In a row of four cells the two inner ones see the same neighbourhood.
  HexMesh mesh;
  AddBlock(mesh, 4, 1, 1);
  BezierRowTable table;
  BuildRowsQuietly(mesh, table);
  EXPECT_EQ(Ids(mesh.elements[2].bezierRowIds), Ids(mesh.elements[1].bezierRowIds));
  EXPECT_EQ(Ids(mesh.elements[0].bezierRowIds), Range(1, 27));
}

TEST(ComputeBezierCoefficients, IdsFollowTheElementOrderWhereverTheElementsLie) {
  // The rows depend on the topology alone; where the elements lie decides
  // only the order in which the stage visits them, never the ids.
  struct Result {
    std::vector<std::vector<int32_t>> rowIds;
    std::vector<BezierRow> rows;
    bool operator==(const Result&) const = default;
  };
  auto build = [](const std::function<void(MeshVertex&)>& place) {
    HexMesh mesh;
    AddBlock(mesh, 3, 2, 2);
    for (MeshVertex& vertex : mesh.vertices) place(vertex);
    BezierRowTable table;
    BuildRowsQuietly(mesh, table);
    Result result{{}, table.distinctBezierRows};
    for (const HexElement& element : mesh.elements) result.rowIds.push_back(Ids(element.bezierRowIds));
    return result;
  };
  const Result reference = build([](MeshVertex&) {});
  EXPECT_EQ(reference.rowIds[0], Range(1, 27));
  EXPECT_EQ(build([](MeshVertex& v) { v.x = -v.x; }), reference) << "mirrored";
  EXPECT_EQ(build([](MeshVertex& v) { std::swap(v.x, v.z); v.y = 7 - v.y; }), reference) << "turned";
  EXPECT_EQ(build([](MeshVertex& v) { v.x = v.y = v.z = 0.0; }), reference) << "all at one point";
  EXPECT_EQ(build([](MeshVertex& v) { v.x *= 1e308; v.y = -v.x; }), reference) << "overflowing extent";
  EXPECT_EQ(build([](MeshVertex& v) { v.x *= 1e-307; }), reference) << "tiny extent";
}

TEST(ComputeBezierCoefficients, RowsThatDifferOnlyInTheirValuesAreDistinct) {
  // On a 3x3x3 block functions reach an element through its vertex slot 0
  // alone with four values: the corner vertex's own function (1.0), the face
  // functions around a smooth boundary vertex with four boundary faces
  // (0.25), the edge functions around a sharp-edge vertex with two sharp
  // edges (0.5) and the bodies around an interior vertex (0.125).
  HexMesh mesh;
  AddBlock(mesh, 3, 3, 3);
  BezierRowTable table;
  BuildRowsQuietly(mesh, table);
  for (double value : {1.0, 0.25, 0.5, 0.125})
    EXPECT_EQ(std::count(table.distinctBezierRows.begin(), table.distinctBezierRows.end(), Row({{0, value}})), 1)
        << "value " << value;
  ExpectRowsOfTheSlotRules(mesh, table);
}

class BezierRowsOnRealMeshes : public testing::TestWithParam<const char*> {};

TEST_P(BezierRowsOnRealMeshes, FormAPartitionOfUnityNumberedByFirstAppearance) {
  HexMesh mesh;
  ASSERT_NO_FATAL_FAILURE(ReadMesh(GetParam(), mesh));
  BezierRowTable table;
  BuildRowsQuietly(mesh, table);

  // Every row is new the first time it appears, so ids only ever grow by one
  // past the largest given so far.
  int32_t largest = 0;
  for (size_t e = 0; e < mesh.elements.size(); ++e) {
    SCOPED_TRACE(testing::Message() << "element " << e);
    const HexElement& element = mesh.elements[e];
    ASSERT_EQ(element.bezierRowIds.size(), element.ien.size());
    std::array<double, 27> sums{};
    for (int32_t id : element.bezierRowIds) {
      ASSERT_GE(id, 1);
      ASSERT_LE(id, largest + 1);
      largest = std::max(largest, id);
      ASSERT_LE(id, static_cast<int32_t>(table.distinctBezierRows.size()));
      const BezierRow& row = table.distinctBezierRows[static_cast<size_t>(id - 1)];
      EXPECT_TRUE(std::any_of(row.begin(), row.end(), [](double v) { return v != 0.0; })) << "row " << id;
      for (size_t b = 0; b < 27; ++b) {
        EXPECT_GE(row[b], 0.0);
        sums[b] += row[b];
      }
    }
    for (size_t b = 0; b < 27; ++b) EXPECT_NEAR(sums[b], 1.0, 1e-12) << "Bezier point " << b;
  }
  EXPECT_EQ(largest, static_cast<int32_t>(table.distinctBezierRows.size()));
  ExpectRowsOfTheSlotRules(mesh, table);
}

// The sphere has thousands of distinct rows: the row lookup grows several times on the way.
INSTANTIATE_TEST_SUITE_P(Meshes, BezierRowsOnRealMeshes, testing::ValuesIn(RealMeshFiles), MeshFileName());

}  // namespace
