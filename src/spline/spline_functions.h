#pragma once

#include "mesh/mesh_records.h"

// Sets the SharpEdge and SharpEdgeVertex marks and creates every spline
// function with its control point: per element its body function, then the
// functions of the boundary faces, corner vertices and sharp edges it holds.
void GenerateSplineFunctions(HexMesh& mesh);
