#pragma once

#include <vector>

#include "mesh/mesh_records.h"
#include "mesh/prefetch.h"
#include "spline/element_order.h"

// Bézier index i + 3j + 9k of each slot of an element on its 3x3x3 grid of
// Bézier points, in the slot order of the hexahedron tables.
struct BezierSlotIndices {
  int32_t vertex[8];
  int32_t edge[12];
  int32_t face[6];
  int32_t body;
};
constexpr BezierSlotIndices BezierSlotTable = {
    {0, 2, 8, 6, 18, 20, 26, 24},
    {1, 5, 7, 3, 9, 11, 17, 15, 19, 23, 25, 21},
    {4, 10, 14, 16, 12, 22},
    13,
};

// What the walk over an element's slots reads besides the mesh: the body
// function of every element in one compact array, and the order in which to
// visit the elements. An element's slots reach the body functions of all its
// neighbours; reading them from the element records would cost a cache miss
// each on meshes without locality.
struct SlotWalk {
  const HexMesh& mesh;
  LargeArray<int32_t> bodyFunctionOf;  // element id -> its body function
  std::vector<int32_t> elementOrder;    // LocalityOrder of the elements
};

inline SlotWalk MakeSlotWalk(const HexMesh& mesh) {
  SlotWalk walk{mesh, {}, {}};
  walk.bodyFunctionOf.reserve(mesh.elements.size());
  for (const HexElement& element : mesh.elements)
    walk.bodyFunctionOf.push_back(element.bodyFunctionIds.empty() ? NoId : element.bodyFunctionIds[0]);
  walk.elementOrder = LocalityOrder(mesh, walk.bodyFunctionOf);
  return walk;
}

// Starts loading the vertex, edge and face records that the walk over the
// element's slots reads.
inline void PrefetchSlotRecords(const SlotWalk& walk, const HexElement& element) {
  for (int32_t id : element.vertexIds) PrefetchRecord(walk.mesh.vertices[static_cast<size_t>(id)]);
  for (int32_t id : element.edgeIds) PrefetchRecord(walk.mesh.edges[static_cast<size_t>(id)]);
  for (int32_t id : element.faceIds) PrefetchRecord(walk.mesh.faces[static_cast<size_t>(id)]);
}

// Starts loading the body functions of the element's neighbours, found through
// the vertex records; those must have been requested a few elements before.
inline void PrefetchNeighbourBodies(const SlotWalk& walk, const HexElement& element) {
  for (int32_t vertexId : element.vertexIds)
    for (int32_t elementId : walk.mesh.vertices[static_cast<size_t>(vertexId)].elementsAround)
      PrefetchLine(&walk.bodyFunctionOf[static_cast<size_t>(elementId)]);
}

// Requests what the walk over the elements ahead of position i of the order
// will read, in three steps, each reading what the step before brought in:
// the element record, then the records its slots name, then the body
// functions those lead to.
inline void PrefetchAhead(const SlotWalk& walk, size_t i) {
  const auto& order = walk.elementOrder;
  const auto& elements = walk.mesh.elements;
  if (i + 2 * PrefetchDistance < order.size())
    PrefetchRecord(elements[static_cast<size_t>(order[i + 2 * PrefetchDistance])]);
  if (i + PrefetchDistance < order.size())
    PrefetchSlotRecords(walk, elements[static_cast<size_t>(order[i + PrefetchDistance])]);
  if (i + PrefetchDistance / 2 < order.size())
    PrefetchNeighbourBodies(walk, elements[static_cast<size_t>(order[i + PrefetchDistance / 2])]);
}

namespace slot_functions_detail {

inline double Reciprocal(uint32_t count) { return 1.0 / static_cast<double>(count); }

inline bool IsBoundary(BoundaryMark mark) { return mark == BoundaryMark::Boundary; }

template <typename List, typename Visit>
void VisitBodies(const SlotWalk& walk, const List& elementIds, int32_t bezierIndex, Visit& visit) {
  if (elementIds.empty()) return;
  const double value = Reciprocal(elementIds.size());
  for (int32_t elementId : elementIds) {
    const int32_t id = walk.bodyFunctionOf[static_cast<size_t>(elementId)];
    if (id != NoId) visit(bezierIndex, id, value);
  }
}

template <typename Visit>
void VisitVertexSlot(const SlotWalk& walk, int32_t vertexId, int32_t bezierIndex, Visit& visit) {
  const HexMesh& mesh = walk.mesh;
  const MeshVertex& vertex = mesh.vertices[static_cast<size_t>(vertexId)];
  const uint32_t elementCount = vertex.elementsAround.size();
  if (IsBoundary(vertex.boundaryMark) && elementCount > 1) {  // smooth boundary vertex
    uint32_t boundaryFaces = 0;
    for (int32_t faceId : vertex.facesAround) boundaryFaces += IsBoundary(mesh.faces[static_cast<size_t>(faceId)].boundaryMark);
    for (int32_t faceId : vertex.facesAround) {
      const MeshFace& face = mesh.faces[static_cast<size_t>(faceId)];
      if (!IsBoundary(face.boundaryMark)) continue;
      for (int32_t id : face.functionIds) visit(bezierIndex, id, Reciprocal(boundaryFaces));
    }
  }
  if (elementCount == 1)  // corner vertex
    for (int32_t id : vertex.functionIds) visit(bezierIndex, id, 1.0);
  if (vertex.boundaryMark == BoundaryMark::SharpEdgeVertex && elementCount > 1) {
    uint32_t sharpEdges = 0;
    for (int32_t edgeId : vertex.edgesAround) sharpEdges += mesh.edges[static_cast<size_t>(edgeId)].elementsAround.size() == 1;
    for (int32_t elementId : vertex.elementsAround)
      for (int32_t edgeId : mesh.elements[static_cast<size_t>(elementId)].edgeIds) {
        const MeshEdge& edge = mesh.edges[static_cast<size_t>(edgeId)];
        if (edge.elementsAround.size() != 1) continue;
        for (int32_t end : edge.vertexIds)
          if (end == vertexId)
            for (int32_t id : edge.functionIds) visit(bezierIndex, id, Reciprocal(sharpEdges));
      }
  }
  if (!IsBoundary(vertex.boundaryMark) && vertex.boundaryMark != BoundaryMark::SharpEdgeVertex)  // interior vertex
    VisitBodies(walk, vertex.elementsAround, bezierIndex, visit);
}

template <typename Visit>
void VisitEdgeSlot(const SlotWalk& walk, int32_t edgeId, int32_t bezierIndex, Visit& visit) {
  const HexMesh& mesh = walk.mesh;
  const MeshEdge& edge = mesh.edges[static_cast<size_t>(edgeId)];
  const uint32_t elementCount = edge.elementsAround.size();
  if (IsBoundary(edge.boundaryMark) && elementCount > 1) {  // smooth boundary edge
    uint32_t boundaryFaces = 0;
    for (int32_t faceId : edge.facesAround) boundaryFaces += IsBoundary(mesh.faces[static_cast<size_t>(faceId)].boundaryMark);
    for (int32_t elementId : edge.elementsAround)
      for (int32_t faceId : mesh.elements[static_cast<size_t>(elementId)].faceIds) {
        const MeshFace& face = mesh.faces[static_cast<size_t>(faceId)];
        if (!IsBoundary(face.boundaryMark)) continue;
        for (int32_t faceEdgeId : face.edgeIds)
          if (faceEdgeId == edgeId)
            for (int32_t id : face.functionIds) visit(bezierIndex, id, Reciprocal(boundaryFaces));
      }
  }
  if (elementCount == 1)  // sharp edge
    for (int32_t id : edge.functionIds) visit(bezierIndex, id, 1.0);
  if (!IsBoundary(edge.boundaryMark) && edge.boundaryMark != BoundaryMark::SharpEdge)  // interior edge
    VisitBodies(walk, edge.elementsAround, bezierIndex, visit);
}

template <typename Visit>
void VisitFaceSlot(const SlotWalk& walk, int32_t faceId, int32_t bezierIndex, Visit& visit) {
  const MeshFace& face = walk.mesh.faces[static_cast<size_t>(faceId)];
  if (IsBoundary(face.boundaryMark))  // boundary face
    for (int32_t id : face.functionIds) visit(bezierIndex, id, 1.0);
  if (face.boundaryMark == BoundaryMark::Interior)  // interior face
    VisitBodies(walk, face.elementsAround, bezierIndex, visit);
}

}  // namespace slot_functions_detail

// Calls visit(bezierIndex, functionId, value) for every spline function that
// acts on the element through one of its slots: the body slot, vertex slots
// 0-7, edge slots 0-11, face slots 0-5, and within a slot the cases in a fixed
// order, each tested on its own. The value is the function's Bézier extraction
// coefficient at the slot's point. The IEN lists and the extraction rows both
// come from this one walk, so they always name the same functions.
template <typename Visit>
void VisitSlotFunctions(const SlotWalk& walk, const HexElement& element, Visit&& visit) {
  using namespace slot_functions_detail;
  for (int32_t id : element.bodyFunctionIds) visit(BezierSlotTable.body, id, 1.0);
  for (int s = 0; s < 8; ++s) VisitVertexSlot(walk, element.vertexIds[s], BezierSlotTable.vertex[s], visit);
  for (int q = 0; q < 12; ++q) VisitEdgeSlot(walk, element.edgeIds[q], BezierSlotTable.edge[q], visit);
  for (int f = 0; f < 6; ++f) VisitFaceSlot(walk, element.faceIds[f], BezierSlotTable.face[f], visit);
}
