#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "mesh/mesh_records.h"

// The Bézier extraction coefficients of one spline function on one element:
// entry i + 3j + 9k for the Bézier point (i, j, k).
using BezierRow = std::array<double, 27>;

// The distinct rows of the whole mesh, numbered from 1 by first appearance.
// Rows are compared exactly, value by value; a hash index finds them.
struct BezierRowTable {
  std::vector<BezierRow> distinctBezierRows;  // row id n at position n - 1
  std::vector<uint32_t> nonzeroEntries;       // per distinct row, bit b set where entry b is not zero
  std::vector<int32_t> index;                 // open addressing: 0 free, else row id
};

// The id of the row, giving it the next id when it is new.
int32_t InternBezierRow(BezierRowTable& table, const BezierRow& row);

// Fills every element's bezierRowIds, one per ien entry, and the table.
void ComputeBezierCoefficients(HexMesh& mesh, BezierRowTable& table);
