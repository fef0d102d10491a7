// Inputs that once broke the conversion, found by the fuzzer (tests/fuzz/).
// Most faults they showed are memory errors that only the sanitizer build of
// this test sees; there a relapse fails the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "mesh/mesh_records.h"
#include "mesh/vtk_reader.h"
#include "test_support.h"

namespace {

std::vector<std::string> FindingFiles() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(TEST_DATA_DIR "/fuzz"))
    if (entry.path().extension() == ".vtk") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(FuzzFindings, EveryInputIsRejectedOrConverted) {
  const std::vector<std::string> files = FindingFiles();
  ASSERT_FALSE(files.empty());
  const ScratchDirectory directory;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    HexMesh mesh;
    if (!ParseVTK(ReadFile(file), "finding.vtk", mesh).ok()) continue;
    const Status written = ConvertQuietly(mesh, directory.path() + "/finding.vtk");
    EXPECT_TRUE(written.ok()) << written.error;
  }
}

}  // namespace
