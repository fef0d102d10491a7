#pragma once

#include "mesh/mesh_records.h"

// Builds the unique edges and faces, every element's edge and face slots, all
// adjacency lists and the Boundary marks of a freshly read mesh.
void InitialConnect(HexMesh& mesh);

// The part of InitialConnect that builds records, slots and adjacency lists.
void BuildInitialEdges(HexMesh& mesh);
