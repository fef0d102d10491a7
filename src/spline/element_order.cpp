#include "spline/element_order.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// A grid of 1024 cells per axis keeps neighbours close enough, and a key with
// the element id below it fits one 64-bit word, which sorts fast.
constexpr int BitsPerAxis = 10;

// The 10 bits of v spread to every third bit.
uint64_t SpreadBits(uint64_t v) {
  v &= (uint64_t{1} << BitsPerAxis) - 1;
  v = (v | v << 16) & 0x30000FFull;
  v = (v | v << 8) & 0x300F00Full;
  v = (v | v << 4) & 0x30C30C3ull;
  v = (v | v << 2) & 0x9249249ull;
  return v;
}

struct Axis {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();

  void Include(double value) {
    low = std::min(low, value);
    high = std::max(high, value);
  }
  // The cell of value in [low, high]; a flat or overflowing extent has one cell.
  // Dividing first keeps the quotient in [0, 1] even for the tiniest extents.
  uint64_t Cell(double value) const {
    const double extent = high - low;
    if (!(extent > 0.0 && std::isfinite(extent))) return 0;
    return static_cast<uint64_t>((value - low) / extent * ((uint64_t{1} << BitsPerAxis) - 1));
  }
};

}  // namespace

std::vector<int32_t> LocalityOrder(const HexMesh& mesh, const LargeArray<int32_t>& bodyFunctionOf) {
  std::array<Axis, 3> axes;
  for (int32_t id : bodyFunctionOf) {
    if (id == NoId) continue;
    const ControlPoint& point = mesh.controlPoints[static_cast<size_t>(id)];
    axes[0].Include(point.x);
    axes[1].Include(point.y);
    axes[2].Include(point.z);
  }

  // The curve's key above, the element id below: no two keys are equal, so
  // the order is the same on every run and holds each element once.
  std::vector<uint64_t> keyed(bodyFunctionOf.size());
  for (size_t a = 0; a < bodyFunctionOf.size(); ++a) {
    uint64_t key = 0;
    if (const int32_t id = bodyFunctionOf[a]; id != NoId) {
      const ControlPoint& point = mesh.controlPoints[static_cast<size_t>(id)];
      key = SpreadBits(axes[0].Cell(point.x)) | SpreadBits(axes[1].Cell(point.y)) << 1 |
            SpreadBits(axes[2].Cell(point.z)) << 2;
    }
    keyed[a] = key << 32 | a;
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<int32_t> order(keyed.size());
  for (size_t i = 0; i < keyed.size(); ++i) order[i] = static_cast<int32_t>(keyed[i] & 0xFFFFFFFFu);
  return order;
}
