#include "spline/bezier_rows.h"

#include <bit>

#include "mesh/progress_line.h"
#include "spline/slot_functions.h"

namespace {

// Coefficients are positive or +0.0, never -0.0 or NaN, so equal rows have
// equal bits and hashing the bits agrees with exact equality.
uint64_t HashRow(const BezierRow& row) {
  uint64_t hash = 0x243F6A8885A308D3ull;
  for (double value : row) hash = (hash ^ std::bit_cast<uint64_t>(value)) * 0x9E3779B97F4A7C15ull;
  return hash ^ (hash >> 29);
}

size_t FindSlot(const BezierRowTable& table, const BezierRow& row, uint64_t hash) {
  const size_t mask = table.index.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const int32_t id = table.index[slot];
    if (id == 0 || table.distinctBezierRows[static_cast<size_t>(id - 1)] == row) return slot;
  }
}

void GrowIndex(BezierRowTable& table) {
  table.index.assign(table.index.empty() ? 1024 : 2 * table.index.size(), 0);
  for (size_t n = 0; n < table.distinctBezierRows.size(); ++n) {
    const BezierRow& row = table.distinctBezierRows[n];
    table.index[FindSlot(table, row, HashRow(row))] = static_cast<int32_t>(n + 1);
  }
}

}  // namespace

int32_t InternBezierRow(BezierRowTable& table, const BezierRow& row) {
  if (2 * (table.distinctBezierRows.size() + 1) > table.index.size()) GrowIndex(table);
  const size_t slot = FindSlot(table, row, HashRow(row));
  if (table.index[slot] == 0) {
    table.distinctBezierRows.push_back(row);
    table.index[slot] = static_cast<int32_t>(table.distinctBezierRows.size());
  }
  return table.index[slot];
}

void ComputeBezierCoefficients(HexMesh& mesh, BezierRowTable& table) {
  PrintProgressLine("---------3. Computing Bezier coefficients for the Hex to Quadratic-Volumetric-Spline mesh---------");
  // rowOf[function] is the function's row in the current element when
  // ien[rowOf[function]] names it; ien holds each id once.
  std::vector<uint32_t> rowOf(mesh.controlPoints.size(), 0);
  std::vector<BezierRow> rows;
  for (HexElement& element : mesh.elements) {
    const uint32_t rowCount = element.ien.size();
    rows.assign(rowCount, BezierRow{});
    for (uint32_t r = 0; r < rowCount; ++r) rowOf[static_cast<size_t>(element.ien[r])] = r;
    VisitSlotFunctions(mesh, element, [&](int32_t bezierIndex, int32_t functionId, double value) {
      const uint32_t r = rowOf[static_cast<size_t>(functionId)];
      if (r < rowCount && element.ien[r] == functionId) rows[r][static_cast<size_t>(bezierIndex)] = value;
    });
    element.bezierRowIds.clear();
    element.bezierRowIds.reserve(rowCount);
    for (const BezierRow& row : rows) element.bezierRowIds.push_back(InternBezierRow(table, row));
  }
}
