#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "mesh/id_list.h"
#include "mesh/large_array.h"

// Ids are positions in the HexMesh arrays; NoId marks a slot not yet filled.
constexpr int32_t NoId = -1;

// Where a vertex, edge or face lies. The connectivity marks Boundary; making
// the spline functions then turns some of those marks into the sharp ones.
enum class BoundaryMark : int32_t {
  Interior = 0,
  Boundary = 1,           // a face of exactly one element, and that face's vertices and edges
  SharpEdge = 100,        // an edge of exactly one element
  SharpEdgeVertex = 101,  // a boundary vertex of more than one element at an end of a sharp edge
};

// Inline sizes fit the lists of a regular hexahedral mesh: a vertex of 8
// elements lies on 12 faces (one entry per face corner) and ends 6 edges.
struct MeshVertex {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  IdList<2> functionIds;
  BoundaryMark boundaryMark = BoundaryMark::Interior;
  IdList<6> edgesAround;
  IdList<12> facesAround;
  IdList<8> elementsAround;
};

struct HexElement {
  std::array<int32_t, 8> vertexIds{};  // VTK hexahedron order
  std::array<int32_t, 12> edgeIds{NoId, NoId, NoId, NoId, NoId, NoId,
                                   NoId, NoId, NoId, NoId, NoId, NoId};
  std::array<int32_t, 6> faceIds{NoId, NoId, NoId, NoId, NoId, NoId};
  // 27 entries inside the record: every element of a structured block has 27.
  IdList<27> ien;           // ascending spline function ids acting on the element
  IdList<27> bezierRowIds;  // 1-based row id per ien entry
  IdList<2> bodyFunctionIds;
};

struct MeshEdge {
  std::array<int32_t, 2> vertexIds{NoId, NoId};
  BoundaryMark boundaryMark = BoundaryMark::Interior;
  IdList<4> facesAround;
  IdList<4> elementsAround;
  IdList<2> functionIds;
};

struct MeshFace {
  BoundaryMark boundaryMark = BoundaryMark::Interior;
  std::array<int32_t, 4> vertexIds{};
  std::array<int32_t, 4> edgeIds{};
  IdList<2> elementsAround;
  IdList<2> functionIds;
};

struct ControlPoint {
  int32_t id;
  double x;
  double y;
  double z;
};

// The one mesh object of a run; every record lives here by value.
struct HexMesh {
  HexMesh() = default;
  HexMesh(const HexMesh&) = delete;
  HexMesh& operator=(const HexMesh&) = delete;

  LargeArray<ControlPoint> controlPoints;  // indexed by spline function id
  LargeArray<MeshVertex> vertices;         // input point order
  LargeArray<HexElement> elements;         // input cell order
  LargeArray<MeshEdge> edges;              // creation order
  LargeArray<MeshFace> faces;              // creation order
};

bool MeshEdgeEquals(const MeshEdge& a, const MeshEdge& b);
bool MeshFaceEquals(const MeshFace& a, const MeshFace& b);

// Local numbering of the hexahedron's slots.
// HexEdgeTable[k]: the two vertex slots of edge slot k.
constexpr int32_t HexEdgeTable[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5},
                                         {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
// HexFaceVertexTable[f]: the four vertex slots of face slot f, counter-clockwise from outside.
constexpr int32_t HexFaceVertexTable[6][4] = {{0, 3, 2, 1}, {0, 1, 5, 4}, {1, 2, 6, 5},
                                              {2, 3, 7, 6}, {0, 4, 7, 3}, {4, 5, 6, 7}};
// HexFaceEdgeTable[f]: edge slot i joins vertex i and i+1 (mod 4) of HexFaceVertexTable[f].
constexpr int32_t HexFaceEdgeTable[6][4] = {{3, 2, 1, 0}, {0, 5, 8, 4},  {1, 6, 9, 5},
                                            {2, 7, 10, 6}, {4, 11, 7, 3}, {8, 9, 10, 11}};
