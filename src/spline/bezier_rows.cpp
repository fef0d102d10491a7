#include "spline/bezier_rows.h"

#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "mesh/progress_line.h"
#include "spline/slot_rules.h"
#include "spline/slot_walk.h"

namespace {

// Rows are sparse: only the entries that are not zero enter the hash and the
// comparison, found through a bit mask per row. Coefficients are positive or
// +0.0, never -0.0 or NaN, so equal rows have equal bits: hashing the bits
// agrees with exact equality.
uint64_t Mix(uint64_t hash) {
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDull;
  hash ^= hash >> 33;
  hash *= 0xC4CEB9FE1A85EC53ull;
  return hash ^ (hash >> 33);
}

// An odd multiplier per entry, so that equal values at different entries weigh differently.
constexpr std::array<uint64_t, 27> EntryMultipliers = [] {
  std::array<uint64_t, 27> multipliers{};
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (uint64_t& multiplier : multipliers) {
    state += 0x9E3779B97F4A7C15ull;
    multiplier = (state ^ (state >> 29)) * 0xBF58476D1CE4E5B9ull | 1;
  }
  return multipliers;
}();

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
  uint64_t hash = nonzero;
  ForEachEntry(nonzero, [&](size_t b) { hash += std::bit_cast<uint64_t>(row[b]) * EntryMultipliers[b]; });
  return Mix(hash);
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
// was set, so that hashing and comparing touch only those. A set entry is
// never zero, so the set entries are the nonzero ones.
class ElementRows {
 public:
  // Starts an element of rowCount rows, all zero.
  void Begin(uint32_t rowCount) {
    // One memset: filling with a zero row makes the compiler build the row and
    // copy it. Before the first element the rows' data() may be null, which
    // memset must not get even for no bytes.
    if (count_ != 0) std::memset(rows_.data(), 0, sizeof(BezierRow) * count_);
    std::fill_n(setEntries_.begin(), count_, 0u);
    if (rows_.size() < rowCount) {
      rows_.resize(rowCount, BezierRow{});
      setEntries_.resize(rowCount, 0);
    }
    count_ = rowCount;
  }

  void Set(uint32_t r, int32_t bezierIndex, double value) {
    rows_[r][static_cast<size_t>(bezierIndex)] = value;
    setEntries_[r] |= uint32_t{1} << bezierIndex;
  }

  // The id of row r. Within an element the rows mostly differ in which
  // entries are set, and neighbouring elements mostly have the same rows: the
  // row last met with the same set entries is tried first, without hashing
  // the values.
  int32_t Intern(BezierRowTable& table, uint32_t r) {
    int32_t& recent = recentRowBySetEntries_[(setEntries_[r] * 0x9E3779B1u) >> (32 - RecentBits)];
    if (recent == 0 || !EqualsStoredRow(table, recent, rows_[r], setEntries_[r]))
      recent = InternSparseRow(table, rows_[r], setEntries_[r]);
    return recent;
  }

 private:
  static constexpr int RecentBits = 12;
  std::vector<BezierRow> rows_;
  std::vector<uint32_t> setEntries_;
  uint32_t count_ = 0;
  std::vector<int32_t> recentRowBySetEntries_ = std::vector<int32_t>(size_t{1} << RecentBits, 0);
};

// Gives the rows of the table new ids, from 1 by first appearance over the
// elements in ascending order and their rows in order, and renames them in the
// elements' bezierRowIds and in the table's index.
void NumberRowsByFirstAppearance(HexMesh& mesh, BezierRowTable& table) {
  std::vector<int32_t> newId(table.distinctBezierRows.size() + 1, 0);
  int32_t nextId = 1;
  for (HexElement& element : mesh.elements)
    for (int32_t& id : element.bezierRowIds) {
      int32_t& renamed = newId[static_cast<size_t>(id)];
      if (renamed == 0) renamed = nextId++;
      id = renamed;
    }
  // Rows that were in the table before and no element uses keep their order, last.
  for (size_t oldId = 1; oldId < newId.size(); ++oldId)
    if (newId[oldId] == 0) newId[oldId] = nextId++;
  std::vector<BezierRow> rows(table.distinctBezierRows.size());
  std::vector<uint32_t> nonzeroEntries(table.nonzeroEntries.size());
  for (size_t oldId = 1; oldId < newId.size(); ++oldId) {
    const auto position = static_cast<size_t>(newId[oldId] - 1);
    rows[position] = table.distinctBezierRows[oldId - 1];
    nonzeroEntries[position] = table.nonzeroEntries[oldId - 1];
  }
  table.distinctBezierRows = std::move(rows);
  table.nonzeroEntries = std::move(nonzeroEntries);
  for (int32_t& id : table.index)
    if (id != 0) id = newId[static_cast<size_t>(id)];
}

}  // namespace

int32_t InternBezierRow(BezierRowTable& table, const BezierRow& row) {
  return InternSparseRow(table, row, NonzeroEntries(row));
}

void ComputeBezierCoefficients(HexMesh& mesh, BezierRowTable& table) {
  PrintProgressLine("---------3. Computing Bezier coefficients for the Hex to Quadratic-Volumetric-Spline mesh---------");
  // rowOf[function] is the function's row in the current element when
  // ien[rowOf[function]] names it; ien holds each id once.
  LargeArray<uint32_t> rowOf(mesh.controlPoints.size(), 0);
  ElementRows scratch;
  const SlotWalk walk = MakeSlotWalk(mesh);
  // The elements go in the walk's order, the rows numbered as met; they are
  // renumbered by first appearance in element order afterwards.
  ForEachElementInWalkOrder(walk, [&](int32_t elementId) {
    HexElement& element = mesh.elements[static_cast<size_t>(elementId)];
    const uint32_t rowCount = element.ien.size();
    for (uint32_t r = 0; r < rowCount; ++r) rowOf[static_cast<size_t>(element.ien[r])] = r;
    // Read through a plain pointer: the compiler would reload the list's
    // header after every entry set, as a 32-bit store might change it.
    const int32_t* ien = element.ien.data();
    scratch.Begin(rowCount);
    VisitSlotFunctions(mesh, walk.bodyFunctionOf, element, [&](int32_t bezierIndex, int32_t functionId, double value) {
      const uint32_t r = rowOf[static_cast<size_t>(functionId)];
      if (r < rowCount && ien[r] == functionId) scratch.Set(r, bezierIndex, value);
    });
    element.bezierRowIds.clear();
    element.bezierRowIds.reserve(rowCount);
    for (uint32_t r = 0; r < rowCount; ++r) element.bezierRowIds.push_back(scratch.Intern(table, r));
  });
  NumberRowsByFirstAppearance(mesh, table);
}
