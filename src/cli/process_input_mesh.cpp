#include "cli/process_input_mesh.h"

#include <new>

#include "cli/input_path.h"
#include "mesh/connectivity.h"
#include "mesh/vtk_reader.h"
#include "spline/build_spline.h"

Status ProcessInputMesh(std::string reducedPath) {
  const std::string meshStem = MeshStemOf(reducedPath);
  const std::string fileName = InputFileName(meshStem);
  std::string meshSize;  // known once the mesh has been read
  // Caught outside the mesh's scope, so its memory is free again when the
  // message is made.
  try {
    HexMesh mesh;
    if (Status read = ReadInputVTK(mesh, meshStem); !read.ok()) return read;
    meshSize = " " + std::to_string(mesh.vertices.size()) + " points and " + std::to_string(mesh.elements.size()) +
               " hexahedra";
    InitialConnect(mesh);
    return BuildSplineAndWriteBEXT(mesh, fileName);
  } catch (const std::bad_alloc&) {
    return {fileName + ": not enough memory to convert" + (meshSize.empty() ? " the mesh" : meshSize)};
  }
}
