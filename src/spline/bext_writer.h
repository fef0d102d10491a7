#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "mesh/mesh_records.h"
#include "mesh/status.h"
#include "spline/bezier_rows.h"

// Number of elements per IEN length, by ascending length.
using IenSizeCounts = std::map<uint64_t, uint64_t>;

IenSizeCounts CountIenSizes(const HexMesh& mesh);

// Writes the "B E X T 2.1" file vtkFileName + "_to_BEXT.k". The file appears only when it is
// complete: it is written under a temporary name beside it and renamed, so a
// failure leaves no partial file and keeps an earlier result intact.
Status WriteBEXTFile(const HexMesh& mesh, const std::string& vtkFileName, const IenSizeCounts& ienSizeCounts,
                     const BezierRowTable& rows);
