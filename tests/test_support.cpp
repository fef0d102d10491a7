#include "test_support.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include <gtest/gtest.h>

#include "mesh/connectivity.h"
#include "mesh/vtk_reader.h"
#include "spline/ien.h"
#include "spline/spline_functions.h"

void AddCells(HexMesh& mesh, int32_t vertexCount, const std::vector<std::array<int32_t, 8>>& cells) {
  mesh.vertices.resize(static_cast<size_t>(vertexCount));
  for (const auto& cell : cells) {
    HexElement element;
    element.vertexIds = cell;
    mesh.elements.push_back(element);
  }
}

void ConnectQuietly(HexMesh& mesh) {
  testing::internal::CaptureStdout();
  InitialConnect(mesh);
  testing::internal::GetCapturedStdout();
}

void AddBlock(HexMesh& mesh, int nx, int ny, int nz) {
  auto vertexId = [&](int i, int j, int k) { return static_cast<int32_t>(i + (nx + 1) * (j + (ny + 1) * k)); };
  mesh.vertices.resize(static_cast<size_t>((nx + 1) * (ny + 1) * (nz + 1)));
  for (int k = 0; k <= nz; ++k)
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) {
        MeshVertex& vertex = mesh.vertices[static_cast<size_t>(vertexId(i, j, k))];
        vertex.x = i;
        vertex.y = j;
        vertex.z = k;
      }
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        HexElement element;
        element.vertexIds = {vertexId(i, j, k),         vertexId(i + 1, j, k),         vertexId(i + 1, j + 1, k),
                             vertexId(i, j + 1, k),     vertexId(i, j, k + 1),         vertexId(i + 1, j, k + 1),
                             vertexId(i + 1, j + 1, k + 1), vertexId(i, j + 1, k + 1)};
        mesh.elements.push_back(element);
      }
}

void AddGridCells(HexMesh& mesh, int nx, int ny, int nz, const std::vector<std::array<int, 3>>& corners) {
  auto id = [&](int i, int j, int k) { return static_cast<int32_t>(i + (nx + 1) * (j + (ny + 1) * k)); };
  std::vector<std::array<int32_t, 8>> cells;
  for (const auto& [i, j, k] : corners)
    cells.push_back({id(i, j, k), id(i + 1, j, k), id(i + 1, j + 1, k), id(i, j + 1, k), id(i, j, k + 1),
                     id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)});
  AddCells(mesh, (nx + 1) * (ny + 1) * (nz + 1), cells);
}

void GenerateQuietly(HexMesh& mesh) {
  ConnectQuietly(mesh);
  testing::internal::CaptureStdout();
  GenerateSplineFunctions(mesh);
  testing::internal::GetCapturedStdout();
}

void BuildIENQuietly(HexMesh& mesh) {
  GenerateQuietly(mesh);
  testing::internal::CaptureStdout();
  ComputeIENArray(mesh);
  testing::internal::GetCapturedStdout();
}

void BuildRowsQuietly(HexMesh& mesh, BezierRowTable& table) {
  BuildIENQuietly(mesh);
  testing::internal::CaptureStdout();
  ComputeBezierCoefficients(mesh, table);
  testing::internal::GetCapturedStdout();
}

std::vector<int32_t> Range(int32_t first, int32_t last) {
  std::vector<int32_t> ids;
  for (int32_t id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

void ReadMesh(const std::string& path, HexMesh& mesh) {
  testing::internal::CaptureStdout();
  const Status status = ParseVTK(ReadFile(path), path, mesh);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(status.ok()) << status.error;
  ASSERT_FALSE(mesh.elements.empty()) << path;
}

std::string MakeTemporaryDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/brindlecast-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot create a temporary directory";
  return pattern;
}

ScratchDirectory::ScratchDirectory() : path_(MakeTemporaryDirectory()) {}

ScratchDirectory::ScratchDirectory(ScratchDirectory&& other) noexcept : path_(std::move(other.path_)) {
  other.path_.clear();
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> DirectoryEntries(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

void WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
}

bool FileExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

namespace {

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

}  // namespace

ProgramRun RunBrindlecast(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                          const std::string& shellPrefix) {
  const std::string outputDirectory = MakeTemporaryDirectory();
  std::string command;
  if (!workingDirectory.empty()) command += "cd " + ShellQuoted(workingDirectory) + " && ";
  command += shellPrefix + " exec " + ShellQuoted(BRINDLECAST_EXECUTABLE);
  for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
  command += " >" + ShellQuoted(outputDirectory + "/out") + " 2>" + ShellQuoted(outputDirectory + "/err") + " </dev/null";
  const int status = std::system(("/bin/sh -c " + ShellQuoted(command)).c_str());
  ProgramRun run;
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(outputDirectory + "/out");
  run.err = ReadFile(outputDirectory + "/err");
  std::system(("rm -rf " + ShellQuoted(outputDirectory)).c_str());
  return run;
}
