// Feeds arbitrary bytes through the whole conversion: the reader, and when it
// accepts them, the connectivity, the spline stages and the writer.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mesh/connectivity.h"
#include "mesh/mesh_records.h"
#include "mesh/vtk_reader.h"
#include "spline/build_spline.h"

namespace {

std::string outputDirectory;
std::string vtkFileName;

void RemoveOutputDirectory() {
  ::unlink((vtkFileName + "_to_BEXT.k").c_str());
  ::rmdir(outputDirectory.c_str());
}

bool IsWritableDirectory(const char* path) {
  struct stat status {};
  return path != nullptr && *path != '\0' && ::stat(path, &status) == 0 && S_ISDIR(status.st_mode) &&
         ::access(path, W_OK) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Progress lines would drown the fuzzer's own report, which goes to stderr.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  // A memory-backed directory keeps the many small writes cheap.
  const char* base = IsWritableDirectory("/dev/shm") ? "/dev/shm" : std::getenv("TMPDIR");
  if (!IsWritableDirectory(base)) base = "/tmp";
  std::string pattern = std::string(base) + "/brindlecast-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  outputDirectory = pattern;
  vtkFileName = outputDirectory + "/input.vtk";
  std::atexit(RemoveOutputDirectory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HexMesh mesh;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!ParseVTK(text, "input.vtk", mesh).ok()) return 0;
  InitialConnect(mesh);
  const Status written = BuildSplineAndWriteBEXT(mesh, vtkFileName);
  // Writing into a fresh directory of our own has no reason to fail.
  if (!written.ok()) {
    std::fprintf(stderr, "conversion of an accepted mesh failed: %s\n", written.error.c_str());
    std::abort();
  }
  ::unlink((vtkFileName + "_to_BEXT.k").c_str());
  return 0;
}
