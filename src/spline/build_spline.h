#pragma once

#include <string>

#include "mesh/mesh_records.h"
#include "mesh/status.h"

// Turns the connected mesh into a tri-quadratic spline and writes it to
// vtkFileName + "_to_BEXT.k": functions and control points, IEN lists,
// Bézier extraction rows, then the file. Fails only when the file cannot be
// written; the closing line is printed either way.
Status BuildSplineAndWriteBEXT(HexMesh& mesh, std::string vtkFileName);
