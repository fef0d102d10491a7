#pragma once

#include <array>
#include <string>
#include <vector>

#include "mesh/mesh_records.h"

// A mesh of the given cells over vertexCount vertices at the origin, read as
// the reader would leave it (no connectivity yet).
void AddCells(HexMesh& mesh, int32_t vertexCount, const std::vector<std::array<int32_t, 8>>& cells);

// The same, connected, with its progress lines kept off the test output.
void ConnectQuietly(HexMesh& mesh);

// A structured block of nx * ny * nz unit hexahedra, vertices numbered
// x fastest, elements likewise; read but not connected.
void AddBlock(HexMesh& mesh, int nx, int ny, int nz);

// A fresh empty directory under the system's temporary directory.
std::string MakeTemporaryDirectory();

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& contents);
bool FileExists(const std::string& path);

struct ProgramRun {
  int exitStatus = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs the brindlecast executable with the arguments, in workingDirectory
// (the current one when empty), and collects its outputs and exit status.
// shellPrefix, when given, runs before the program in the same shell (for
// example "ulimit -f 1; trap '' XFSZ;").
ProgramRun RunBrindlecast(const std::vector<std::string>& arguments, const std::string& workingDirectory = "",
                          const std::string& shellPrefix = "");
