#pragma once

#include <array>
#include <vector>

#include "mesh/mesh_records.h"

// The Bézier extraction coefficients of one spline function on one element:
// entry i + 3j + 9k for the Bézier point (i, j, k).
using BezierRow = std::array<double, 27>;

// The distinct rows of the whole mesh, compared exactly, value by value, and
// numbered from 1 by first appearance over the elements and their rows in order.
struct BezierRowTable {
  std::vector<BezierRow> distinctBezierRows;  // row id n at position n - 1
};

// Fills every element's bezierRowIds, one per ien entry, and the table.
void ComputeBezierCoefficients(HexMesh& mesh, BezierRowTable& table);
