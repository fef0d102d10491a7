#pragma once

#include <cstddef>
#include <vector>

#include "mesh/mesh_records.h"
#include "mesh/prefetch.h"
#include "spline/element_order.h"
#include "spline/slot_rules.h"

// How the IEN and Bézier stages go over the elements. Their results do not
// depend on the order of the elements, so they take LocalityOrder: on a mesh
// whose numbering has no locality, neighbouring elements then read the same
// records one shortly after the other, while those are still in cache.
struct SlotWalk {
  const HexMesh& mesh;
  LargeArray<int32_t> bodyFunctionOf;  // BodyFunctionOfEachElement, which the slot rules read
  std::vector<int32_t> elementOrder;   // LocalityOrder of the elements
};

inline SlotWalk MakeSlotWalk(const HexMesh& mesh) {
  SlotWalk walk{mesh, BodyFunctionOfEachElement(mesh), {}};
  walk.elementOrder = LocalityOrder(mesh, walk.bodyFunctionOf);
  return walk;
}

namespace slot_walk_detail {

// The vertex, edge and face records that the slot rules read for the element.
inline void PrefetchSlotRecords(const SlotWalk& walk, const HexElement& element) {
  for (int32_t id : element.vertexIds) PrefetchRecord(walk.mesh.vertices[static_cast<size_t>(id)]);
  for (int32_t id : element.edgeIds) PrefetchRecord(walk.mesh.edges[static_cast<size_t>(id)]);
  for (int32_t id : element.faceIds) PrefetchRecord(walk.mesh.faces[static_cast<size_t>(id)]);
}

// The body functions of the element's neighbours, found through the vertex
// records; those must have been requested a few elements before.
inline void PrefetchNeighbourBodies(const SlotWalk& walk, const HexElement& element) {
  for (int32_t vertexId : element.vertexIds)
    for (int32_t elementId : walk.mesh.vertices[static_cast<size_t>(vertexId)].elementsAround)
      PrefetchLine(&walk.bodyFunctionOf[static_cast<size_t>(elementId)]);
}

// Requests what the elements ahead of position i of the order will read, in
// three steps, each reading what the step before brought in: the element
// record, then the records its slots name, then the body functions those lead to.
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

}  // namespace slot_walk_detail

// Calls each(elementId) for every element in the walk's order. Even in that
// order most records an element reads are cache misses on a mesh without
// locality, so the records of the elements ahead are requested in advance and
// their loads overlap.
template <typename Each>
void ForEachElementInWalkOrder(const SlotWalk& walk, Each&& each) {
  for (size_t i = 0; i < walk.elementOrder.size(); ++i) {
    slot_walk_detail::PrefetchAhead(walk, i);
    each(walk.elementOrder[i]);
  }
}
