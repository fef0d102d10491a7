#include "spline/ien.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "mesh/progress_line.h"
#include "spline/slot_rules.h"
#include "spline/slot_walk.h"

namespace {

using FourIds = int32_t __attribute__((vector_size(16)));
constexpr size_t RankedAtMost = 32;

// Appends the ids in ascending order; they must be distinct. Up to 32 ids,
// the usual count, each goes straight to its rank, the number of smaller ids,
// which two equal ids would share. The ranks are counted four at a time
// without a branch: std::sort mispredicts about every other comparison on the
// unordered lists of meshes without locality.
void AppendAscending(std::vector<int32_t>& ids, IdList<27>& list) {
  const size_t count = ids.size();
  if (count > RankedAtMost) {
    std::sort(ids.begin(), ids.end());
    for (int32_t id : ids) list.push_back(id);
    return;
  }
  // Padding above every id counts as smaller than none.
  int32_t padded[RankedAtMost];
  std::fill(std::copy(ids.begin(), ids.end(), padded), padded + RankedAtMost, INT32_MAX);
  FourIds groups[RankedAtMost / 4];
  std::memcpy(groups, padded, sizeof groups);
  int32_t ascending[RankedAtMost];
  for (size_t i = 0; i < count; ++i) {
    const FourIds id = FourIds{} + padded[i];
    FourIds smaller{};
    for (const FourIds& group : groups) smaller -= group < id;  // a true lane is -1
    ascending[smaller[0] + smaller[1] + smaller[2] + smaller[3]] = padded[i];
  }
  for (size_t r = 0; r < count; ++r) list.push_back(ascending[r]);
}

}  // namespace

void ComputeIENArray(HexMesh& mesh) {
  PrintProgressLine("---------2. Computing the IEN array for the Hex to Quadratic-Volumetric-Spline mesh--------- ");
  // A function reaches an element through many slots (a neighbour's body
  // function once per shared vertex, edge and face); marking the element it
  // was last gathered for keeps each id once, as AppendAscending needs,
  // without sorting the repeats.
  LargeArray<int32_t> gatheredFor(mesh.controlPoints.size(), NoId);
  std::vector<int32_t> gathered;
  const SlotWalk walk = MakeSlotWalk(mesh);
  // Each element's list depends on nothing but the mesh, so the walk's order serves.
  ForEachElementInWalkOrder(walk, [&](int32_t a) {
    HexElement& element = mesh.elements[static_cast<size_t>(a)];
    gathered.clear();
    auto gather = [&](int32_t, int32_t functionId, double) __attribute__((always_inline)) {
      int32_t& mark = gatheredFor[static_cast<size_t>(functionId)];
      if (mark == a) return;
      mark = a;
      gathered.push_back(functionId);
    };
    VisitSlotFunctions(mesh, walk.bodyFunctionOf, element, gather);
    element.ien.clear();
    element.ien.reserve(static_cast<uint32_t>(gathered.size()));
    AppendAscending(gathered, element.ien);
  });
}
