#include "spline/ien.h"

#include <algorithm>
#include <vector>

#include "mesh/progress_line.h"
#include "spline/slot_functions.h"

void ComputeIENArray(HexMesh& mesh) {
  PrintProgressLine("---------2. Computing the IEN array for the Hex to Quadratic-Volumetric-Spline mesh--------- ");
  // A function reaches an element through many slots (a neighbour's body
  // function once per shared vertex, edge and face); marking the element it
  // was last gathered for keeps each id once without sorting the repeats.
  LargeArray<int32_t> gatheredFor(mesh.controlPoints.size(), NoId);
  std::vector<int32_t> gathered;
  const SlotWalk walk = MakeSlotWalk(mesh);
  // Each element's list depends on nothing but the mesh, so the elements go
  // in the walk's order.
  for (size_t i = 0; i < walk.elementOrder.size(); ++i) {
    PrefetchAhead(walk, i);
    const int32_t a = walk.elementOrder[i];
    HexElement& element = mesh.elements[static_cast<size_t>(a)];
    gathered.clear();
    VisitSlotFunctions(walk, element, [&](int32_t, int32_t functionId, double) __attribute__((always_inline)) {
      int32_t& mark = gatheredFor[static_cast<size_t>(functionId)];
      if (mark == a) return;
      mark = a;
      gathered.push_back(functionId);
    });
    std::sort(gathered.begin(), gathered.end());
    element.ien.clear();
    element.ien.reserve(static_cast<uint32_t>(gathered.size()));
    for (int32_t id : gathered) element.ien.push_back(id);
  }
}
