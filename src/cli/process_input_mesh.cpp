#include "cli/process_input_mesh.h"

#include <new>

#include "cli/input_path.h"
#include "mesh/connectivity.h"
#include "mesh/vtk_reader.h"
#include "spline/build_spline.h"

Status ProcessInputMesh(std::string reducedPath) {
  const std::string meshStem = MeshStemOf(reducedPath);
  const std::string fileName = InputFileName(meshStem);
  size_t pointCount = 0;
  size_t hexahedronCount = 0;
  // Caught outside the mesh's scope, so its memory is free again when the
  // message is made.
  try {
    HexMesh mesh;
    if (Status read = ReadInputVTK(mesh, meshStem); !read.ok()) return read;
    pointCount = mesh.vertices.size();
    hexahedronCount = mesh.elements.size();
    InitialConnect(mesh);
    return BuildSplineAndWriteBEXT(mesh, fileName);
  } catch (const std::bad_alloc&) {
    return {fileName + ": not enough memory to convert " + std::to_string(pointCount) + " points and " +
            std::to_string(hexahedronCount) + " hexahedra"};
  }
}
