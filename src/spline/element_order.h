#pragma once

#include <cstdint>
#include <vector>

#include "mesh/mesh_records.h"

// The element ids sorted along a Z-order curve through the elements' control
// points (their centroids), ties by id. Stages whose results do not depend on
// the order in which they visit the elements walk them in this order: on a
// mesh whose numbering has no locality, neighbouring elements then read the
// same records one shortly after the other, while those are still in cache.
// bodyFunctionOf[a] is element a's body function, or NoId (sorted first).
std::vector<int32_t> LocalityOrder(const HexMesh& mesh, const LargeArray<int32_t>& bodyFunctionOf);
