#include "spline/bezier_rows.h"

#include <bit>

#include "mesh/progress_line.h"
#include "spline/slot_functions.h"

namespace {

// Rows are sparse: only the entries that are not zero enter the hash and the
// comparison, found through a bit mask per row. Coefficients are positive or
// +0.0, never -0.0 or NaN, so equal rows have equal bits: hashing the bits
// agrees with exact equality.
uint64_t HashEntry(size_t bezierIndex, double value) {
  uint64_t hash = std::bit_cast<uint64_t>(value) + bezierIndex * 0x9E3779B97F4A7C15ull;
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDull;
  hash ^= hash >> 33;
  hash *= 0xC4CEB9FE1A85EC53ull;
  return hash ^ (hash >> 33);
}

template <typename Each>
void ForEachEntry(uint32_t nonzero, Each each) {
  for (uint32_t bits = nonzero; bits != 0; bits &= bits - 1) each(static_cast<size_t>(std::countr_zero(bits)));
}

uint32_t NonzeroEntries(const BezierRow& row) {
  uint32_t nonzero = 0;
  for (size_t b = 0; b < row.size(); ++b)
    if (row[b] != 0.0) nonzero |= uint32_t{1} << b;
  return nonzero;
}

uint64_t HashRow(const BezierRow& row, uint32_t nonzero) {
  uint64_t hash = 0;
  ForEachEntry(nonzero, [&](size_t b) { hash += HashEntry(b, row[b]); });
  return hash;
}

bool EqualsStoredRow(const BezierRowTable& table, int32_t id, const BezierRow& row, uint32_t nonzero) {
  const auto n = static_cast<size_t>(id - 1);
  if (table.nonzeroEntries[n] != nonzero) return false;
  const BezierRow& stored = table.distinctBezierRows[n];
  bool equal = true;
  ForEachEntry(nonzero, [&](size_t b) { equal = equal && stored[b] == row[b]; });
  return equal;
}

size_t FindSlot(const BezierRowTable& table, const BezierRow& row, uint32_t nonzero, uint64_t hash) {
  const size_t mask = table.index.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const int32_t id = table.index[slot];
    if (id == 0 || EqualsStoredRow(table, id, row, nonzero)) return slot;
  }
}

void GrowIndex(BezierRowTable& table) {
  table.index.assign(table.index.empty() ? 1024 : 2 * table.index.size(), 0);
  for (size_t n = 0; n < table.distinctBezierRows.size(); ++n) {
    const BezierRow& row = table.distinctBezierRows[n];
    const uint32_t nonzero = table.nonzeroEntries[n];
    table.index[FindSlot(table, row, nonzero, HashRow(row, nonzero))] = static_cast<int32_t>(n + 1);
  }
}

int32_t InternSparseRow(BezierRowTable& table, const BezierRow& row, uint32_t nonzero) {
  if (2 * (table.distinctBezierRows.size() + 1) > table.index.size()) GrowIndex(table);
  const size_t slot = FindSlot(table, row, nonzero, HashRow(row, nonzero));
  if (table.index[slot] == 0) {
    table.distinctBezierRows.push_back(row);
    table.nonzeroEntries.push_back(nonzero);
    table.index[slot] = static_cast<int32_t>(table.distinctBezierRows.size());
  }
  return table.index[slot];
}

// The rows of one element while they are filled, with a bit per entry that
// was set, so that hashing and clearing touch only those.
struct ElementRows {
  std::vector<BezierRow> rows;
  std::vector<uint32_t> setEntries;

  void Resize(uint32_t rowCount) {
    if (rows.size() < rowCount) {
      rows.resize(rowCount, BezierRow{});
      setEntries.resize(rowCount, 0);
    }
  }

  // The row's id in the table; leaves the row zeroed for the next element.
  // A set entry is never zero, so the set entries are the nonzero ones.
  int32_t Intern(BezierRowTable& table, uint32_t r) {
    BezierRow& row = rows[r];
    const int32_t id = InternSparseRow(table, row, setEntries[r]);
    ForEachEntry(setEntries[r], [&](size_t b) { row[b] = 0.0; });
    setEntries[r] = 0;
    return id;
  }
};

}  // namespace

int32_t InternBezierRow(BezierRowTable& table, const BezierRow& row) {
  return InternSparseRow(table, row, NonzeroEntries(row));
}

void ComputeBezierCoefficients(HexMesh& mesh, BezierRowTable& table) {
  PrintProgressLine("---------3. Computing Bezier coefficients for the Hex to Quadratic-Volumetric-Spline mesh---------");
  // rowOf[function] is the function's row in the current element when
  // ien[rowOf[function]] names it; ien holds each id once.
  std::vector<uint32_t> rowOf(mesh.controlPoints.size(), 0);
  ElementRows scratch;
  const SlotWalk walk = MakeSlotWalk(mesh);
  for (size_t a = 0; a < mesh.elements.size(); ++a) {
    PrefetchAhead(walk, static_cast<size_t>(a));
    HexElement& element = mesh.elements[a];
    const uint32_t rowCount = element.ien.size();
    scratch.Resize(rowCount);
    for (uint32_t r = 0; r < rowCount; ++r) rowOf[static_cast<size_t>(element.ien[r])] = r;
    VisitSlotFunctions(walk, element, [&](int32_t bezierIndex, int32_t functionId, double value) {
      const uint32_t r = rowOf[static_cast<size_t>(functionId)];
      if (r >= rowCount || element.ien[r] != functionId) return;
      scratch.rows[r][static_cast<size_t>(bezierIndex)] = value;
      scratch.setEntries[r] |= uint32_t{1} << bezierIndex;
    });
    element.bezierRowIds.clear();
    element.bezierRowIds.reserve(rowCount);
    for (uint32_t r = 0; r < rowCount; ++r) element.bezierRowIds.push_back(scratch.Intern(table, r));
  }
}
