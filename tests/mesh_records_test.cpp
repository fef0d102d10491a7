/*
 * Tests IdList, the mesh records and the hexahedron tables. IdList keeps up to N ids inline and
 * grows past them; its tests run for N = 2, 4 and 12 at lengths on both sides of N and 2N,
 * checking contents after growth, reserve, copy, move, self-assignment, truncate, clear and
 * equality. The record tests pin the default field values and check that copied or moved records
 * keep lists that are independent of the source. MeshEdgeEquals and MeshFaceEquals are checked on
 * tables of vertex-id rows in both argument orders. The table tests rebuild the cube's edges, face
 * loops and outward orientation from UnitCubeCorners.
 */
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <set>
#include <utility>
#include <vector>

#include "mesh/id_list.h"
#include "mesh/mesh_records.h"
#include "test_support.h"

namespace {

// Distinct values per list, so a copy that reads the wrong buffer shows.
template <int N>
IdList<N> MakeList(uint32_t length, int32_t base) {
  // The list holds base, base + 1, ... in order; MakeList<4>(3, 7) gives 7, 8, 9.
  IdList<N> list;
  for (uint32_t i = 0; i < length; ++i) list.push_back(base + static_cast<int32_t>(i));
  return list;
}

// Gives the same values as MakeList, as a vector to compare with Ids of a list.
std::vector<int32_t> Sequence(uint32_t length, int32_t base) {
  std::vector<int32_t> ids(length);
  std::iota(ids.begin(), ids.end(), base);
  return ids;
}

// ---------------------------------------------------------------- IdList

template <typename List>
class IdListTest : public testing::Test {};

// Wraps the inline size in a type, since a typed test suite is parameterised by types, not by
// integers.
template <int N>
struct Inline {
  static constexpr int value = N;
};

using InlineSizes = testing::Types<Inline<2>, Inline<4>, Inline<12>>;
TYPED_TEST_SUITE(IdListTest, InlineSizes);

// Lengths on both sides of the inline buffer and of the first doublings.
template <int N>
std::vector<uint32_t> LengthsAround() {
  // For N = 4 this gives 0, 1, 3, 4, 5, 8, 9 and 300; the last lies far past any early doubling
  // for each N used.
  return {0u, 1u, N - 1u, N + 0u, N + 1u, 2u * N, 2u * N + 1u, 300u};
}

TYPED_TEST(IdListTest, GrowsPastTheInlineBufferKeepingEveryId) {
  constexpr int N = TypeParam::value;
  for (uint32_t length : LengthsAround<N>()) {
    IdList<N> list = MakeList<N>(length, 7);
    EXPECT_EQ(list.size(), length);
    EXPECT_EQ(list.empty(), length == 0);
    EXPECT_EQ(Ids(list), Sequence(length, 7)) << "length " << length;
    // Indexing is checked apart from Ids; ASSERT stops at the first wrong position.
    for (uint32_t i = 0; i < length; ++i) ASSERT_EQ(list[i], 7 + static_cast<int32_t>(i));
  }
}

TYPED_TEST(IdListTest, ReserveKeepsIdsAndAllowsFurtherGrowth) {
  constexpr int N = TypeParam::value;
  for (uint32_t length : LengthsAround<N>()) {
    IdList<N> list = MakeList<N>(length, 1);
    list.reserve(length + 3);  // exact capacity: the next pushes fill it, then it must grow again
    list.reserve(1);           // never shrinks
    // Five pushes: after reserve(length + 3) three fill the exact capacity and the last two need
    // growth again.
    for (int i = 0; i < 5; ++i) list.push_back(-1 - i);
    std::vector<int32_t> expected = Sequence(length, 1);
    for (int i = 0; i < 5; ++i) expected.push_back(-1 - i);
    EXPECT_EQ(Ids(list), expected) << "length " << length;
  }
}

TYPED_TEST(IdListTest, CopyConstructionGivesIndependentStorage) {
  constexpr int N = TypeParam::value;
  for (uint32_t length : LengthsAround<N>()) {
    const IdList<N> source = MakeList<N>(length, 10);
    IdList<N> copy(source);
    EXPECT_EQ(Ids(copy), Sequence(length, 10)) << "length " << length;

    // Changing the copy, by growth or by overwriting its first id, must leave the source
    // untouched.
    copy.push_back(-5);
    if (length > 0) copy[0] = -6;
    EXPECT_EQ(Ids(source), Sequence(length, 10)) << "length " << length;

    IdList<N> other(source);
    IdList<N> grown(other);
    // 2N pushes take other past its inline size at every length, so grown, copied before, must
    // keep its ids whatever storage other moves to.
    for (int i = 0; i < 2 * N; ++i) other.push_back(i);
    EXPECT_EQ(Ids(grown), Sequence(length, 10)) << "length " << length;
  }
}

TYPED_TEST(IdListTest, CopyAssignmentBetweenInlineAndHeapLists) {
  constexpr int N = TypeParam::value;
  // All 64 pairs of lengths, covering inline into heap, heap into inline, and lists of the same
  // kind.
  for (uint32_t targetLength : LengthsAround<N>()) {
    for (uint32_t sourceLength : LengthsAround<N>()) {
      IdList<N> source = MakeList<N>(sourceLength, 100);
      IdList<N> target = MakeList<N>(targetLength, 500);
      target = source;
      EXPECT_EQ(Ids(target), Sequence(sourceLength, 100)) << targetLength << " <- " << sourceLength;

      // Both keep growing on their own.
      for (int i = 0; i < 2 * N + 1; ++i) target.push_back(-1);
      source.push_back(-2);
      std::vector<int32_t> expectedSource = Sequence(sourceLength, 100);
      expectedSource.push_back(-2);
      EXPECT_EQ(Ids(source), expectedSource) << targetLength << " <- " << sourceLength;
      // For N = 4 and a source of 5 ids the target ends with 5 + 9 = 14.
      EXPECT_EQ(target.size(), sourceLength + 2 * N + 1);
    }
  }
}

TYPED_TEST(IdListTest, MoveConstructionTakesTheIdsAndEmptiesTheSource) {
  constexpr int N = TypeParam::value;
  for (uint32_t length : LengthsAround<N>()) {
    IdList<N> source = MakeList<N>(length, 3);
    IdList<N> moved(std::move(source));
    EXPECT_EQ(Ids(moved), Sequence(length, 3)) << "length " << length;
    // The moved-from list must report empty, whether its ids were inline or on the heap.
    EXPECT_TRUE(source.empty());

    // The emptied source is usable and shares nothing with the new owner.
    for (int i = 0; i < 2 * N + 1; ++i) source.push_back(-i);
    moved.push_back(99);
    EXPECT_EQ(source.size(), 2u * N + 1u);
    // The first push is -0, which is 0.
    EXPECT_EQ(source[0], 0);
    std::vector<int32_t> expected = Sequence(length, 3);
    expected.push_back(99);
    EXPECT_EQ(Ids(moved), expected) << "length " << length;
  }
}

TYPED_TEST(IdListTest, MoveAssignmentBetweenInlineAndHeapLists) {
  constexpr int N = TypeParam::value;
  for (uint32_t targetLength : LengthsAround<N>()) {
    for (uint32_t sourceLength : LengthsAround<N>()) {
      IdList<N> source = MakeList<N>(sourceLength, 100);
      IdList<N> target = MakeList<N>(targetLength, 500);
      target = std::move(source);
      EXPECT_EQ(Ids(target), Sequence(sourceLength, 100)) << targetLength << " <- " << sourceLength;
      EXPECT_TRUE(source.empty());
      for (int i = 0; i < 2 * N + 1; ++i) source.push_back(-1);
      target.push_back(-2);
      // The pushed id lands at index sourceLength, showing the target held exactly the source's
      // ids after the move.
      EXPECT_EQ(target[sourceLength], -2);
      if (sourceLength > 0) {
        EXPECT_EQ(target[0], 100);
      }
    }
  }
}

TYPED_TEST(IdListTest, SelfAssignmentKeepsTheIds) {
  constexpr int N = TypeParam::value;
  for (uint32_t length : LengthsAround<N>()) {
    IdList<N> list = MakeList<N>(length, 40);
    // Assigning through a reference to itself exercises self-copy and then self-move.
    IdList<N>& alias = list;
    list = alias;
    EXPECT_EQ(Ids(list), Sequence(length, 40)) << "copy, length " << length;
    list = std::move(alias);
    EXPECT_EQ(Ids(list), Sequence(length, 40)) << "move, length " << length;
    list.push_back(-1);
    EXPECT_EQ(list.size(), length + 1);
  }
}

TYPED_TEST(IdListTest, TruncateAndClearKeepTheListUsable) {
  constexpr int N = TypeParam::value;
  for (uint32_t length : LengthsAround<N>()) {
    IdList<N> list = MakeList<N>(length, 0);
    // A count at or above the size is a no-op.
    list.truncate(length + 5);
    EXPECT_EQ(Ids(list), Sequence(length, 0)) << "a longer count changes nothing";

    // Half the length, rounded down: a list of 9 keeps 0 to 3.
    const uint32_t kept = length / 2;
    list.truncate(kept);
    EXPECT_EQ(Ids(list), Sequence(kept, 0));
    // Pushing after a cut overwrites the dropped tail, also across the inline size.
    for (int i = 0; i < 2 * N + 1; ++i) list.push_back(-1 - i);
    std::vector<int32_t> expected = Sequence(kept, 0);
    for (int i = 0; i < 2 * N + 1; ++i) expected.push_back(-1 - i);
    EXPECT_EQ(Ids(list), expected) << "length " << length;

    // After clear the list must still accept pushes and report only the new id.
    list.clear();
    EXPECT_TRUE(list.empty());
    list.push_back(8);
    EXPECT_EQ(Ids(list), std::vector<int32_t>{8});
  }
}

TYPED_TEST(IdListTest, EqualityComparesIdsNotStorage) {
  constexpr int N = TypeParam::value;
  // Filled with 3N ids, then cut to the single id 0, so it compares to an inline list holding 0.
  IdList<N> onHeap = MakeList<N>(3 * N, 0);
  onHeap.truncate(1);
  IdList<N> inlineList = MakeList<N>(1, 0);
  EXPECT_TRUE(onHeap == inlineList);
  inlineList.push_back(1);
  EXPECT_FALSE(onHeap == inlineList);  // prefix only
  onHeap.push_back(2);
  // Both now hold two ids of the same length, 0 then 2 against 0 then 1, so only the values
  // differ.
  EXPECT_FALSE(onHeap == inlineList);
  EXPECT_TRUE(IdList<N>() == IdList<N>());
}

// ------------------------------------------------------- records and mesh

TEST(MeshRecords, DefaultVertex) {
  const MeshVertex vertex;
  EXPECT_EQ(vertex.x, 0.0);
  EXPECT_EQ(vertex.y, 0.0);
  EXPECT_EQ(vertex.z, 0.0);
  EXPECT_EQ(vertex.boundaryMark, BoundaryMark::Interior);
  EXPECT_TRUE(vertex.functionIds.empty());
  EXPECT_TRUE(vertex.edgesAround.empty());
  EXPECT_TRUE(vertex.facesAround.empty());
  EXPECT_TRUE(vertex.elementsAround.empty());
}

TEST(MeshRecords, DefaultElement) {
  const HexElement element;
  // An element's vertex slots start at 0 while its edge and face slots start at -1.
  EXPECT_EQ(element.vertexIds, (std::array<int32_t, 8>{0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(element.edgeIds, (std::array<int32_t, 12>{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(element.faceIds, (std::array<int32_t, 6>{-1, -1, -1, -1, -1, -1}));
  EXPECT_TRUE(element.ien.empty());
  EXPECT_TRUE(element.bezierRowIds.empty());
  EXPECT_TRUE(element.bodyFunctionIds.empty());
}

TEST(MeshRecords, DefaultEdge) {
  const MeshEdge edge;
  EXPECT_EQ(edge.vertexIds, (std::array<int32_t, 2>{-1, -1}));
  EXPECT_EQ(edge.boundaryMark, BoundaryMark::Interior);
  EXPECT_TRUE(edge.facesAround.empty());
  EXPECT_TRUE(edge.elementsAround.empty());
  EXPECT_TRUE(edge.functionIds.empty());
}

TEST(MeshRecords, DefaultFace) {
  const MeshFace face;
  // Unlike an element's edge and face slots, a face's vertex and edge ids start at 0, not -1.
  EXPECT_EQ(face.vertexIds, (std::array<int32_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(face.edgeIds, (std::array<int32_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(face.boundaryMark, BoundaryMark::Interior);
  EXPECT_TRUE(face.elementsAround.empty());
  EXPECT_TRUE(face.functionIds.empty());
}

TEST(MeshRecords, NewMeshIsEmptyAndResizingGivesDefaultRecords) {
  HexMesh mesh;
  EXPECT_TRUE(mesh.controlPoints.empty());
  EXPECT_TRUE(mesh.vertices.empty());
  EXPECT_TRUE(mesh.elements.empty());
  EXPECT_TRUE(mesh.edges.empty());
  EXPECT_TRUE(mesh.faces.empty());

  mesh.vertices.resize(3);
  mesh.elements.resize(2);
  ASSERT_EQ(mesh.vertices.size(), 3u);
  for (const MeshVertex& vertex : mesh.vertices) {
    EXPECT_EQ(vertex.x, 0.0);
    EXPECT_EQ(vertex.boundaryMark, BoundaryMark::Interior);
    EXPECT_TRUE(vertex.elementsAround.empty());
  }
  // The last edge slot of a resized element equals NoId, the -1 seen in the default element.
  for (const HexElement& element : mesh.elements) EXPECT_EQ(element.edgeIds[11], NoId);
}

TEST(MeshRecords, CopiedVertexListsAreIndependent) {
  // Short lists live inside the record, long ones on the heap; both must be copied.
  for (uint32_t length : {2u, 40u}) {
    MeshVertex source;
    source.x = 1.5;
    source.boundaryMark = BoundaryMark::Boundary;
    for (uint32_t i = 0; i < length; ++i) {
      source.elementsAround.push_back(static_cast<int32_t>(i));
      source.facesAround.push_back(static_cast<int32_t>(i + 1000));
      source.edgesAround.push_back(static_cast<int32_t>(i + 2000));
    }
    source.functionIds.push_back(77);

    MeshVertex copy = source;
    EXPECT_EQ(copy.x, 1.5);
    EXPECT_EQ(copy.boundaryMark, BoundaryMark::Boundary);
    EXPECT_EQ(Ids(copy.functionIds), std::vector<int32_t>{77});
    EXPECT_EQ(Ids(copy.facesAround), Sequence(length, 1000));

    // Growing, overwriting and clearing the copy's lists must leave the source's lists as they
    // were.
    copy.elementsAround.push_back(-9);
    copy.elementsAround[0] = -8;
    copy.edgesAround.clear();
    EXPECT_EQ(Ids(source.elementsAround), Sequence(length, 0)) << "length " << length;
    EXPECT_EQ(Ids(source.edgesAround), Sequence(length, 2000)) << "length " << length;

    MeshVertex assigned;
    // The target starts with its own element list, which the assignment must replace, not append
    // to.
    assigned.elementsAround.push_back(5);
    assigned = source;
    // A later push to the source must not reach the assigned record.
    source.facesAround.push_back(-1);
    EXPECT_EQ(Ids(assigned.facesAround), Sequence(length, 1000));
    EXPECT_EQ(Ids(assigned.elementsAround), Sequence(length, 0));
  }
}

TEST(MeshRecords, MovedRecordTakesTheListsAndLeavesThemEmpty) {
  // Lengths 1 and 40 put the element list on each side of its inline size.
  for (uint32_t length : {1u, 40u}) {
    MeshEdge source;
    source.vertexIds = {4, 9};
    for (uint32_t i = 0; i < length; ++i) source.elementsAround.push_back(static_cast<int32_t>(i));
    source.facesAround.push_back(3);
    MeshEdge moved = std::move(source);
    EXPECT_EQ(moved.vertexIds, (std::array<int32_t, 2>{4, 9}));
    EXPECT_EQ(Ids(moved.elementsAround), Sequence(length, 0));
    EXPECT_EQ(Ids(moved.facesAround), std::vector<int32_t>{3});
    // Both lists of the moved-from edge must be empty.
    EXPECT_TRUE(source.elementsAround.empty());
    EXPECT_TRUE(source.facesAround.empty());
  }
}

TEST(MeshRecords, RecordListsSurviveArrayGrowth) {
  // Appending moves the records to new storage while their ids stay in use.
  std::vector<MeshVertex> vertices;
  std::vector<MeshFace> faces;
  // 500 appends reallocate the vector several times; v % 30 and v % 5 give list lengths 0 to 29
  // and 0 to 4, so lists sit inline and on the heap.
  for (int32_t v = 0; v < 500; ++v) {
    MeshVertex vertex;
    vertex.z = v;
    for (int32_t i = 0; i < v % 30; ++i) vertex.facesAround.push_back(v + i);
    // Vertices are copied in and faces moved in, so both paths are checked.
    vertices.push_back(vertex);
    MeshFace face;
    face.vertexIds = {v, v + 1, v + 2, v + 3};
    for (int32_t i = 0; i < v % 5; ++i) face.elementsAround.push_back(v * 10 + i);
    faces.push_back(std::move(face));
  }
  for (int32_t v = 0; v < 500; ++v) {
    const MeshVertex& vertex = vertices[static_cast<size_t>(v)];
    ASSERT_EQ(vertex.z, v);
    ASSERT_EQ(Ids(vertex.facesAround), Sequence(static_cast<uint32_t>(v % 30), v)) << "vertex " << v;
    ASSERT_EQ(Ids(faces[static_cast<size_t>(v)].elementsAround), Sequence(static_cast<uint32_t>(v % 5), v * 10))
        << "face " << v;
  }
}

// ------------------------------------------------------ equality tests

MeshEdge EdgeOf(int32_t a, int32_t b) {
  MeshEdge edge;
  edge.vertexIds = {a, b};
  return edge;
}

MeshFace FaceOf(std::array<int32_t, 4> ids) {
  MeshFace face;
  face.vertexIds = ids;
  return face;
}

// Two records' vertex ids and whether the records count as equal.
template <size_t N>
struct EqualityRow {
  std::array<int32_t, N> a;
  std::array<int32_t, N> b;
  bool equal;
};
using EdgeRow = EqualityRow<2>;
using FaceRow = EqualityRow<4>;

TEST(MeshEdgeEquals, Rows) {
  // An edge equals another with the same two ids in either order, repeats counted: 5-6 against 6-6
  // differs, and -1,-1 matches itself.
  const EdgeRow rows[] = {
      {{3, 7}, {7, 3}, true},   {{3, 7}, {3, 7}, true},   {{3, 7}, {3, 8}, false},
      {{5, 5}, {5, 5}, true},   {{5, 5}, {5, 6}, false},  {{5, 6}, {5, 5}, false},
      {{5, 6}, {6, 6}, false},  {{-1, -1}, {-1, -1}, true}, {{0, -1}, {-1, 0}, true},
      {{3, 7}, {7, 8}, false},  {{3, 7}, {8, 3}, false},
  };
  for (const EdgeRow& row : rows) {
    const MeshEdge a = EdgeOf(row.a[0], row.a[1]);
    const MeshEdge b = EdgeOf(row.b[0], row.b[1]);
    EXPECT_EQ(MeshEdgeEquals(a, b), row.equal) << row.a[0] << "," << row.a[1] << " vs " << row.b[0] << "," << row.b[1];
    // Each row is also checked with the arguments swapped, so a one-sided check fails.
    EXPECT_EQ(MeshEdgeEquals(b, a), row.equal) << "swapped arguments";
  }
  EXPECT_TRUE(MeshEdgeEquals(MeshEdge(), MeshEdge()));
}

// Boundary mark, neighbour lists and function ids differ, yet the edges are equal.
TEST(MeshEdgeEquals, LooksOnlyAtVertexIds) {
  MeshEdge a = EdgeOf(2, 9);
  MeshEdge b = EdgeOf(9, 2);
  b.boundaryMark = BoundaryMark::SharpEdge;
  b.elementsAround.push_back(4);
  b.facesAround.push_back(1);
  b.functionIds.push_back(0);
  EXPECT_TRUE(MeshEdgeEquals(a, b));
}

TEST(MeshFaceEquals, RowsAndVertexOrderKept) {
  // Faces are equal when their four ids form the same multiset in any order: 1,1,2,3 against
  // 1,2,3,3 has the same set but different counts, so it is unequal.
  const FaceRow rows[] = {
      {{4, 7, 6, 5}, {4, 5, 6, 7}, true},
      {{0, 1, 2, 3}, {0, 1, 2, 4}, false},
      {{1, 1, 2, 3}, {3, 1, 2, 1}, true},
      {{1, 1, 2, 3}, {1, 2, 3, 3}, false},  // same set, different counts
      {{1, 1, 2, 2}, {2, 1, 2, 1}, true},
      {{1, 1, 2, 2}, {1, 1, 1, 2}, false},
      {{6, 6, 6, 6}, {6, 6, 6, 6}, true},
      {{0, 0, 0, 0}, {0, 0, 0, 0}, true},
      {{3, 2, 1, 0}, {0, 1, 2, 3}, true},
      {{2, 0, 3, 1}, {1, 3, 0, 2}, true},
      {{-1, 0, 1, 2}, {2, 1, 0, -1}, true},
      {{0, 1, 2, 3}, {4, 5, 6, 7}, false},
      {{0, 1, 2, 3}, {0, 1, 2, 2}, false},
  };
  for (const FaceRow& row : rows) {
    const MeshFace a = FaceOf(row.a);
    const MeshFace b = FaceOf(row.b);
    EXPECT_EQ(MeshFaceEquals(a, b), row.equal)
        << testing::PrintToString(row.a) << " vs " << testing::PrintToString(row.b);
    EXPECT_EQ(MeshFaceEquals(b, a), row.equal) << "swapped arguments";
    EXPECT_EQ(a.vertexIds, row.a) << "the test must not reorder a face's vertices";
    EXPECT_EQ(b.vertexIds, row.b);
  }
  EXPECT_TRUE(MeshFaceEquals(MeshFace(), MeshFace()));
}

TEST(MeshFaceEquals, LooksOnlyAtVertexIds) {
  MeshFace a = FaceOf({4, 5, 6, 7});
  a.edgeIds = {8, 9, 10, 11};
  MeshFace b = FaceOf({4, 7, 6, 5});
  b.edgeIds = {11, 10, 9, 8};
  b.boundaryMark = BoundaryMark::Boundary;
  b.elementsAround.push_back(0);
  b.elementsAround.push_back(1);
  b.functionIds.push_back(12);
  EXPECT_TRUE(MeshFaceEquals(a, b));
  // The comparison must leave b's edge ids in their given order.
  EXPECT_EQ(b.edgeIds, (std::array<int32_t, 4>{11, 10, 9, 8}));
}

// ------------------------------------------------------------- tables

TEST(HexTables, EdgesAreTheTwelveCubeEdges) {
  // Each row must join two corners differing in one coordinate; twelve distinct pairs of that kind
  // are exactly the cube's edges.
  std::set<std::pair<int, int>> seen;
  for (const auto& row : HexEdgeTable) {
    const auto p = UnitCubeCorners[row[0]];
    const auto q = UnitCubeCorners[row[1]];
    const int differing = (p[0] != q[0]) + (p[1] != q[1]) + (p[2] != q[2]);
    EXPECT_EQ(differing, 1) << row[0] << "-" << row[1];
    seen.insert({std::min(row[0], row[1]), std::max(row[0], row[1])});
  }
  EXPECT_EQ(seen.size(), 12u);
}

TEST(HexTables, FaceEdgesJoinConsecutiveFaceVerticesAndFacesPointOutward) {
  std::vector<int> edgeUse(12, 0);
  for (int f = 0; f < 6; ++f) {
    // Consecutive face vertices, wrapping from position 3 to 0, must be the ends of the edge named
    // at the same position.
    for (int i = 0; i < 4; ++i) {
      const int from = HexFaceVertexTable[f][i];
      const int to = HexFaceVertexTable[f][(i + 1) % 4];
      const auto& edge = HexEdgeTable[HexFaceEdgeTable[f][i]];
      EXPECT_TRUE((edge[0] == from && edge[1] == to) || (edge[0] == to && edge[1] == from))
          << "face slot " << f << " position " << i;
      ++edgeUse[static_cast<size_t>(HexFaceEdgeTable[f][i])];
    }
    // Counter-clockwise from outside: the normal of the first corner points away from the centre.
    const auto p0 = UnitCubeCorners[HexFaceVertexTable[f][0]];
    const auto p1 = UnitCubeCorners[HexFaceVertexTable[f][1]];
    const auto p3 = UnitCubeCorners[HexFaceVertexTable[f][3]];
    const int u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const int v[3] = {p3[0] - p0[0], p3[1] - p0[1], p3[2] - p0[2]};
    // Cross product of the edges from the first corner to its two neighbours on the face.
    const int normal[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    double outward = 0.0;
    // 2p - 1 maps each coordinate 0 or 1 to -1 or +1, the direction from the cube's centre; for a
    // face at z = 0 the normal's z must be negative to give a positive sum.
    for (int d = 0; d < 3; ++d) outward += normal[d] * (2.0 * p0[d] - 1.0);
    EXPECT_GT(outward, 0.0) << "face slot " << f;
  }
  for (int k = 0; k < 12; ++k) EXPECT_EQ(edgeUse[static_cast<size_t>(k)], 2) << "edge slot " << k;
}

}  // namespace
