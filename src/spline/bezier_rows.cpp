#include "spline/bezier_rows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "mesh/progress_line.h"
#include "spline/slot_rules.h"
#include "spline/slot_walk.h"

namespace {

// Rows are sparse: only the entries that were set enter the hash and the
// comparison, named by a bit mask per row. Coefficients are positive, never
// -0.0 or NaN, so equal rows have equal bits: hashing the bits agrees with
// exact equality.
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
void ForEachEntry(uint32_t setEntries, Each each) {
  for (uint32_t bits = setEntries; bits != 0; bits &= bits - 1) each(static_cast<size_t>(std::countr_zero(bits)));
}

uint64_t HashRow(const BezierRow& row, uint32_t setEntries) {
  uint64_t hash = setEntries;
  ForEachEntry(setEntries, [&](size_t b) { hash += std::bit_cast<uint64_t>(row[b]) * EntryMultipliers[b]; });
  return Mix(hash);
}

// The distinct rows in the order they were first met, ids from 1, found
// through an index with open addressing.
class DistinctRows {
 public:
  // The id of the row, the next one when the row is new.
  int32_t Intern(const BezierRow& row, uint32_t setEntries) {
    if (2 * (rows_.size() + 1) > index_.size()) GrowIndex();
    const size_t slot = FindSlot(row, setEntries);
    if (index_[slot] == 0) {
      rows_.push_back(row);
      setEntries_.push_back(setEntries);
      index_[slot] = static_cast<int32_t>(rows_.size());
    }
    return index_[slot];
  }

  bool Holds(int32_t id, const BezierRow& row, uint32_t setEntries) const {
    const auto n = static_cast<size_t>(id - 1);
    if (setEntries_[n] != setEntries) return false;
    const BezierRow& stored = rows_[n];
    bool equal = true;
    ForEachEntry(setEntries, [&](size_t b) { equal = equal && stored[b] == row[b]; });
    return equal;
  }

  const BezierRow& Row(int32_t id) const { return rows_[static_cast<size_t>(id - 1)]; }
  size_t size() const { return rows_.size(); }

 private:
  size_t FindSlot(const BezierRow& row, uint32_t setEntries) const {
    const size_t mask = index_.size() - 1;
    for (size_t slot = HashRow(row, setEntries) & mask;; slot = (slot + 1) & mask)
      if (index_[slot] == 0 || Holds(index_[slot], row, setEntries)) return slot;
  }

  void GrowIndex() {
    index_.assign(index_.empty() ? 1024 : 2 * index_.size(), 0);
    for (size_t n = 0; n < rows_.size(); ++n) index_[FindSlot(rows_[n], setEntries_[n])] = static_cast<int32_t>(n + 1);
  }

  std::vector<BezierRow> rows_;
  std::vector<uint32_t> setEntries_;  // per row, bit b set where entry b was set
  std::vector<int32_t> index_;        // 0 free, else a row id
};

// The rows of the element being built: row r belongs to the function ien[r].
class ElementRows {
 public:
  explicit ElementRows(size_t functionCount) : rowOf_(functionCount, 0) {}

  // Starts the element's rows, all zero.
  void Begin(const IdList<27>& ien) {
    // One memset: filling with a zero row makes the compiler build the row and
    // copy it. Before the first element the rows' data() may be null, which
    // memset must not get even for no bytes.
    if (count_ != 0) std::memset(rows_.data(), 0, sizeof(BezierRow) * count_);
    std::fill_n(setEntries_.begin(), count_, 0u);
    count_ = ien.size();
    if (rows_.size() < count_) {
      rows_.resize(count_, BezierRow{});
      setEntries_.resize(count_, 0);
    }
    ien_ = ien.data();
    for (uint32_t r = 0; r < count_; ++r) rowOf_[static_cast<size_t>(ien_[r])] = r;
  }

  // Sets entry bezierIndex of the function's row; a function outside the ien has none.
  void Set(int32_t bezierIndex, int32_t functionId, double value) {
    const uint32_t r = rowOf_[static_cast<size_t>(functionId)];
    if (r >= count_ || ien_[r] != functionId) return;
    rows_[r][static_cast<size_t>(bezierIndex)] = value;
    setEntries_[r] |= uint32_t{1} << bezierIndex;
  }

  // Replaces ids with the id of each row, in ien order. Within an element the
  // rows mostly differ in which entries are set, and neighbouring elements
  // mostly have the same rows: the row last met with the same set entries is
  // tried first, without hashing the values.
  void Intern(DistinctRows& distinct, IdList<27>& ids) {
    ids.clear();
    ids.reserve(count_);
    for (uint32_t r = 0; r < count_; ++r) {
      int32_t& recent = recentRowBySetEntries_[(setEntries_[r] * 0x9E3779B1u) >> (32 - RecentBits)];
      if (recent == 0 || !distinct.Holds(recent, rows_[r], setEntries_[r]))
        recent = distinct.Intern(rows_[r], setEntries_[r]);
      ids.push_back(recent);
    }
  }

 private:
  static constexpr int RecentBits = 12;
  // rowOf_[f] is function f's row when ien_[rowOf_[f]] is f (ien holds each
  // id once): a lookup instead of a scan of the ien at every visit.
  LargeArray<uint32_t> rowOf_;
  // A plain pointer: the compiler would reload the list's header after every
  // entry set, as a 32-bit store might change it.
  const int32_t* ien_ = nullptr;
  uint32_t count_ = 0;
  std::vector<BezierRow> rows_;
  std::vector<uint32_t> setEntries_;  // per row, bit b set where entry b was set; a set entry is never zero
  std::vector<int32_t> recentRowBySetEntries_ = std::vector<int32_t>(size_t{1} << RecentBits, 0);
};

// Gives the rows, numbered in the order met, their ids by first appearance
// over the elements in order and their rows in order, and returns the rows in
// the order of those ids.
std::vector<BezierRow> NumberRowsByFirstAppearance(HexMesh& mesh, const DistinctRows& distinct) {
  std::vector<int32_t> newId(distinct.size() + 1, 0);
  std::vector<BezierRow> rows;
  rows.reserve(distinct.size());
  for (HexElement& element : mesh.elements)
    for (int32_t& id : element.bezierRowIds) {
      int32_t& renamed = newId[static_cast<size_t>(id)];
      if (renamed == 0) {
        rows.push_back(distinct.Row(id));
        renamed = static_cast<int32_t>(rows.size());
      }
      id = renamed;
    }
  return rows;
}

}  // namespace

void ComputeBezierCoefficients(HexMesh& mesh, BezierRowTable& table) {
  PrintProgressLine("---------3. Computing Bezier coefficients for the Hex to Quadratic-Volumetric-Spline mesh---------");
  ElementRows rows(mesh.controlPoints.size());
  DistinctRows distinct;
  const SlotWalk walk = MakeSlotWalk(mesh);
  // Each element's rows depend on nothing but the mesh, so the walk's order
  // serves; the ids it gives are renumbered by first appearance afterwards.
  ForEachElementInWalkOrder(walk, [&](int32_t elementId) {
    HexElement& element = mesh.elements[static_cast<size_t>(elementId)];
    rows.Begin(element.ien);
    auto set = [&](int32_t bezierIndex, int32_t functionId, double value) { rows.Set(bezierIndex, functionId, value); };
    VisitSlotFunctions(mesh, walk.bodyFunctionOf, element, set);
    rows.Intern(distinct, element.bezierRowIds);
  });
  table.distinctBezierRows = NumberRowsByFirstAppearance(mesh, distinct);
}
