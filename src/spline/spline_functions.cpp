#include "spline/spline_functions.h"

#include <array>
#include <cstddef>

#include "mesh/progress_line.h"

namespace {

// The centroid of an element's 8 or a face's 4 vertices. Each coordinate is
// summed in list order from +0.0 with no contraction: the written digits
// depend on this exact order of double operations. The weight 1/Count is exact.
template <size_t Count>
ControlPoint Centroid(const HexMesh& mesh, const std::array<int32_t, Count>& vertexIds, int32_t id) {
  constexpr double weight = 1.0 / Count;
  ControlPoint point{id, 0.0, 0.0, 0.0};
  for (int32_t vertexId : vertexIds) {
    const MeshVertex& vertex = mesh.vertices[static_cast<size_t>(vertexId)];
    point.x += weight * vertex.x;
    point.y += weight * vertex.y;
    point.z += weight * vertex.z;
  }
  return point;
}

ControlPoint EdgeMidpoint(const HexMesh& mesh, const MeshEdge& edge, int32_t id) {
  const MeshVertex& a = mesh.vertices[static_cast<size_t>(edge.vertexIds[0])];
  const MeshVertex& b = mesh.vertices[static_cast<size_t>(edge.vertexIds[1])];
  return {id, 0.5 * a.x + 0.5 * b.x, 0.5 * a.y + 0.5 * b.y, 0.5 * a.z + 0.5 * b.z};
}

// Every edge is an edge of some element, so a sweep over the edges array marks
// what a pass over the elements' edge slots would, reading the records in order.
void MarkSharpEdges(HexMesh& mesh) {
  for (MeshEdge& edge : mesh.edges)
    if (edge.elementsAround.size() == 1) edge.boundaryMark = BoundaryMark::SharpEdge;
}

// A vertex becomes a sharp-edge vertex when a sharp edge ends at it; such an
// edge is a slot of the one element that holds it, whose vertex slots hold
// both its ends, so the sweep over the edges finds every case.
void MarkSharpEdgeVertices(HexMesh& mesh) {
  for (const MeshEdge& edge : mesh.edges) {
    if (edge.boundaryMark != BoundaryMark::SharpEdge) continue;
    for (int32_t vertexId : edge.vertexIds) {
      MeshVertex& vertex = mesh.vertices[static_cast<size_t>(vertexId)];
      if (vertex.boundaryMark == BoundaryMark::Boundary && vertex.elementsAround.size() > 1)
        vertex.boundaryMark = BoundaryMark::SharpEdgeVertex;
    }
  }
}

}  // namespace

void GenerateSplineFunctions(HexMesh& mesh) {
  PrintProgressLine("---------1. Generation of the Hex to Quadratic-Volumetric-Spline mesh begins--------- ");
  MarkSharpEdges(mesh);
  MarkSharpEdgeVertices(mesh);

  // Unless an element repeats a vertex id, there is at most one function per
  // element, face, vertex and edge. Pages of the bound that are never written
  // never become resident, and the array does not move while it grows.
  mesh.controlPoints.reserve(mesh.controlPoints.size() + mesh.elements.size() + mesh.faces.size() + mesh.vertices.size() +
                             mesh.edges.size());
  int32_t nextId = 0;
  for (HexElement& element : mesh.elements) {
    element.bodyFunctionIds.push_back(nextId);
    mesh.controlPoints.push_back(Centroid(mesh, element.vertexIds, nextId++));
    for (int32_t faceId : element.faceIds) {
      MeshFace& face = mesh.faces[static_cast<size_t>(faceId)];
      if (face.boundaryMark != BoundaryMark::Boundary) continue;
      face.functionIds.push_back(nextId);
      mesh.controlPoints.push_back(Centroid(mesh, face.vertexIds, nextId++));
    }
    for (int32_t vertexId : element.vertexIds) {
      MeshVertex& vertex = mesh.vertices[static_cast<size_t>(vertexId)];
      if (vertex.elementsAround.size() != 1) continue;
      vertex.functionIds.push_back(nextId);
      mesh.controlPoints.push_back({nextId++, vertex.x, vertex.y, vertex.z});
    }
    for (int32_t edgeId : element.edgeIds) {
      MeshEdge& edge = mesh.edges[static_cast<size_t>(edgeId)];
      if (edge.elementsAround.size() != 1) continue;
      edge.functionIds.push_back(nextId);
      mesh.controlPoints.push_back(EdgeMidpoint(mesh, edge, nextId++));
    }
  }
}
