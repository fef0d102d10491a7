/*
 * Runs the spline stages in a fixed order, each reading what the earlier ones filled in, then
 * writes the file and returns its status after printing the closing line.
 */
#include "spline/build_spline.h"

#include "mesh/progress_line.h"
#include "spline/bext_writer.h"
#include "spline/bezier_rows.h"
#include "spline/ien.h"
#include "spline/spline_functions.h"

Status BuildSplineAndWriteBEXT(HexMesh& mesh, std::string vtkFileName) {
  GenerateSplineFunctions(mesh);
  ComputeIENArray(mesh);
  const IenSizeCounts ienSizeCounts = CountIenSizes(mesh);
  BezierRowTable rows;
  // Must follow ComputeIENArray: each element's rows are built in the order of its ien entries.
  ComputeBezierCoefficients(mesh, rows);
  Status written = WriteBEXTFile(mesh, vtkFileName, ienSizeCounts, rows);
  PrintProgressLine("Done generating the Hex to Quadratic-Volumetric-Spline mesh! ");
  return written;
}
