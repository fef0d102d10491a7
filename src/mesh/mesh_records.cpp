#include "mesh/mesh_records.h"

#include <algorithm>

namespace {

// The connectivity finds faces by their sorted vertex ids and compares two
// records only where an element repeats a vertex id, so this runs rarely.
std::array<int32_t, 4> Sorted(std::array<int32_t, 4> ids) {
  std::ranges::sort(ids);
  return ids;
}

}  // namespace

bool MeshEdgeEquals(const MeshEdge& a, const MeshEdge& b) {
  const auto& p = a.vertexIds;
  const auto& q = b.vertexIds;
  return (p[0] == q[0] && p[1] == q[1]) || (p[0] == q[1] && p[1] == q[0]);
}

bool MeshFaceEquals(const MeshFace& a, const MeshFace& b) { return Sorted(a.vertexIds) == Sorted(b.vertexIds); }
