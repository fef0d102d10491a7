#pragma once

#include <cstdint>

#include "mesh/mesh_records.h"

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

// bodyFunctionOf[a]: the body function of element a, or NoId. The rules
// read the body functions from this compact array rather than from the
// element records: a slot reaches the bodies of all the elements around it.
inline LargeArray<int32_t> BodyFunctionOfEachElement(const HexMesh& mesh) {
  LargeArray<int32_t> bodyFunctionOf;
  bodyFunctionOf.reserve(mesh.elements.size());
  for (const HexElement& element : mesh.elements)
    bodyFunctionOf.push_back(element.bodyFunctionIds.empty() ? NoId : element.bodyFunctionIds[0]);
  return bodyFunctionOf;
}

namespace slot_rules_detail {

inline bool IsBoundary(BoundaryMark mark) { return mark == BoundaryMark::Boundary; }

// 1/n for the n boundary faces among the faces around a vertex or an edge.
template <typename Ids>
double SharePerBoundaryFace(const HexMesh& mesh, const Ids& faceIds) {
  uint32_t boundaryFaces = 0;
  for (int32_t faceId : faceIds) boundaryFaces += IsBoundary(mesh.faces[static_cast<size_t>(faceId)].boundaryMark);
  return 1.0 / static_cast<double>(boundaryFaces);
}

// 1/k for the k edges with one element among the edges around a vertex.
template <typename Ids>
double SharePerSharpEdge(const HexMesh& mesh, const Ids& edgeIds) {
  uint32_t sharpEdges = 0;
  for (int32_t edgeId : edgeIds) sharpEdges += mesh.edges[static_cast<size_t>(edgeId)].elementsAround.size() == 1;
  return 1.0 / static_cast<double>(sharpEdges);
}

// The body functions of the elements around an interior vertex, edge or face,
// 1/m each for the m elements.
template <typename Ids, typename Visit>
void VisitBodies(const LargeArray<int32_t>& bodyFunctionOf, const Ids& elementIds, int32_t bezierIndex, Visit& visit) {
  if (elementIds.empty()) return;
  const double value = 1.0 / static_cast<double>(elementIds.size());
  for (int32_t elementId : elementIds) {
    const int32_t id = bodyFunctionOf[static_cast<size_t>(elementId)];
    if (id != NoId) visit(bezierIndex, id, value);
  }
}

template <typename Visit>
void VisitVertexSlot(const HexMesh& mesh, const LargeArray<int32_t>& bodyFunctionOf, int32_t vertexId,
                     int32_t bezierIndex, Visit& visit) {
  const MeshVertex& vertex = mesh.vertices[static_cast<size_t>(vertexId)];
  const uint32_t elementCount = vertex.elementsAround.size();
  if (IsBoundary(vertex.boundaryMark) && elementCount > 1) {  // smooth boundary vertex
    const double value = SharePerBoundaryFace(mesh, vertex.facesAround);
    for (int32_t faceId : vertex.facesAround) {
      const MeshFace& face = mesh.faces[static_cast<size_t>(faceId)];
      if (!IsBoundary(face.boundaryMark)) continue;
      for (int32_t id : face.functionIds) visit(bezierIndex, id, value);
    }
  }
  if (elementCount == 1)  // corner vertex
    for (int32_t id : vertex.functionIds) visit(bezierIndex, id, 1.0);
  if (vertex.boundaryMark == BoundaryMark::SharpEdgeVertex && elementCount > 1) {  // sharp-edge vertex
    const double value = SharePerSharpEdge(mesh, vertex.edgesAround);
    for (int32_t elementId : vertex.elementsAround)
      for (int32_t edgeId : mesh.elements[static_cast<size_t>(elementId)].edgeIds) {
        const MeshEdge& edge = mesh.edges[static_cast<size_t>(edgeId)];
        if (edge.elementsAround.size() != 1) continue;
        for (int32_t end : edge.vertexIds)
          if (end == vertexId)
            for (int32_t id : edge.functionIds) visit(bezierIndex, id, value);
      }
  }
  if (!IsBoundary(vertex.boundaryMark) && vertex.boundaryMark != BoundaryMark::SharpEdgeVertex)  // interior vertex
    VisitBodies(bodyFunctionOf, vertex.elementsAround, bezierIndex, visit);
}

template <typename Visit>
void VisitEdgeSlot(const HexMesh& mesh, const LargeArray<int32_t>& bodyFunctionOf, int32_t edgeId, int32_t bezierIndex,
                   Visit& visit) {
  const MeshEdge& edge = mesh.edges[static_cast<size_t>(edgeId)];
  const uint32_t elementCount = edge.elementsAround.size();
  if (IsBoundary(edge.boundaryMark) && elementCount > 1) {  // smooth boundary edge
    const double value = SharePerBoundaryFace(mesh, edge.facesAround);
    for (int32_t elementId : edge.elementsAround)
      for (int32_t faceId : mesh.elements[static_cast<size_t>(elementId)].faceIds) {
        const MeshFace& face = mesh.faces[static_cast<size_t>(faceId)];
        if (!IsBoundary(face.boundaryMark)) continue;
        for (int32_t faceEdgeId : face.edgeIds)
          if (faceEdgeId == edgeId)
            for (int32_t id : face.functionIds) visit(bezierIndex, id, value);
      }
  }
  if (elementCount == 1)  // sharp edge
    for (int32_t id : edge.functionIds) visit(bezierIndex, id, 1.0);
  if (!IsBoundary(edge.boundaryMark) && edge.boundaryMark != BoundaryMark::SharpEdge)  // interior edge
    VisitBodies(bodyFunctionOf, edge.elementsAround, bezierIndex, visit);
}

template <typename Visit>
void VisitFaceSlot(const HexMesh& mesh, const LargeArray<int32_t>& bodyFunctionOf, int32_t faceId, int32_t bezierIndex,
                   Visit& visit) {
  const MeshFace& face = mesh.faces[static_cast<size_t>(faceId)];
  if (IsBoundary(face.boundaryMark))  // boundary face
    for (int32_t id : face.functionIds) visit(bezierIndex, id, 1.0);
  if (face.boundaryMark == BoundaryMark::Interior)  // interior face
    VisitBodies(bodyFunctionOf, face.elementsAround, bezierIndex, visit);
}

}  // namespace slot_rules_detail

// Calls visit(bezierIndex, functionId, value) for every spline function that
// acts on the element through one of its slots: the body slot, vertex slots
// 0-7, edge slots 0-11, face slots 0-5, and within a slot the cases in a fixed
// order, each tested on its own. The value is the function's Bézier extraction
// coefficient at the slot's point. The IEN lists and the extraction rows both
// come from these rules, so they always name the same functions.
template <typename Visit>
void VisitSlotFunctions(const HexMesh& mesh, const LargeArray<int32_t>& bodyFunctionOf, const HexElement& element,
                        Visit&& visit) {
  using namespace slot_rules_detail;
  for (int32_t id : element.bodyFunctionIds) visit(BezierSlotTable.body, id, 1.0);
  for (int s = 0; s < 8; ++s)
    VisitVertexSlot(mesh, bodyFunctionOf, element.vertexIds[s], BezierSlotTable.vertex[s], visit);
  for (int q = 0; q < 12; ++q) VisitEdgeSlot(mesh, bodyFunctionOf, element.edgeIds[q], BezierSlotTable.edge[q], visit);
  for (int f = 0; f < 6; ++f) VisitFaceSlot(mesh, bodyFunctionOf, element.faceIds[f], BezierSlotTable.face[f], visit);
}
