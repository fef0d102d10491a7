#include "mesh/mesh_records.h"

#include <algorithm>

namespace {

// A sorting network: the connectivity compares faces millions of times.
std::array<int32_t, 4> Sorted(std::array<int32_t, 4> ids) {
  auto order = [&](size_t i, size_t j) {
    if (ids[j] < ids[i]) std::swap(ids[i], ids[j]);
  };
  order(0, 1);
  order(2, 3);
  order(0, 2);
  order(1, 3);
  order(1, 2);
  return ids;
}

}  // namespace

bool MeshEdgeEquals(const MeshEdge& a, const MeshEdge& b) {
  const auto& p = a.vertexIds;
  const auto& q = b.vertexIds;
  return (p[0] == q[0] && p[1] == q[1]) || (p[0] == q[1] && p[1] == q[0]);
}

bool MeshFaceEquals(const MeshFace& a, const MeshFace& b) { return Sorted(a.vertexIds) == Sorted(b.vertexIds); }
