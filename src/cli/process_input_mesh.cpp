#include "cli/process_input_mesh.h"

#include "cli/input_path.h"
#include "mesh/connectivity.h"
#include "mesh/vtk_reader.h"
#include "spline/build_spline.h"

Status ProcessInputMesh(std::string reducedPath) {
  const std::string meshStem = MeshStemOf(reducedPath);
  HexMesh mesh;
  if (Status read = ReadInputVTK(mesh, meshStem); !read.ok()) return read;
  InitialConnect(mesh);
  return BuildSplineAndWriteBEXT(mesh, InputFileName(meshStem));
}
