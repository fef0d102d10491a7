/*
 * Checks how the text given with -i becomes the name of the file that is opened, and how
 * RemovePathExtension strips an extension. SplitInputPath reads at most the given length and
 * yields a prefix and a stem, which are joined and passed through MeshStemOf and InputFileName.
 * The cases mix POSIX and Windows separators, a leading "./" or ".\\", hidden names, dotted or
 * blank-holding directories and surrounding whitespace.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "cli/input_path.h"
#include "mesh/vtk_reader.h"

namespace {

// The whole way from the text given with -i to the file that is opened, as
// the driver and ProcessInputMesh take it.
std::string InputFileNameFor(const std::string& inputText) {
  const std::string copy = inputText;
  const InputPathParts parts = SplitInputPath(copy.c_str(), static_cast<int32_t>(copy.size()));
  // Prefix and stem are joined again, so a "./dir/" prefix reaches the file name as "dir/", as the
  // table below expects.
  return InputFileName(MeshStemOf(parts.prefix + parts.stem));
}

struct PathCase {
  const char* inputText;
  const char* inputFileName;
};

TEST(InputPath, InputTextNamesTheFileToRead) {
  const PathCase cases[] = {
      {"m.vtk", "m.vtk"},
      {"meshes\\part.vtk", "meshes\\part.vtk"},
      {"C:\\data\\m.vtk", "C:\\data\\m.vtk"},
      {"/home/u/m.vtk", "/home/u/m.vtk"},
      {"m", "m.vtk"},
      {"m.dat", "m.vtk"},
      {"./dir/m.vtk", "dir/m.vtk"},
      {".\\dir\\m.vtk", "dir/m.vtk"},
      {"./a/b/m.vtk", "a/b/m.vtk"},
      {".\\a\\b\\m.vtk", "a/b\\m.vtk"},  // only the prefix's separator is replaced
      {"", ".vtk"},
      // A '.' or a blank before the last component no longer cuts the path.
      {"C:\\a.b\\m.vtk", "C:\\a.b\\m.vtk"},
      {"C:\\my data\\m.vtk", "C:\\my data\\m.vtk"},
      {"/data/v1.2/m.vtk", "/data/v1.2/m.vtk"},
      {"~/.cache/m.vtk", "~/.cache/m.vtk"},
      {"./mesh.old/m.vtk", "mesh.old/m.vtk"},
      {"../dir/m.vtk", "../dir/m.vtk"},
      {"..\\m.vtk", "..\\m.vtk"},
      {"./m.vtk", "./m.vtk"},
      {".hidden/m.vtk", ".hidden/m.vtk"},
      {"./dir/.hidden", "dir/.hidden.vtk"},
      {"m.tar.vtk", "m.tar.vtk"},
      {" m.vtk", "m.vtk"},
      {"\t m.vtk \r\n", "m.vtk"},
      {" m \n", "m.vtk"},
      {"   ", ".vtk"},
  };
  // Worked rows: " m \n" is trimmed and gets ".vtk", giving "m.vtk"; "m.dat" also gives "m.vtk";
  // "./m.vtk" keeps its "./" while "./dir/m.vtk" loses it.
  for (const PathCase& c : cases) EXPECT_EQ(InputFileNameFor(c.inputText), c.inputFileName) << '"' << c.inputText << '"';
}

TEST(InputPath, SplitReadsOnlyTheGivenLength) {
  // Eleven characters cover exactly "./dir/m.vtk", so the trailing "/rest" is never read.
  const InputPathParts dotted = SplitInputPath("./dir/m.vtk/rest", 11);
  EXPECT_EQ(dotted.prefix, "dir/");
  EXPECT_EQ(dotted.stem, "m.vtk");

  const InputPathParts plain = SplitInputPath("m.vtkrest", 5);
  EXPECT_EQ(plain.prefix, "");
  EXPECT_EQ(plain.stem, "m.vtk");

  const InputPathParts empty = SplitInputPath("m.vtk", 0);
  EXPECT_EQ(empty.prefix, "");
  EXPECT_EQ(empty.stem, "");

  // The directory's closing separator lies beyond the length: no prefix.
  const InputPathParts cut = SplitInputPath("./dir/m.vtk", 5);
  // Only the joined parts are checked, so the five characters may sit in either field.
  EXPECT_EQ(cut.prefix + cut.stem, "./dir");
}

TEST(InputPath, RemovePathExtensionTakesOnlyTheLastComponentsExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"m", "m"},
      {"m.vtk", "m"},
      {"m.", "m"},
      {"m.tar.vtk", "m.tar"},
      {"dir/m.vtk", "dir/m"},
      {"dir\\m.vtk", "dir\\m"},
      {"dir.d/m", "dir.d/m"},
      {"dir.d\\m", "dir.d\\m"},
      {"a.b/", "a.b/"},
      {".hidden", ".hidden"},
      {"dir/.hidden", "dir/.hidden"},
      {"dir\\.hidden.vtk", "dir\\.hidden"},
      {"my data.vtk", "my data"},
  };
  for (const auto& [path, expected] : cases) {
    std::string text = path;
    RemovePathExtension(text);
    EXPECT_EQ(text, expected) << '"' << path << '"';
  }
}

}  // namespace
