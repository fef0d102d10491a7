#include "spline/ien.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "spline/slot_rules.h"
#include "test_support.h"

namespace {

// Every ien is strictly ascending, names existing functions, holds the
// element's body function and the functions of its own boundary faces,
// corner vertices and sharp edges, and is the set of functions that reach the
// element through its slots.
void ExpectIENWellFormed(const HexMesh& mesh) {
  const LargeArray<int32_t> bodyFunctionOf = BodyFunctionOfEachElement(mesh);
  for (size_t e = 0; e < mesh.elements.size(); ++e) {
    SCOPED_TRACE(testing::Message() << "element " << e);
    const HexElement& element = mesh.elements[e];
    const std::vector<int32_t> ien = Ids(element.ien);
    ASSERT_FALSE(ien.empty());
    EXPECT_TRUE(std::adjacent_find(ien.begin(), ien.end(), std::greater_equal<int32_t>()) == ien.end());
    EXPECT_GE(ien.front(), 0);
    EXPECT_LT(ien.back(), static_cast<int32_t>(mesh.controlPoints.size()));
    std::vector<int32_t> own = Ids(element.bodyFunctionIds);
    for (int32_t id : element.faceIds) for (int32_t f : mesh.faces[static_cast<size_t>(id)].functionIds) own.push_back(f);
    for (int32_t id : element.vertexIds)
      for (int32_t f : mesh.vertices[static_cast<size_t>(id)].functionIds) own.push_back(f);
    for (int32_t id : element.edgeIds) for (int32_t f : mesh.edges[static_cast<size_t>(id)].functionIds) own.push_back(f);
    for (int32_t f : own) EXPECT_TRUE(std::binary_search(ien.begin(), ien.end(), f)) << "own function " << f;
    std::set<int32_t> reached;
    VisitSlotFunctions(mesh, bodyFunctionOf, element,
                       [&](int32_t, int32_t functionId, double) { reached.insert(functionId); });
    EXPECT_EQ(ien, std::vector<int32_t>(reached.begin(), reached.end()));
  }
}

std::vector<int32_t> Sorted(std::vector<int32_t> a, const std::vector<int32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end());
  return a;
}

TEST(ComputeIENArray, EmptyMeshPrintsOnlyItsLine) {
  HexMesh mesh;
  GenerateQuietly(mesh);
  testing::internal::CaptureStdout();
  ComputeIENArray(mesh);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), IenLine);
}

TEST(ComputeIENArray, SingleHexahedronHoldsItsOwn27Functions) {
  HexMesh mesh;
  AddBlock(mesh, 1, 1, 1);
  BuildIENQuietly(mesh);
  EXPECT_EQ(Ids(mesh.elements[0].ien), Range(0, 26));
}

TEST(ComputeIENArray, TwoHexahedraSharingAFace) {
  HexMesh mesh;
  AddBlock(mesh, 1, 1, 2);  // element 0 below, element 1 on top, sharing face slot 5 / 0
  BuildIENQuietly(mesh);
  // Element 0 owns ids 0-17: body 0, faces of slots 0-4 are 1-5, vertices of
  // slots 0-3 are 6-9, edges of slots 0-7 are 10-17. Element 1 owns 18-35:
  // body 18, faces of slots 1-5 are 19-23, vertices of slots 4-7 are 24-27,
  // edges of slots 4-11 are 28-35. Each list adds the other's body, its four
  // side faces and its four edges that end on the shared face.
  EXPECT_EQ(Ids(mesh.elements[0].ien), Sorted(Range(0, 17), {18, 19, 20, 21, 22, 28, 29, 30, 31}));
  EXPECT_EQ(Ids(mesh.elements[1].ien), Sorted(Range(18, 35), {0, 2, 3, 4, 5, 14, 15, 16, 17}));
  EXPECT_EQ(mesh.elements[1].ien[0], mesh.elements[0].bodyFunctionIds[0]);
}

TEST(ComputeIENArray, EveryElementOfARectangularBlockHas27) {
  for (const std::array<int, 3>& size : {std::array<int, 3>{2, 1, 1}, {1, 3, 1}, {2, 2, 2}, {3, 3, 3}, {4, 3, 2}}) {
    SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << "x" << size[2]);
    HexMesh mesh;
    AddBlock(mesh, size[0], size[1], size[2]);
    BuildIENQuietly(mesh);
    for (const HexElement& element : mesh.elements) EXPECT_EQ(element.ien.size(), 27u);
    ExpectIENWellFormed(mesh);
  }
}

TEST(ComputeIENArray, CentreOfThreeCubedHoldsEveryBodyOfTheBlock) {
  HexMesh mesh;
  AddBlock(mesh, 3, 3, 3);
  BuildIENQuietly(mesh);
  std::vector<int32_t> bodies;
  for (const HexElement& element : mesh.elements) bodies.push_back(element.bodyFunctionIds[0]);
  EXPECT_EQ(Ids(mesh.elements[13].ien), bodies);
}

TEST(ComputeIENArray, LOfThreeGivesTheCornerElementThirty) {
  HexMesh mesh;
  AddGridCells(mesh, 2, 2, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});  // corner element first
  BuildIENQuietly(mesh);
  std::vector<uint32_t> sizes;
  for (const HexElement& element : mesh.elements) sizes.push_back(element.ien.size());
  EXPECT_EQ(sizes, (std::vector<uint32_t>{30, 27, 27}));
  ExpectIENWellFormed(mesh);
}

class IENOnRealMeshes : public testing::TestWithParam<const char*> {};

TEST_P(IENOnRealMeshes, IsStrictlyAscendingAndHoldsTheElementsOwnFunctions) {
  HexMesh mesh;
  ASSERT_NO_FATAL_FAILURE(ReadMesh(GetParam(), mesh));
  BuildIENQuietly(mesh);
  ExpectIENWellFormed(mesh);
}

INSTANTIATE_TEST_SUITE_P(Meshes, IENOnRealMeshes, testing::ValuesIn(RealMeshFiles), MeshFileName());

}  // namespace
