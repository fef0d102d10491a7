#pragma once

#include <string>
#include <string_view>

#include "mesh/mesh_records.h"
#include "mesh/status.h"

// Reads the points and 8-node cells of a legacy ASCII VTK unstructured grid
// from the text of a whole file into mesh.vertices and mesh.elements.
// fileName appears in the error messages ("name:line: what").
Status ParseVTK(std::string_view text, std::string_view fileName, HexMesh& mesh);

// The mesh file that a mesh stem names.
std::string InputFileName(const std::string& meshStem);

// Reads the file meshStem + ".vtk" into the freshly constructed mesh and
// prints "Reading the input is done!" when it succeeds.
Status ReadInputVTK(HexMesh& mesh, std::string meshStem);
