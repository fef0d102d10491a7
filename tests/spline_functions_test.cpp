/*
 * Tests GenerateSplineFunctions on meshes built by the test_support helpers, after connectivity
 * has run. They check how control points are numbered and where they sit, the boundary marks left
 * on vertices, edges and faces, the bitwise result of the coordinate arithmetic, and degenerate
 * inputs such as unused or repeated vertices. The two helpers at the top check the shared
 * numbering rule, and the cases below check slot-by-slot details.
 */
#include "spline/spline_functions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// The functions held by the records in an element's slots, in the order
// body, faces, vertices, edges. A shared record never holds one, so these are
// exactly the functions the element created.
std::vector<int32_t> FunctionsOfElement(const HexMesh& mesh, const HexElement& element) {
  // Starts from the body functions, then appends in slot order what each face, vertex and edge
  // record holds.
  std::vector<int32_t> ids = Ids(element.bodyFunctionIds);
  for (int32_t faceId : element.faceIds)
    for (int32_t id : mesh.faces[static_cast<size_t>(faceId)].functionIds) ids.push_back(id);
  for (int32_t vertexId : element.vertexIds)
    for (int32_t id : mesh.vertices[static_cast<size_t>(vertexId)].functionIds) ids.push_back(id);
  for (int32_t edgeId : element.edgeIds)
    for (int32_t id : mesh.edges[static_cast<size_t>(edgeId)].functionIds) ids.push_back(id);
  return ids;
}

// Ids run 0, 1, 2, ... over the elements in order with no gaps, each held by
// one list only, and every control point sits at its own id.
void ExpectFunctionsNumberedByElement(const HexMesh& mesh) {
  std::vector<int32_t> byElement;
  for (const HexElement& element : mesh.elements) {
    const std::vector<int32_t> own = FunctionsOfElement(mesh, element);
    byElement.insert(byElement.end(), own.begin(), own.end());
  }
  // Concatenating each element's own functions in element order must give exactly 0..N-1, so every
  // element's ids are consecutive and follow those of the element before.
  std::vector<int32_t> expected(mesh.controlPoints.size());
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(byElement, expected);

  // Counting every list in the mesh, not only those reached through elements, also catches a
  // function held by a record that no element's own list reaches, or held twice.
  size_t held = 0;
  for (const HexElement& element : mesh.elements) held += element.bodyFunctionIds.size();
  for (const MeshFace& face : mesh.faces) held += face.functionIds.size();
  for (const MeshVertex& vertex : mesh.vertices) held += vertex.functionIds.size();
  for (const MeshEdge& edge : mesh.edges) held += edge.functionIds.size();
  EXPECT_EQ(held, mesh.controlPoints.size());

  for (size_t n = 0; n < mesh.controlPoints.size(); ++n) EXPECT_EQ(mesh.controlPoints[n].id, static_cast<int32_t>(n));
}

void ExpectSameDouble(double actual, double expected, const char* what) {
  // Comparing bit patterns tells -0.0 from +0.0, which compare equal as doubles.
  EXPECT_EQ(std::bit_cast<uint64_t>(actual), std::bit_cast<uint64_t>(expected))
      << what << ": " << actual << " (sign " << std::signbit(actual) << ") vs " << expected << " (sign "
      << std::signbit(expected) << ")";
}

// With no elements only the stage banner is printed and no control point is made.
TEST(GenerateSplineFunctions, EmptyMeshPrintsItsLineAndCreatesNothing) {
  HexMesh mesh;
  ConnectQuietly(mesh);
  testing::internal::CaptureStdout();
  GenerateSplineFunctions(mesh);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), SplineFunctionsLine);
  EXPECT_TRUE(mesh.controlPoints.empty());
}

// One cube gives 27 functions: body 0, faces 1 to 6, vertices 7 to 14, edges 15 to 26, each at the
// centre of what holds it. In the table, face slot 0 is z = 0 and slot 5 is z = 1; edge slots 0 to
// 3 lie at z = 0, 4 to 7 are vertical and 8 to 11 lie at z = 1.
TEST(GenerateSplineFunctions, UnitCubeNumbersBodyFacesVerticesEdgesBySlot) {
  HexMesh mesh;
  AddBlock(mesh, 1, 1, 1);  // vertex slots at the unit cube corners in VTK order
  GenerateQuietly(mesh);
  const HexElement& element = mesh.elements[0];

  enum class Kind { Body, Face, Vertex, Edge };
  struct Case {
    Kind kind;
    int slot;
    int32_t id;
    double x, y, z;
  };
  const Case cases[] = {
      {Kind::Body, 0, 0, 0.5, 0.5, 0.5},
      {Kind::Face, 0, 1, 0.5, 0.5, 0},   {Kind::Face, 1, 2, 0.5, 0, 0.5},   {Kind::Face, 2, 3, 1, 0.5, 0.5},
      {Kind::Face, 3, 4, 0.5, 1, 0.5},   {Kind::Face, 4, 5, 0, 0.5, 0.5},   {Kind::Face, 5, 6, 0.5, 0.5, 1},
      {Kind::Vertex, 0, 7, 0, 0, 0},     {Kind::Vertex, 1, 8, 1, 0, 0},     {Kind::Vertex, 2, 9, 1, 1, 0},
      {Kind::Vertex, 3, 10, 0, 1, 0},    {Kind::Vertex, 4, 11, 0, 0, 1},    {Kind::Vertex, 5, 12, 1, 0, 1},
      {Kind::Vertex, 6, 13, 1, 1, 1},    {Kind::Vertex, 7, 14, 0, 1, 1},
      {Kind::Edge, 0, 15, 0.5, 0, 0},    {Kind::Edge, 1, 16, 1, 0.5, 0},    {Kind::Edge, 2, 17, 0.5, 1, 0},
      {Kind::Edge, 3, 18, 0, 0.5, 0},    {Kind::Edge, 4, 19, 0, 0, 0.5},    {Kind::Edge, 5, 20, 1, 0, 0.5},
      {Kind::Edge, 6, 21, 1, 1, 0.5},    {Kind::Edge, 7, 22, 0, 1, 0.5},    {Kind::Edge, 8, 23, 0.5, 0, 1},
      {Kind::Edge, 9, 24, 1, 0.5, 1},    {Kind::Edge, 10, 25, 0.5, 1, 1},   {Kind::Edge, 11, 26, 0, 0.5, 1},
  };
  ASSERT_EQ(mesh.controlPoints.size(), 27u);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " slot " << c.slot);
    std::vector<int32_t> held;
    switch (c.kind) {
      case Kind::Body: held = Ids(element.bodyFunctionIds); break;
      case Kind::Face: held = Ids(mesh.faces[static_cast<size_t>(element.faceIds[c.slot])].functionIds); break;
      case Kind::Vertex: held = Ids(mesh.vertices[static_cast<size_t>(element.vertexIds[c.slot])].functionIds); break;
      case Kind::Edge: held = Ids(mesh.edges[static_cast<size_t>(element.edgeIds[c.slot])].functionIds); break;
    }
    EXPECT_EQ(held, std::vector<int32_t>{c.id});
    const ControlPoint& point = mesh.controlPoints[static_cast<size_t>(c.id)];
    EXPECT_EQ(point.id, c.id);
    EXPECT_EQ(point.x, c.x);
    EXPECT_EQ(point.y, c.y);
    EXPECT_EQ(point.z, c.z);
  }
  // On a lone cube every edge is sharp, and every vertex and face stays Boundary.
  for (const MeshEdge& edge : mesh.edges) EXPECT_EQ(edge.boundaryMark, BoundaryMark::SharpEdge);
  for (const MeshVertex& vertex : mesh.vertices) EXPECT_EQ(vertex.boundaryMark, BoundaryMark::Boundary);
  for (const MeshFace& face : mesh.faces) EXPECT_EQ(face.boundaryMark, BoundaryMark::Boundary);
}

// Each element makes 1 body, 5 faces, 4 vertices and 8 edges, so 18 each and 36 in all. The shared
// top face of element 0, its 4 vertices and its 4 edges hold none of them.
TEST(GenerateSplineFunctions, TwoHexahedraSharingAFace) {
  HexMesh mesh;
  AddBlock(mesh, 1, 1, 2);  // element 0 below, element 1 on top
  GenerateQuietly(mesh);
  ASSERT_EQ(mesh.controlPoints.size(), 36u);
  ExpectFunctionsNumberedByElement(mesh);
  for (int e = 0; e < 2; ++e) {
    SCOPED_TRACE(e);
    const HexElement& element = mesh.elements[static_cast<size_t>(e)];
    EXPECT_EQ(FunctionsOfElement(mesh, element).size(), 18u);
    // Element 1's body comes right after element 0's 18 functions, so its id is 18.
    EXPECT_EQ(Ids(element.bodyFunctionIds), std::vector<int32_t>{18 * e});
    int faces = 0, vertices = 0, edges = 0;
    for (int32_t id : element.faceIds) faces += static_cast<int>(mesh.faces[static_cast<size_t>(id)].functionIds.size());
    for (int32_t id : element.vertexIds)
      vertices += static_cast<int>(mesh.vertices[static_cast<size_t>(id)].functionIds.size());
    for (int32_t id : element.edgeIds) edges += static_cast<int>(mesh.edges[static_cast<size_t>(id)].functionIds.size());
    EXPECT_EQ(faces, 5);
    EXPECT_EQ(vertices, 4);
    EXPECT_EQ(edges, 8);
  }
  // Face slot 5 is the z = 1 face, which element 0 shares with element 1 above it.
  const MeshFace& shared = mesh.faces[static_cast<size_t>(mesh.elements[0].faceIds[5])];
  ASSERT_EQ(shared.elementsAround.size(), 2u);
  EXPECT_TRUE(shared.functionIds.empty());
  EXPECT_EQ(shared.boundaryMark, BoundaryMark::Interior);
  for (int32_t vertexId : shared.vertexIds)
    EXPECT_EQ(mesh.vertices[static_cast<size_t>(vertexId)].boundaryMark, BoundaryMark::SharpEdgeVertex);
  for (int32_t edgeId : shared.edgeIds) {
    EXPECT_EQ(mesh.edges[static_cast<size_t>(edgeId)].boundaryMark, BoundaryMark::Boundary);
    EXPECT_TRUE(mesh.edges[static_cast<size_t>(edgeId)].functionIds.empty());
  }
}

// How many of a grid point's coordinates lie on the outside of the block.
int OuterCoordinates(double x, double y, double z, int a, int b, int c) {
  // Each term is a bool, so the result runs from 0 (interior) to 3 (a block corner).
  return (x == 0 || x == a) + (y == 0 || y == b) + (z == 0 || z == c);
}

TEST(GenerateSplineFunctions, RectangularBlocks) {
  struct Case {
    int a, b, c;
  };
  for (const Case& size : {Case{1, 1, 1}, Case{2, 1, 1}, Case{1, 1, 3}, Case{2, 3, 1}, Case{3, 3, 3}, Case{4, 3, 2}}) {
    SCOPED_TRACE(testing::Message() << size.a << "x" << size.b << "x" << size.c);
    HexMesh mesh;
    AddBlock(mesh, size.a, size.b, size.c);
    GenerateQuietly(mesh);
    // A block of a x b x c cells gets (a+2)(b+2)(c+2) functions; for example 1x1x1 gives 27 and
    // 4x3x2 gives 6*5*4 = 120.
    EXPECT_EQ(mesh.controlPoints.size(), static_cast<size_t>((size.a + 2) * (size.b + 2) * (size.c + 2)));
    ExpectFunctionsNumberedByElement(mesh);

    // Along the block's 12 edges lie the sharp edges and, between their ends,
    // the sharp-edge vertices; the block corners and the flat parts of its
    // sides keep Boundary.
    int sharpEdges = 0, sharpEdgeVertices = 0;
    for (const MeshVertex& v : mesh.vertices) {
      const int outer = OuterCoordinates(v.x, v.y, v.z, size.a, size.b, size.c);
      // A count of 3 is a block corner and, like a count of 1, keeps Boundary.
      const BoundaryMark expected = outer == 0   ? BoundaryMark::Interior
                                    : outer == 2 ? BoundaryMark::SharpEdgeVertex
                                                 : BoundaryMark::Boundary;
      EXPECT_EQ(v.boundaryMark, expected) << "vertex at " << v.x << ", " << v.y << ", " << v.z;
      sharpEdgeVertices += v.boundaryMark == BoundaryMark::SharpEdgeVertex;
    }
    for (const MeshEdge& edge : mesh.edges) {
      const MeshVertex& p = mesh.vertices[static_cast<size_t>(edge.vertexIds[0])];
      const MeshVertex& q = mesh.vertices[static_cast<size_t>(edge.vertexIds[1])];
      // At its midpoint the edge's own axis is never on the outside.
      const int outer = OuterCoordinates((p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2, size.a, size.b, size.c);
      const BoundaryMark expected = outer == 0   ? BoundaryMark::Interior
                                    : outer == 1 ? BoundaryMark::Boundary
                                                 : BoundaryMark::SharpEdge;
      EXPECT_EQ(edge.boundaryMark, expected);
      sharpEdges += edge.boundaryMark == BoundaryMark::SharpEdge;
    }
    // Each of the 4 block edges along x has a cell edges, and likewise for y and c; for 4x3x2 that
    // is 36. The sharp-edge vertices are the inner points of those lines, so a-1 + b-1 + c-1 per
    // group of four, which is 0 for a single cube.
    EXPECT_EQ(sharpEdges, 4 * (size.a + size.b + size.c));
    EXPECT_EQ(sharpEdgeVertices, 4 * (size.a + size.b + size.c - 3));
  }
}

TEST(GenerateSplineFunctions, CentreOfThreeCubedCreatesOnlyItsBody) {
  HexMesh mesh;
  AddBlock(mesh, 3, 3, 3);
  GenerateQuietly(mesh);
  // Elements are listed x fastest, so the centre cell (1, 1, 1) of a 3x3x3 block is element 1 +
  // 3*1 + 9*1 = 13.
  const HexElement& centre = mesh.elements[13];
  const std::vector<int32_t> own = FunctionsOfElement(mesh, centre);
  ASSERT_EQ(own.size(), 1u);
  // All of the centre's faces, vertices and edges are reached by earlier elements, so it adds one
  // function, and element 14 then starts its own run with its body.
  EXPECT_EQ(mesh.elements[14].bodyFunctionIds[0], own[0] + 1);
  const ControlPoint& point = mesh.controlPoints[static_cast<size_t>(own[0])];
  EXPECT_EQ(point.x, 1.5);
  EXPECT_EQ(point.y, 1.5);
  EXPECT_EQ(point.z, 1.5);
}

// The written digits depend on the exact order of the double operations.
TEST(GenerateSplineFunctions, ControlPointArithmetic) {
  // 2^1023 is the largest power of two a double holds.
  const double huge = std::ldexp(1.0, 1023);  // twice it overflows
  struct Case {
    const char* name;
    // Slot s gets x = y = z = slotCoordinate[s], and the four values after it are the expected
    // coordinates of the body, face slot 0, vertex slot 0 and edge slot 0.
    double slotCoordinate[8];
    double body, face0, vertex0, edge0;
  };
  // The edge-0 values are the midpoint of slots 0 and 1; for example 1e16 and 1, each weighted by
  // 0.5, give 5e15 + 0.5, which rounds to even at 5e15.
  const Case cases[] = {
      // Exact mean 0.25; the reverse slot order would give 0.
      {"body summed in slot order", {1e16, 1, -1e16, 1, 0, 0, 0, 0}, 0.125, 0.25, 1e16, 5e15},
      // Face slot 0 runs over vertex slots 0, 3, 2, 1; slot order would give 0.
      {"face summed in its vertex order", {4e16, 1, 1, -4e16, 0, 0, 0, 0}, 0.0, 0.5, 4e16, 2e16},
      // Sums start from +0.0; the midpoint has no starting zero.
      {"signed zero", {-0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0}, 0.0, 0.0, -0.0, -0.0},
      // Weighting each term before the sum keeps the result finite.
      {"weights before the sum", {huge, huge, huge, huge, huge, huge, huge, huge}, huge, huge, huge, huge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HexMesh mesh;
    // Eight vertices and one element whose slots are vertices 0 to 7 in order, so slot s is vertex
    // s.
    AddCells(mesh, 8, {{0, 1, 2, 3, 4, 5, 6, 7}});
    for (int s = 0; s < 8; ++s) {
      MeshVertex& vertex = mesh.vertices[static_cast<size_t>(s)];
      vertex.x = vertex.y = vertex.z = c.slotCoordinate[s];
    }
    GenerateQuietly(mesh);
    ASSERT_EQ(mesh.controlPoints.size(), 27u);
    // Single element: body 0, face slot 0 is 1, vertex slot 0 is 7, edge slot 0 is 15.
    const std::pair<int32_t, double> expected[] = {{0, c.body}, {1, c.face0}, {7, c.vertex0}, {15, c.edge0}};
    for (const auto& [id, value] : expected) {
      SCOPED_TRACE(testing::Message() << "function " << id);
      const ControlPoint& point = mesh.controlPoints[static_cast<size_t>(id)];
      ExpectSameDouble(point.x, value, "x");
      ExpectSameDouble(point.y, value, "y");
      ExpectSameDouble(point.z, value, "z");
    }
  }
}

TEST(GenerateSplineFunctions, VertexNoElementUsesGetsNothing) {
  HexMesh mesh;
  // The element uses vertices 1 to 8, and vertex 0 appears in no cell.
  AddCells(mesh, 9, {{1, 2, 3, 4, 5, 6, 7, 8}});  // vertex 0 is unused
  GenerateQuietly(mesh);
  EXPECT_EQ(mesh.controlPoints.size(), 27u);
  EXPECT_TRUE(mesh.vertices[0].functionIds.empty());
  // A vertex with no elements around it keeps Interior and holds no function, yet the 27 ids still
  // run without a gap.
  EXPECT_EQ(mesh.vertices[0].boundaryMark, BoundaryMark::Interior);
  ExpectFunctionsNumberedByElement(mesh);
}

TEST(GenerateSplineFunctions, VertexRepeatedInOneElementIsNoCorner) {
  HexMesh mesh;
  // Slots 4 and 5 both name vertex 4, and slots 6 and 7 both name vertex 5.
  AddCells(mesh, 6, {{0, 1, 2, 3, 4, 4, 5, 5}});
  GenerateQuietly(mesh);
  // Two entries of the same element: more than one, and sharp edges end there.
  for (int v : {4, 5}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(mesh.vertices[static_cast<size_t>(v)].elementsAround.size(), 2u);
    EXPECT_TRUE(mesh.vertices[static_cast<size_t>(v)].functionIds.empty());
    EXPECT_EQ(mesh.vertices[static_cast<size_t>(v)].boundaryMark, BoundaryMark::SharpEdgeVertex);
  }
  for (int v : {0, 1, 2, 3}) EXPECT_EQ(mesh.vertices[static_cast<size_t>(v)].functionIds.size(), 1u) << v;
  // Body, 6 faces, 4 corner vertices, 12 edges.
  EXPECT_EQ(mesh.controlPoints.size(), 23u);
}

}  // namespace
