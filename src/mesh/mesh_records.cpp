#include "mesh/mesh_records.h"

#include <algorithm>

bool MeshEdgeEquals(const MeshEdge& a, const MeshEdge& b) {
  const auto& p = a.vertexIds;
  const auto& q = b.vertexIds;
  return (p[0] == q[0] && p[1] == q[1]) || (p[0] == q[1] && p[1] == q[0]);
}

bool MeshFaceEquals(const MeshFace& a, const MeshFace& b) {
  std::array<int32_t, 4> p = a.vertexIds;
  std::array<int32_t, 4> q = b.vertexIds;
  std::sort(p.begin(), p.end());
  std::sort(q.begin(), q.end());
  return p == q;
}
