/*
 * Checks InitialConnect, which builds the edge and face records of a hexahedral mesh, each
 * element's edge and face id slots, the lists of what lies around each vertex, edge and face, and
 * the boundary marks. Hand-worked small meshes pin down exact counts, ids, lists and marks,
 * including corners repeated within one element and elements that share only an edge or a vertex.
 * Larger, shuffled and random meshes are compared field by field with ReferenceConnect, a plain
 * rewrite of the neighbour search, and checked against ExpectConnectedInvariants, which hold for
 * any input. Where standard output is captured, each connect must print ConnectLines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "mesh/connectivity.h"
#include "mesh/mesh_records.h"
#include "test_support.h"

namespace {

using Cell = std::array<int32_t, 8>;

// Formats ids as {a,b,c} for failure messages; an empty list gives {}.
std::string Show(const std::vector<int32_t>& ids) {
  std::ostringstream text;
  text << "{";
  for (size_t i = 0; i < ids.size(); ++i) text << (i ? "," : "") << ids[i];
  return text.str() + "}";
}

// Any array of ids, such as an element's slots, is copied into a vector and shown the same way.
template <typename Array>
std::string Show(const Array& ids) {
  return Show(std::vector<int32_t>(ids.begin(), ids.end()));
}

// Properties that hold after any connect, whatever the ids turn out to be.
void ExpectConnectedInvariants(const HexMesh& mesh) {
  const auto edgeCount = static_cast<int32_t>(mesh.edges.size());
  const auto faceCount = static_cast<int32_t>(mesh.faces.size());
  for (size_t a = 0; a < mesh.elements.size(); ++a) {
    const HexElement& element = mesh.elements[a];
    for (int k = 0; k < 12; ++k) {
      const int32_t id = element.edgeIds[static_cast<size_t>(k)];
      // ASSERT, so that an id out of range stops the check before it is used as an index below.
      ASSERT_TRUE(id >= 0 && id < edgeCount) << "element " << a << " edge slot " << k;
      const auto& ends = mesh.edges[static_cast<size_t>(id)].vertexIds;
      // HexEdgeTable gives the two corner slots of edge slot k; the record may hold that pair in
      // either order.
      const int32_t p = element.vertexIds[HexEdgeTable[k][0]];
      const int32_t q = element.vertexIds[HexEdgeTable[k][1]];
      EXPECT_TRUE((ends[0] == p && ends[1] == q) || (ends[0] == q && ends[1] == p))
          << "element " << a << " edge slot " << k;
    }
    for (int f = 0; f < 6; ++f) {
      const int32_t id = element.faceIds[static_cast<size_t>(f)];
      ASSERT_TRUE(id >= 0 && id < faceCount) << "element " << a << " face slot " << f;
      // Corners are compared as sorted lists, so the face's starting corner and winding do not
      // matter, but a repeated corner must repeat equally often in both lists.
      auto named = mesh.faces[static_cast<size_t>(id)].vertexIds;
      std::array<int32_t, 4> own{};
      for (int i = 0; i < 4; ++i) own[static_cast<size_t>(i)] = element.vertexIds[HexFaceVertexTable[f][i]];
      std::sort(named.begin(), named.end());
      std::sort(own.begin(), own.end());
      EXPECT_EQ(named, own) << "element " << a << " face slot " << f;
    }
  }
  // is_sorted accepts equal neighbours, so a list may hold an id more than once, as it does when
  // an element repeats a corner.
  auto ascending = [](const auto& list) { return std::is_sorted(list.begin(), list.end()); };
  for (size_t v = 0; v < mesh.vertices.size(); ++v) {
    const MeshVertex& vertex = mesh.vertices[v];
    EXPECT_TRUE(ascending(vertex.elementsAround) && ascending(vertex.facesAround) && ascending(vertex.edgesAround))
        << "vertex " << v;
  }
  for (size_t e = 0; e < mesh.edges.size(); ++e)
    EXPECT_TRUE(ascending(mesh.edges[e].elementsAround) && ascending(mesh.edges[e].facesAround)) << "edge " << e;
  for (size_t f = 0; f < mesh.faces.size(); ++f) {
    const MeshFace& face = mesh.faces[f];
    EXPECT_TRUE(ascending(face.elementsAround)) << "face " << f;
    // A face carries the Boundary mark exactly when its elementsAround list has a single entry.
    EXPECT_EQ(face.boundaryMark == BoundaryMark::Boundary, face.elementsAround.size() == 1) << "face " << f;
  }
}

// ------------------------------------------------------ the small meshes

enum class List { VertexElements, VertexFaces, VertexEdges, EdgeElements, EdgeFaces, FaceElements };

// One adjacency list, chosen by kind and owner id, with its exact expected contents, repeats
// included.
struct ListCheck {
  List list;
  int32_t owner;
  std::vector<int32_t> expected;
};

// The expected edge and face ids in every slot of one element.
struct SlotCheck {
  int32_t element;
  std::array<int32_t, 12> edgeIds;
  std::array<int32_t, 6> faceIds;
};

struct EdgeCheck {
  int32_t edge;
  std::array<int32_t, 2> vertexIds;
};

// The expected corners and edge ids of one face record, in the order stored.
struct FaceCheck {
  int32_t face;
  std::array<int32_t, 4> vertexIds;
  std::array<int32_t, 4> edgeIds;
};

// A hand-worked mesh: vertexCount vertices joined by the cells, the expected record counts, and
// any chosen slots, records and lists to check; empty check lists are simply skipped.
struct SmallMesh {
  const char* name;
  int32_t vertexCount;
  std::vector<Cell> cells;
  size_t edgeCount;
  size_t faceCount;
  std::vector<SlotCheck> slots = {};
  std::vector<EdgeCheck> edges = {};
  std::vector<FaceCheck> faces = {};
  std::vector<ListCheck> lists = {};
  // Every record not listed here carries the Boundary mark.
  std::vector<int32_t> interiorFaces = {};
  std::vector<int32_t> interiorEdges = {};
  std::vector<int32_t> interiorVertices = {};
};

// gtest uses PrintTo to show a parameter, so a failure names the mesh instead of dumping its
// bytes.
void PrintTo(const SmallMesh& mesh, std::ostream* out) { *out << mesh.name; }

// Picks one adjacency list of one record; at() throws for an owner past the end, which fails the
// test instead of reading outside the records.
std::vector<int32_t> ListOf(const HexMesh& mesh, List list, int32_t owner) {
  const auto at = static_cast<size_t>(owner);
  switch (list) {
    case List::VertexElements: return Ids(mesh.vertices.at(at).elementsAround);
    case List::VertexFaces: return Ids(mesh.vertices.at(at).facesAround);
    case List::VertexEdges: return Ids(mesh.vertices.at(at).edgesAround);
    case List::EdgeElements: return Ids(mesh.edges.at(at).elementsAround);
    case List::EdgeFaces: return Ids(mesh.edges.at(at).facesAround);
    case List::FaceElements: return Ids(mesh.faces.at(at).elementsAround);
  }
  // Reached only for a value outside the enum; it keeps every path returning.
  return {};
}

const char* NameOf(List list) {
  switch (list) {
    case List::VertexElements: return "vertex elementsAround";
    case List::VertexFaces: return "vertex facesAround";
    case List::VertexEdges: return "vertex edgesAround";
    case List::EdgeElements: return "edge elementsAround";
    case List::EdgeFaces: return "edge facesAround";
    case List::FaceElements: return "face elementsAround";
  }
  return "";
}

// Ids first to first + 11: the slots of an element whose twelve edges are all new and numbered in
// slot order.
std::array<int32_t, 12> Range12(int32_t first) {
  std::array<int32_t, 12> ids{};
  std::iota(ids.begin(), ids.end(), first);
  return ids;
}

std::array<int32_t, 6> Range6(int32_t first) {
  std::array<int32_t, 6> ids{};
  std::iota(ids.begin(), ids.end(), first);
  return ids;
}

std::vector<int32_t> AllIds(int32_t count) {
  std::vector<int32_t> ids(static_cast<size_t>(count));
  std::iota(ids.begin(), ids.end(), 0);
  return ids;
}

// Worked counts: TwoStacked shares face 5 and its four edges, giving 12 + 8 = 20 edges and 6 + 5 =
// 11 faces; SharingOnlyAnEdge shares one edge (23 edges, 12 faces); FaceSharedByThree has two
// elements that each add 8 edges and 5 faces to the first (28, 16). Elements with repeated corners
// still get twelve edge and six face slots, and UnusedVertex's vertex 4 touches nothing, so its
// lists are empty and it is not marked Boundary.
const SmallMesh SmallMeshes[] = {
    {.name = "OneHexahedron",
     .vertexCount = 8,
     .cells = {{0, 1, 2, 3, 4, 5, 6, 7}},
     .edgeCount = 12,
     .faceCount = 6,
     .slots = {{0, Range12(0), Range6(0)}},
     .edges = {{0, {0, 1}}, {1, {1, 2}}, {2, {2, 3}}, {3, {3, 0}}, {4, {0, 4}}, {5, {1, 5}},
               {6, {2, 6}}, {7, {3, 7}}, {8, {4, 5}}, {9, {5, 6}}, {10, {6, 7}}, {11, {7, 4}}},
     .faces = {{0, {0, 3, 2, 1}, {3, 2, 1, 0}},
               {1, {0, 1, 5, 4}, {0, 5, 8, 4}},
               {2, {1, 2, 6, 5}, {1, 6, 9, 5}},
               {3, {2, 3, 7, 6}, {2, 7, 10, 6}},
               {4, {0, 4, 7, 3}, {4, 11, 7, 3}},
               {5, {4, 5, 6, 7}, {8, 9, 10, 11}}},
     .lists = {{List::VertexElements, 0, {0}},
               {List::VertexFaces, 0, {0, 1, 4}},
               {List::VertexEdges, 0, {0, 3, 4}},
               {List::VertexFaces, 6, {2, 3, 5}},
               {List::EdgeFaces, 0, {0, 1}},
               {List::EdgeElements, 11, {0}},
               {List::FaceElements, 3, {0}}}},

    {.name = "TwoStacked",
     .vertexCount = 12,
     .cells = {{0, 1, 2, 3, 4, 5, 6, 7}, {4, 5, 6, 7, 8, 9, 10, 11}},
     .edgeCount = 20,
     .faceCount = 11,
     .slots = {{0, Range12(0), Range6(0)}, {1, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, {5, 6, 7, 8, 9, 10}}},
     .edges = {{8, {4, 5}}, {12, {4, 8}}, {19, {11, 8}}},
     // Face 5 keeps the creator's order although element 1 lists it as 4, 7, 6, 5.
     .faces = {{5, {4, 5, 6, 7}, {8, 9, 10, 11}}, {6, {4, 5, 9, 8}, {8, 13, 16, 12}}},
     .lists = {{List::VertexElements, 4, {0, 1}},
               {List::VertexFaces, 4, {1, 4, 5, 6, 9}},
               {List::VertexEdges, 4, {4, 8, 11, 12}},
               {List::EdgeElements, 8, {0, 1}},
               {List::EdgeFaces, 8, {1, 5, 6}},
               {List::FaceElements, 5, {0, 1}},
               {List::FaceElements, 6, {1}}},
     .interiorFaces = {5}},

    {.name = "SharingOnlyAnEdge",
     .vertexCount = 14,
     .cells = {{0, 1, 2, 3, 4, 5, 6, 7}, {8, 1, 2, 9, 10, 11, 12, 13}},
     .edgeCount = 23,
     .faceCount = 12,
     .slots = {{1, {12, 1, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}, Range6(6)}},
     .edges = {{1, {1, 2}}, {12, {8, 1}}},
     .lists = {{List::EdgeElements, 1, {0, 1}},
               {List::EdgeFaces, 1, {0, 2, 6, 8}},
               {List::VertexElements, 1, {0, 1}},
               {List::VertexEdges, 1, {0, 1, 5, 12, 16}}}},

    {.name = "SharingOnlyAVertex",
     .vertexCount = 15,
     .cells = {{0, 1, 2, 3, 4, 5, 6, 7}, {6, 8, 9, 10, 11, 12, 13, 14}},
     .edgeCount = 24,
     .faceCount = 12,
     .slots = {{1, Range12(12), Range6(6)}},
     .lists = {{List::VertexElements, 6, {0, 1}},
               {List::VertexEdges, 6, {6, 9, 10, 12, 15, 16}},
               {List::VertexFaces, 6, {2, 3, 5, 6, 7, 10}}}},

    {.name = "FaceSharedByThree",
     .vertexCount = 16,
     .cells = {{0, 1, 2, 3, 4, 5, 6, 7}, {4, 5, 6, 7, 8, 9, 10, 11}, {4, 5, 6, 7, 12, 13, 14, 15}},
     .edgeCount = 28,
     .faceCount = 16,
     .slots = {{2, {8, 9, 10, 11, 20, 21, 22, 23, 24, 25, 26, 27}, {5, 11, 12, 13, 14, 15}}},
     .faces = {{5, {4, 5, 6, 7}, {8, 9, 10, 11}}},
     .lists = {{List::FaceElements, 5, {0, 1, 2}},
               {List::EdgeElements, 8, {0, 1, 2}},
               {List::EdgeFaces, 8, {1, 5, 6, 11}},
               {List::VertexElements, 4, {0, 1, 2}}},
     .interiorFaces = {5}},

    {.name = "RepeatedVertexAlone",
     .vertexCount = 6,
     .cells = {{0, 1, 2, 3, 4, 4, 5, 5}},
     .edgeCount = 12,
     .faceCount = 6,
     .slots = {{0, Range12(0), Range6(0)}},
     // Slots 9 and 11 name the same pair; an element never matches its own slots.
     .edges = {{8, {4, 4}}, {9, {4, 5}}, {10, {5, 5}}, {11, {5, 4}}},
     .faces = {{1, {0, 1, 4, 4}, {0, 5, 8, 4}}, {5, {4, 4, 5, 5}, {8, 9, 10, 11}}},
     .lists = {{List::VertexElements, 4, {0, 0}},
               {List::VertexFaces, 4, {1, 1, 2, 4, 5, 5}},
               {List::VertexEdges, 4, {4, 5, 8, 8, 9, 11}},
               {List::EdgeElements, 9, {0}},
               {List::EdgeElements, 11, {0}},
               {List::EdgeFaces, 8, {1, 5}}}},

    {.name = "RepeatedVertexAfterTheEdgesOwner",
     .vertexCount = 12,
     .cells = {{0, 1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 4, 4, 5, 5}},
     .edgeCount = 22,
     .faceCount = 12,
     .slots = {{1, {12, 13, 14, 15, 16, 17, 18, 19, 20, 8, 21, 8}, Range6(6)}},
     .edges = {{8, {4, 5}}, {20, {4, 4}}, {21, {5, 5}}},
     .faces = {{11, {4, 4, 5, 5}, {20, 8, 21, 8}}},
     .lists = {{List::EdgeElements, 8, {0, 1, 1}},
               {List::EdgeFaces, 8, {1, 5, 8, 10, 11, 11}},
               {List::VertexElements, 4, {0, 1, 1}}}},

    // Two equal edges exist (slots 9 and 11 of element 0): the first in the
    // neighbour's slot order wins, whatever the candidate's orientation.
    {.name = "CopyOfARepeatingElement",
     .vertexCount = 6,
     .cells = {{0, 1, 2, 3, 4, 4, 5, 5}, {0, 1, 2, 3, 4, 4, 5, 5}},
     .edgeCount = 12,
     .faceCount = 6,
     .slots = {{1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9}, Range6(0)}},
     .lists = {{List::EdgeElements, 9, {0, 1, 1}},
               {List::EdgeElements, 11, {0}},
               {List::FaceElements, 5, {0, 1}},
               {List::VertexElements, 5, {0, 0, 1, 1}}},
     .interiorFaces = AllIds(6),
     .interiorEdges = AllIds(12),
     .interiorVertices = AllIds(6)},

    {.name = "NeighbourOfARepeatingElement",
     .vertexCount = 12,
     .cells = {{0, 1, 2, 3, 4, 4, 5, 5}, {5, 4, 6, 7, 8, 9, 10, 11}},
     .edgeCount = 23,
     .faceCount = 12,
     .slots = {{1, {9, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}, Range6(6)}},
     .faces = {{7, {5, 4, 9, 8}, {9, 16, 19, 15}}},
     .lists = {{List::EdgeElements, 9, {0, 1}}, {List::EdgeElements, 11, {0}}, {List::EdgeFaces, 9, {2, 5, 6, 7}}}},

    // Faces 1 to 4 of element 0 all hold 0, 0, 1, 1; element 1's face slot 0
    // takes the first of them in element 0's slot order.
    {.name = "SeveralEqualFaces",
     .vertexCount = 6,
     .cells = {{0, 0, 0, 0, 1, 1, 1, 1}, {0, 1, 1, 0, 2, 3, 4, 5}},
     .edgeCount = 20,
     .faceCount = 11,
     .slots = {{0, Range12(0), Range6(0)}, {1, {4, 8, 4, 0, 12, 13, 14, 15, 16, 17, 18, 19}, {1, 6, 7, 8, 9, 10}}},
     .faces = {{1, {0, 0, 1, 1}, {0, 5, 8, 4}}, {6, {0, 1, 3, 2}, {4, 13, 16, 12}}},
     .lists = {{List::FaceElements, 1, {0, 1}}, {List::FaceElements, 2, {0}}, {List::EdgeElements, 4, {0, 1, 1}}},
     .interiorFaces = {1}},

    {.name = "UnusedVertex",
     .vertexCount = 9,
     .cells = {{0, 1, 2, 3, 5, 6, 7, 8}},
     .edgeCount = 12,
     .faceCount = 6,
     .edges = {{4, {0, 5}}},
     .lists = {{List::VertexElements, 4, {}},
               {List::VertexFaces, 4, {}},
               {List::VertexEdges, 4, {}},
               {List::VertexElements, 5, {0}}},
     .interiorVertices = {4}},
};

class SmallMeshTest : public testing::TestWithParam<SmallMesh> {};

TEST_P(SmallMeshTest, CountsIdsListsAndMarks) {
  const SmallMesh& expected = GetParam();
  HexMesh mesh;
  AddCells(mesh, expected.vertexCount, expected.cells);
  // InitialConnect prints ConnectLines; capturing them keeps the test output quiet and lets the
  // text be checked.
  testing::internal::CaptureStdout();
  InitialConnect(mesh);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), ConnectLines);

  // ASSERT, because the checks below index records by the expected ids.
  ASSERT_EQ(mesh.edges.size(), expected.edgeCount);
  ASSERT_EQ(mesh.faces.size(), expected.faceCount);
  ExpectConnectedInvariants(mesh);

  for (const SlotCheck& slot : expected.slots) {
    const HexElement& element = mesh.elements.at(static_cast<size_t>(slot.element));
    EXPECT_EQ(element.edgeIds, slot.edgeIds) << "element " << slot.element << " edgeIds " << Show(element.edgeIds);
    EXPECT_EQ(element.faceIds, slot.faceIds) << "element " << slot.element << " faceIds " << Show(element.faceIds);
  }
  for (const EdgeCheck& edge : expected.edges)
    EXPECT_EQ(mesh.edges.at(static_cast<size_t>(edge.edge)).vertexIds, edge.vertexIds) << "edge " << edge.edge;
  for (const FaceCheck& face : expected.faces) {
    const MeshFace& actual = mesh.faces.at(static_cast<size_t>(face.face));
    EXPECT_EQ(actual.vertexIds, face.vertexIds) << "face " << face.face << " vertexIds " << Show(actual.vertexIds);
    EXPECT_EQ(actual.edgeIds, face.edgeIds) << "face " << face.face << " edgeIds " << Show(actual.edgeIds);
  }
  for (const ListCheck& check : expected.lists) {
    const std::vector<int32_t> actual = ListOf(mesh, check.list, check.owner);
    EXPECT_EQ(actual, check.expected) << NameOf(check.list) << " of " << check.owner << ": " << Show(actual);
  }

  // A generic lambda serves faces, edges and vertices alike: every id listed as interior must be
  // Interior and every other id Boundary.
  auto expectMarks = [](const auto& records, const std::vector<int32_t>& interior, const char* kind) {
    for (size_t id = 0; id < records.size(); ++id) {
      const bool isInterior = std::find(interior.begin(), interior.end(), static_cast<int32_t>(id)) != interior.end();
      EXPECT_EQ(records[id].boundaryMark, isInterior ? BoundaryMark::Interior : BoundaryMark::Boundary)
          << kind << " " << id;
    }
  };
  expectMarks(mesh.faces, expected.interiorFaces, "face");
  expectMarks(mesh.edges, expected.interiorEdges, "edge");
  expectMarks(mesh.vertices, expected.interiorVertices, "vertex");
}

// Test names come from each mesh's name field, which must therefore be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Connectivity, SmallMeshTest, testing::ValuesIn(SmallMeshes),
                         [](const testing::TestParamInfo<SmallMesh>& info) { return std::string(info.param.name); });

TEST(Connectivity, EmptyMeshPrintsTheLinesAndBuildsNothing) {
  HexMesh mesh;
  // Three vertices but no elements: no records can arise, and the vertices end up Interior with
  // empty lists.
  mesh.vertices.resize(3);
  // Records left from before are dropped, not kept or matched.
  mesh.edges.resize(2);
  mesh.faces.resize(1);
  testing::internal::CaptureStdout();
  InitialConnect(mesh);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), ConnectLines);
  EXPECT_TRUE(mesh.edges.empty());
  EXPECT_TRUE(mesh.faces.empty());
  for (const MeshVertex& vertex : mesh.vertices) {
    EXPECT_EQ(vertex.boundaryMark, BoundaryMark::Interior);
    EXPECT_TRUE(vertex.elementsAround.empty() && vertex.facesAround.empty() && vertex.edgesAround.empty());
  }
}

TEST(Connectivity, StaleRecordsAreDiscardedBeforeBuilding) {
  HexMesh mesh;
  AddCells(mesh, 8, {{0, 1, 2, 3, 4, 5, 6, 7}});
  // A stale edge and face equal to real ones are added first; if they were kept or matched, the
  // count would be 13 edges or the slots would not start at id 0.
  MeshEdge stale;
  stale.vertexIds = {0, 1};
  mesh.edges.push_back(stale);
  MeshFace staleFace;
  staleFace.vertexIds = {0, 3, 2, 1};
  mesh.faces.push_back(staleFace);
  ConnectQuietly(mesh);
  EXPECT_EQ(mesh.edges.size(), 12u);
  EXPECT_EQ(mesh.faces.size(), 6u);
  EXPECT_EQ(mesh.elements[0].edgeIds, Range12(0));
  EXPECT_EQ(Ids(mesh.edges[0].elementsAround), std::vector<int32_t>{0});
}

// ----------------------------------------- agreement with the plain search

// The id of the first record in the neighbours' slots that equals the
// candidate; the candidate becomes a new record when none does.
template <typename Record, size_t SlotCount>
int32_t FindOrAdd(const HexMesh& mesh, const std::vector<int32_t>& neighbours,
                  std::array<int32_t, SlotCount> HexElement::*slots, LargeArray<Record>& records,
                  const Record& candidate, bool (*equals)(const Record&, const Record&)) {
  // Neighbours are searched in the order given and each one's slots in slot order, so among
  // several equal records the first met this way wins.
  for (int32_t n : neighbours)
    for (int32_t id : mesh.elements[static_cast<size_t>(n)].*slots)
      if (equals(candidate, records[static_cast<size_t>(id)])) return id;
  // When nothing matches, the candidate is appended and takes the next id, so ids count up in
  // creation order.
  records.push_back(candidate);
  return static_cast<int32_t>(records.size()) - 1;
}

// The neighbour search written out step by step, with no shortcut: each slot
// looks through the slots of the smaller elements that share a vertex.
void ReferenceConnect(HexMesh& mesh) {
  // Records are cleared but vertex lists are not, so vertices must come in with empty lists;
  // ConnectsLikeTheReference copies them before the mesh under test is connected.
  mesh.edges.clear();
  mesh.faces.clear();
  const auto elementCount = static_cast<int32_t>(mesh.elements.size());
  // Each corner adds its element once, so a vertex repeated within one element lists that element
  // twice; the lists come out ascending because elements are visited in order.
  for (int32_t a = 0; a < elementCount; ++a)
    for (int c = 0; c < 8; ++c)
      mesh.vertices[static_cast<size_t>(mesh.elements[static_cast<size_t>(a)].vertexIds[static_cast<size_t>(c)])]
          .elementsAround.push_back(a);

  for (int32_t a = 0; a < elementCount; ++a) {
    HexElement& element = mesh.elements[static_cast<size_t>(a)];
    // Only elements with a smaller index count as neighbours: they alone have ids in their slots
    // yet, and an element is never matched against itself, so equal slots within one element
    // become separate records.
    std::vector<int32_t> neighbours;
    for (int c = 0; c < 8; ++c) {
      // Neighbours keep the order in which they first appear, corner by corner, and that order
      // decides which of several equal records is taken.
      for (int32_t e : mesh.vertices[static_cast<size_t>(element.vertexIds[static_cast<size_t>(c)])].elementsAround)
        if (e < a && std::find(neighbours.begin(), neighbours.end(), e) == neighbours.end()) neighbours.push_back(e);
    }
    for (int k = 0; k < 12; ++k) {
      MeshEdge candidate;
      candidate.vertexIds = {element.vertexIds[HexEdgeTable[k][0]], element.vertexIds[HexEdgeTable[k][1]]};
      element.edgeIds[static_cast<size_t>(k)] =
          FindOrAdd(mesh, neighbours, &HexElement::edgeIds, mesh.edges, candidate, MeshEdgeEquals);
    }
    // Faces come after all twelve edges, since each face candidate takes its edge ids from the
    // edge slots that were just filled.
    for (int f = 0; f < 6; ++f) {
      MeshFace candidate;
      for (int i = 0; i < 4; ++i) {
        candidate.vertexIds[static_cast<size_t>(i)] = element.vertexIds[HexFaceVertexTable[f][i]];
        candidate.edgeIds[static_cast<size_t>(i)] = element.edgeIds[HexFaceEdgeTable[f][i]];
      }
      element.faceIds[static_cast<size_t>(f)] =
          FindOrAdd(mesh, neighbours, &HexElement::faceIds, mesh.faces, candidate, MeshFaceEquals);
    }
  }

  // The around-lists are filled in a second pass over the final ids, once per slot, so an element
  // holding one edge in two slots appears twice, as in the {0, 1, 1} of edge 8 in
  // RepeatedVertexAfterTheEdgesOwner.
  for (int32_t a = 0; a < elementCount; ++a) {
    for (int32_t id : mesh.elements[static_cast<size_t>(a)].edgeIds)
      mesh.edges[static_cast<size_t>(id)].elementsAround.push_back(a);
    for (int32_t id : mesh.elements[static_cast<size_t>(a)].faceIds)
      mesh.faces[static_cast<size_t>(id)].elementsAround.push_back(a);
  }
  // Faces, and then edges, are visited in id order, so every facesAround and edgesAround list is
  // ascending, with repeats for repeated corners.
  for (int32_t f = 0; f < static_cast<int32_t>(mesh.faces.size()); ++f)
    for (int i = 0; i < 4; ++i) {
      const MeshFace& face = mesh.faces[static_cast<size_t>(f)];
      mesh.vertices[static_cast<size_t>(face.vertexIds[static_cast<size_t>(i)])].facesAround.push_back(f);
      mesh.edges[static_cast<size_t>(face.edgeIds[static_cast<size_t>(i)])].facesAround.push_back(f);
    }
  for (int32_t e = 0; e < static_cast<int32_t>(mesh.edges.size()); ++e)
    for (int i = 0; i < 2; ++i)
      mesh.vertices[static_cast<size_t>(mesh.edges[static_cast<size_t>(e)].vertexIds[static_cast<size_t>(i)])]
          .edgesAround.push_back(e);

  // Only faces with a single element entry are marked Boundary, and only they pass the mark on to
  // their corners and edges; every other mark is left as it was.
  for (MeshFace& face : mesh.faces) {
    if (face.elementsAround.size() != 1) continue;
    face.boundaryMark = BoundaryMark::Boundary;
    for (int32_t v : face.vertexIds) mesh.vertices[static_cast<size_t>(v)].boundaryMark = BoundaryMark::Boundary;
    for (int32_t e : face.edgeIds) mesh.edges[static_cast<size_t>(e)].boundaryMark = BoundaryMark::Boundary;
  }
}

// Compares the counts first, then element slots, edges, faces and vertices, and returns the first
// difference with both values, so a failure names a single record.
testing::AssertionResult SameConnectivity(const HexMesh& actual, const HexMesh& expected) {
  auto differ = [](const char* what, size_t id, const std::string& got, const std::string& want) {
    return testing::AssertionFailure() << what << " " << id << ": got " << got << ", expected " << want;
  };
  if (actual.edges.size() != expected.edges.size())
    return testing::AssertionFailure() << actual.edges.size() << " edges, expected " << expected.edges.size();
  if (actual.faces.size() != expected.faces.size())
    return testing::AssertionFailure() << actual.faces.size() << " faces, expected " << expected.faces.size();
  for (size_t a = 0; a < expected.elements.size(); ++a) {
    const HexElement& got = actual.elements[a];
    const HexElement& want = expected.elements[a];
    if (got.edgeIds != want.edgeIds) return differ("edgeIds of element", a, Show(got.edgeIds), Show(want.edgeIds));
    if (got.faceIds != want.faceIds) return differ("faceIds of element", a, Show(got.faceIds), Show(want.faceIds));
  }
  for (size_t e = 0; e < expected.edges.size(); ++e) {
    const MeshEdge& got = actual.edges[e];
    const MeshEdge& want = expected.edges[e];
    if (got.vertexIds != want.vertexIds) return differ("vertexIds of edge", e, Show(got.vertexIds), Show(want.vertexIds));
    if (!(got.elementsAround == want.elementsAround))
      return differ("elementsAround of edge", e, Show(Ids(got.elementsAround)), Show(Ids(want.elementsAround)));
    if (!(got.facesAround == want.facesAround))
      return differ("facesAround of edge", e, Show(Ids(got.facesAround)), Show(Ids(want.facesAround)));
    if (got.boundaryMark != want.boundaryMark) return testing::AssertionFailure() << "mark of edge " << e;
  }
  for (size_t f = 0; f < expected.faces.size(); ++f) {
    const MeshFace& got = actual.faces[f];
    const MeshFace& want = expected.faces[f];
    if (got.vertexIds != want.vertexIds) return differ("vertexIds of face", f, Show(got.vertexIds), Show(want.vertexIds));
    if (got.edgeIds != want.edgeIds) return differ("edgeIds of face", f, Show(got.edgeIds), Show(want.edgeIds));
    if (!(got.elementsAround == want.elementsAround))
      return differ("elementsAround of face", f, Show(Ids(got.elementsAround)), Show(Ids(want.elementsAround)));
    if (got.boundaryMark != want.boundaryMark) return testing::AssertionFailure() << "mark of face " << f;
  }
  for (size_t v = 0; v < expected.vertices.size(); ++v) {
    const MeshVertex& got = actual.vertices[v];
    const MeshVertex& want = expected.vertices[v];
    if (!(got.elementsAround == want.elementsAround))
      return differ("elementsAround of vertex", v, Show(Ids(got.elementsAround)), Show(Ids(want.elementsAround)));
    if (!(got.facesAround == want.facesAround))
      return differ("facesAround of vertex", v, Show(Ids(got.facesAround)), Show(Ids(want.facesAround)));
    if (!(got.edgesAround == want.edgesAround))
      return differ("edgesAround of vertex", v, Show(Ids(got.edgesAround)), Show(Ids(want.edgesAround)));
    if (got.boundaryMark != want.boundaryMark) return testing::AssertionFailure() << "mark of vertex " << v;
  }
  return testing::AssertionSuccess();
}

// Connects the read mesh both ways and compares everything they build.
testing::AssertionResult ConnectsLikeTheReference(HexMesh& mesh) {
  // The reference gets copies of the vertices and elements taken before mesh is connected, so both
  // start from the same unconnected state; copying afterwards would hand ReferenceConnect filled
  // vertex lists to append to.
  HexMesh reference;
  reference.vertices = mesh.vertices;
  reference.elements = mesh.elements;
  ReferenceConnect(reference);
  ConnectQuietly(mesh);
  return SameConnectivity(mesh, reference);
}

// Prints the vertex count and every cell, so that a failing random round can be rebuilt by hand.
std::string ShowCells(const HexMesh& mesh) {
  std::ostringstream text;
  text << mesh.vertices.size() << " vertices;";
  for (const HexElement& element : mesh.elements) text << " " << Show(element.vertexIds);
  return text.str();
}

class ConnectivityAgreementOnRealMeshes : public testing::TestWithParam<const char*> {};

TEST_P(ConnectivityAgreementOnRealMeshes, ConnectsLikeTheReference) {
  HexMesh mesh;
  // ReadMesh reports through fatal failures; stop here rather than connect a mesh that was not
  // read.
  ASSERT_NO_FATAL_FAILURE(ReadMesh(GetParam(), mesh));
  EXPECT_TRUE(ConnectsLikeTheReference(mesh));
  ExpectConnectedInvariants(mesh);
}

// One instance for each file in RealMeshFiles, named by MeshFileName().
INSTANTIATE_TEST_SUITE_P(Meshes, ConnectivityAgreementOnRealMeshes, testing::ValuesIn(RealMeshFiles), MeshFileName());

TEST(ConnectivityAgreement, StructuredBlock) {
  HexMesh mesh;
  AddBlock(mesh, 6, 5, 4);
  EXPECT_TRUE(ConnectsLikeTheReference(mesh));
  // Unique edges and faces of a 6x5x4 block.
  EXPECT_EQ(mesh.edges.size(), size_t{6 * 6 * 5 + 7 * 5 * 5 + 7 * 6 * 4});
  // Edges: 6·6·5 = 180 along x, 7·5·5 = 175 along y, 7·6·4 = 168 along z, 523 in all; faces: 7·5·4
  // = 140 across x, 6·6·4 = 144 across y, 6·5·5 = 150 across z, 434 in all.
  EXPECT_EQ(mesh.faces.size(), size_t{7 * 5 * 4 + 6 * 6 * 4 + 6 * 5 * 5});
}

// Vertex slot permutation that maps the cube onto itself (rotation or mirror).
Cell ApplyCubeSymmetry(const Cell& cell, std::mt19937& random) {
  // A random order of the three axes together with a random flip of each gives one of 6 × 8 = 48
  // symmetries of the cube.
  std::array<int, 3> axes = {0, 1, 2};
  std::shuffle(axes.begin(), axes.end(), random);
  const unsigned flips = random() % 8;
  Cell result{};
  for (size_t slot = 0; slot < 8; ++slot) {
    std::array<int, 3> moved{};
    // Corner coordinates are 0 or 1: moved takes the corner's coordinates in the shuffled axis
    // order and flips those whose bit is set, so axes {1, 0, 2} with flips 1 move (1, 0, 0) to (1,
    // 1, 0).
    for (size_t d = 0; d < 3; ++d) moved[d] = UnitCubeCorners[slot][axes[d]] ^ static_cast<int>((flips >> d) & 1u);
    // The value at slot goes to the slot whose corner equals moved; a symmetry permutes the
    // corners, so each target is filled exactly once.
    for (size_t target = 0; target < 8; ++target)
      if (UnitCubeCorners[target] == moved) result[target] = cell[slot];
  }
  return result;
}

TEST(ConnectivityAgreement, ShuffledBlock) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    HexMesh block;
    AddBlock(block, 5, 4, 3);
    // Vertex numbers are permuted, each cell is turned by a random symmetry and the cell order is
    // shuffled; none of this changes which elements share what.
    std::vector<int32_t> renumber(block.vertices.size());
    std::iota(renumber.begin(), renumber.end(), 0);
    std::shuffle(renumber.begin(), renumber.end(), random);
    std::vector<Cell> cells;
    for (const HexElement& element : block.elements) {
      Cell cell{};
      for (int c = 0; c < 8; ++c)
        cell[static_cast<size_t>(c)] = renumber[static_cast<size_t>(element.vertexIds[static_cast<size_t>(c)])];
      cells.push_back(ApplyCubeSymmetry(cell, random));
    }
    std::shuffle(cells.begin(), cells.end(), random);

    HexMesh mesh;
    AddCells(mesh, static_cast<int32_t>(block.vertices.size()), cells);
    // ASSERT ends the seed loop at the first seed that disagrees.
    ASSERT_TRUE(ConnectsLikeTheReference(mesh)) << "seed " << seed;
    // Faces of a 5x4x3 block: 6·4·3 + 5·5·3 + 5·4·4 = 72 + 75 + 80 = 227, unchanged by renumbering
    // or turning.
    EXPECT_EQ(mesh.faces.size(), size_t{6 * 4 * 3 + 5 * 5 * 3 + 5 * 4 * 4});
  }
}

// True when any two edge records, or any two face records, are equal by MeshEdgeEquals or
// MeshFaceEquals; every pair is tried.
bool HasTwoEqualRecords(const HexMesh& mesh) {
  for (size_t i = 0; i < mesh.edges.size(); ++i)
    for (size_t j = i + 1; j < mesh.edges.size(); ++j)
      if (MeshEdgeEquals(mesh.edges[i], mesh.edges[j])) return true;
  for (size_t i = 0; i < mesh.faces.size(); ++i)
    for (size_t j = i + 1; j < mesh.faces.size(); ++j)
      if (MeshFaceEquals(mesh.faces[i], mesh.faces[j])) return true;
  return false;
}

// True when some edge lies around two different elements; the list is ascending, so differing
// first and last entries mean at least two distinct elements.
bool SharesARecord(const HexMesh& mesh) {
  for (const MeshEdge& edge : mesh.edges)
    if (edge.elementsAround.size() > 1 && edge.elementsAround[0] != edge.elementsAround[edge.elementsAround.size() - 1])
      return true;
  return false;
}

// Small pools make repeated ids inside an element and shared records between
// elements common. Half of the elements start as a copy of an earlier one,
// turned about the cube and with a few ids redrawn, so faces are shared too.
TEST(ConnectivityAgreement, RandomMeshesWithRepeatedIds) {
  // A fixed seed makes every round reproducible.
  std::mt19937 random(20240611);
  int withEqualRecords = 0;
  int withEqualRecordsShared = 0;
  for (int round = 0; round < 400; ++round) {
    // Pools of 2 to 10 vertex ids and 1 to 8 elements per round.
    const int32_t poolSize = 2 + static_cast<int32_t>(random() % 9);
    const int elementCount = 1 + static_cast<int>(random() % 8);
    auto drawId = [&] { return static_cast<int32_t>(random() % static_cast<unsigned>(poolSize)); };
    std::vector<Cell> cells;
    for (int a = 0; a < elementCount; ++a) {
      Cell cell{};
      // The first element always draws fresh ids, since there is nothing to copy yet; a redraw may
      // hit the same corner more than once.
      if (!cells.empty() && random() % 2 == 0) {
        cell = ApplyCubeSymmetry(cells[random() % cells.size()], random);
        for (unsigned redraws = random() % 4; redraws > 0; --redraws) cell[random() % 8] = drawId();
      } else {
        for (int32_t& id : cell) id = drawId();
      }
      cells.push_back(cell);
    }
    HexMesh mesh;
    AddCells(mesh, poolSize, cells);
    ASSERT_TRUE(ConnectsLikeTheReference(mesh)) << "round " << round << ": " << ShowCells(mesh);
    // A round is counted when two records are equal, and counted again when such a mesh also has
    // an edge shared by two elements, where the choice among equal records matters.
    if (HasTwoEqualRecords(mesh)) {
      ++withEqualRecords;
      if (SharesARecord(mesh)) ++withEqualRecordsShared;
    }
  }
  // The rounds must reach the ambiguous matches they are meant for.
  EXPECT_GT(withEqualRecords, 100);
  EXPECT_GT(withEqualRecordsShared, 100);
}

// A block with some vertices merged: mostly regular neighbourhoods with a few
// collapsed elements in between.
TEST(ConnectivityAgreement, BlocksWithMergedVertices) {
  // A fixed seed makes every round reproducible.
  std::mt19937 random(77);
  for (int round = 0; round < 200; ++round) {
    HexMesh block;
    AddBlock(block, 3, 2, 2);
    const auto vertexCount = static_cast<int32_t>(block.vertices.size());
    std::vector<int32_t> mergeInto(static_cast<size_t>(vertexCount));
    std::iota(mergeInto.begin(), mergeInto.end(), 0);
    // 1 to 4 merges each set a random vertex's entry to a random target, possibly itself; each
    // cell corner is then replaced by its entry in mergeInto.
    for (unsigned merges = 1 + random() % 4; merges > 0; --merges)
      mergeInto[random() % mergeInto.size()] = static_cast<int32_t>(random() % mergeInto.size());
    std::vector<Cell> cells;
    for (const HexElement& element : block.elements) {
      Cell cell{};
      for (int c = 0; c < 8; ++c)
        cell[static_cast<size_t>(c)] = mergeInto[static_cast<size_t>(element.vertexIds[static_cast<size_t>(c)])];
      cells.push_back(cell);
    }
    // Shuffling the cell order changes which element creates each record, and so which ids the
    // records get.
    std::shuffle(cells.begin(), cells.end(), random);
    HexMesh mesh;
    AddCells(mesh, vertexCount, cells);
    ASSERT_TRUE(ConnectsLikeTheReference(mesh)) << "round " << round << ": " << ShowCells(mesh);
  }
}

}  // namespace
