#pragma once

#include <string>

#include "mesh/status.h"

// Runs one conversion on the run's own mesh: reads the mesh file named by the
// reduced path, connects it, builds the spline and writes the result file.
Status ProcessInputMesh(std::string reducedPath);
