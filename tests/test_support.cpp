#include "test_support.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "mesh/connectivity.h"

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

std::string MakeTemporaryDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/brindlecast-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot create a temporary directory";
  return pattern;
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
