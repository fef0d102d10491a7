#pragma once

#include "mesh/mesh_records.h"

// Fills every element's ien: the ids of all spline functions that act on it,
// ascending, each once.
void ComputeIENArray(HexMesh& mesh);
