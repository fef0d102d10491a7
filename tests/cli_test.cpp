#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

extern char** environ;

namespace {

const std::string ProgressLines =
    "Reading the input is done!\n"
    "Inside of the function ----> InitialConnect\n"
    "Inside of the function ----> BuildInitialEdges\n"
    "Done with the function ----> BuildInitialEdges\n"
    "---------1. Generation of the Hex to Quadratic-Volumetric-Spline mesh begins--------- \n"
    "---------2. Computing the IEN array for the Hex to Quadratic-Volumetric-Spline mesh--------- \n"
    "---------3. Computing Bezier coefficients for the Hex to Quadratic-Volumetric-Spline mesh---------\n"
    "****Writing the BEXT file for the Hex to Quadratic-Volumetric-Spline mesh****\n"
    "Done generating the Hex to Quadratic-Volumetric-Spline mesh! \n";

const std::string CannotOpenLine = "Unable to open the output file for BEXTv2.1.\n";

std::string HelpText(const std::string& programName) {
  return "Brindlecast: Input Hex mesh to Quadratic-Volumetric-Spline mesh...\n"
         "Usage:\n"
         "  " + programName + " [OPTION...]\n"
         "\n"
         " General options:\n"
         "  -h, --help       Print help\n"
         "  -i, --input arg  Input mesh file (.vtk format)\n"
         "\n";
}

// A directory holding the mesh under the given name.
ScratchDirectory DirectoryWithMesh(const std::string& meshFile, const std::string& name) {
  ScratchDirectory directory;
  WriteFile(directory.path() + "/" + name, ReadFile(meshFile));
  return directory;
}

struct DriverCase {
  std::vector<std::string> arguments;
  std::string out;
  int exitStatus;
};

// Whatever the options, nothing but a conversion may touch the directory.
TEST(CommandLine, OptionsDecideWhatIsPrintedAndTheStatus) {
  const std::string help = HelpText(BRINDLECAST_EXECUTABLE);
  const DriverCase cases[] = {
      {{}, "", 0},
      {{"-h"}, help, 0},
      {{"-h", "-i", "m.vtk"}, help, 0},
      {{"-i", "m.vtk", "--help"}, help, 0},
      {{"--help=false"}, help, 0},  // the switch counts as given, whatever its value
      {{"m.vtk"}, "", 0},
      {{"-x"}, "error parsing options: Option 'x' does not exist\n", 1},
      {{"-x", "-h"}, "error parsing options: Option 'x' does not exist\n", 1},
      {{"-i"}, "error parsing options: Option 'i' is missing an argument\n", 1},
      {{"--help=maybe"}, "error parsing options: Argument 'maybe' failed to parse\n", 1},
  };
  const ScratchDirectory scratch = DirectoryWithMesh(TEST_DATA_DIR "/single_hex.vtk", "m.vtk");
  const std::string& directory = scratch.path();
  for (const DriverCase& c : cases) {
    std::string arguments;
    for (const std::string& argument : c.arguments) arguments += " '" + argument + "'";
    SCOPED_TRACE("arguments:" + arguments);
    const ProgramRun run = RunBrindlecast(c.arguments, directory);
    EXPECT_EQ(run.exitStatus, c.exitStatus);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(DirectoryEntries(directory), std::vector<std::string>{"m.vtk"});
  }
}

// The usage line shows argv[0] as it came, not a name of the program's own.
TEST(CommandLine, UsageLineShowsTheProgramNameAsReceived) {
  const ScratchDirectory scratch;
  const std::string outPath = scratch.path() + "/out";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string programName = "some dir/brindle cast";
  std::string helpOption = "-h";
  char* argv[] = {programName.data(), helpOption.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, BRINDLECAST_EXECUTABLE, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFile(outPath), HelpText(programName));
}

// An empty value still counts as the option: the file looked for is ".vtk".
TEST(CommandLine, EmptyInputValueNamesDotVtk) {
  const ScratchDirectory scratch;
  const std::string& directory = scratch.path();
  const ProgramRun missing = RunBrindlecast({"-i", ""}, directory);
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "ERROR related to the input VTK file!.vtk!\n");
  EXPECT_TRUE(DirectoryEntries(directory).empty());

  WriteFile(directory + "/.vtk", ReadFile(TEST_DATA_DIR "/single_hex.vtk"));
  const ProgramRun present = RunBrindlecast({"-i", ""}, directory);
  EXPECT_EQ(present.exitStatus, 0) << present.err;
  EXPECT_TRUE(FileExists(directory + "/.vtk_to_BEXT.k"));
}

struct BextFile {
  std::vector<std::vector<int64_t>> ien;     // per element, as written (from 1)
  std::vector<std::vector<int64_t>> rowIds;  // per element
  std::vector<std::vector<double>> rows;
  uint64_t pointCount = 0;
};

std::vector<std::string> FieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t comma = line.find(", "); comma != std::string::npos; comma = line.find(", ", start)) {
    fields.push_back(line.substr(start, comma - start));
    start = comma + 2;
  }
  fields.push_back(line.substr(start));
  return fields;
}

std::vector<int64_t> IntegersOf(const std::string& line) {
  std::vector<int64_t> values;
  for (const std::string& field : FieldsOf(line)) values.push_back(std::stoll(field));
  return values;
}

// Reads the file back by its section layout; the lines must end in CR LF.
void ParseBext(const std::string& text, BextFile& file) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_EQ(start, text.size()) << "the last line does not end in CR LF";
  for (const std::string& line : lines) {
    ASSERT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return c >= 32 && c < 127; })) << line;
    ASSERT_TRUE(!line.empty() && line.back() != ' ') << "'" << line << "'";
  }

  size_t at = 0;
  auto next = [&]() -> const std::string& {
    static const std::string none;
    return at < lines.size() ? lines[at++] : none;
  };
  ASSERT_EQ(next(), "B E X T 2.1");
  const std::vector<int64_t> counts = IntegersOf(next());
  ASSERT_EQ(counts.size(), 4u);
  ASSERT_EQ(counts[3], 0);
  file.pointCount = static_cast<uint64_t>(counts[0]);
  for (int64_t p = 0; p < counts[0]; ++p) {
    const std::vector<std::string> fields = FieldsOf(next());
    ASSERT_EQ(fields.size(), 4u);
    ASSERT_EQ(fields[3], "1.0000000000000000");
  }
  const int64_t sizeCount = std::stoll(next());
  std::vector<std::pair<int64_t, int64_t>> sizes;  // (count, size)
  for (int64_t s = 0; s < sizeCount; ++s) {
    const std::vector<int64_t> entry = IntegersOf(next());
    ASSERT_EQ(entry.size(), 7u);
    ASSERT_EQ(entry[0], 1);
    ASSERT_EQ(entry[2], entry[3]);
    ASSERT_TRUE(sizes.empty() || entry[2] > sizes.back().second) << "sizes not ascending";
    sizes.emplace_back(entry[1], entry[2]);
  }
  auto readList = [&](int64_t size) {
    std::vector<int64_t> values;
    for (int64_t line = 0; line < (size + 9) / 10; ++line)
      for (int64_t value : IntegersOf(next())) values.push_back(value);
    return values;
  };
  for (const auto& [count, size] : sizes)
    for (int64_t element = 0; element < count; ++element) {
      file.ien.push_back(readList(size));
      ASSERT_EQ(file.ien.back().size(), static_cast<size_t>(size));
      file.rowIds.push_back(readList(size));
      ASSERT_EQ(file.rowIds.back().size(), static_cast<size_t>(size));
    }
  ASSERT_EQ(static_cast<int64_t>(file.ien.size()), counts[1]);
  ASSERT_EQ(next(), "1, 0");
  ASSERT_EQ(next(), std::to_string(counts[2]) + ", 27");
  for (int64_t r = 0; r < counts[2]; ++r) {
    std::vector<double> row;
    for (int line = 0; line < 6; ++line)
      for (const std::string& field : FieldsOf(next())) row.push_back(std::stod(field));
    ASSERT_EQ(row.size(), 27u);
    file.rows.push_back(row);
  }
  ASSERT_EQ(at, lines.size()) << "lines after the last row";
}

TEST(Conversion, RealMeshConvertsToAConsistentFile) {
  const ScratchDirectory scratch = DirectoryWithMesh(EXAMPLES_DIR "/ellipse_plate_extruded.vtk", "plate.vtk");
  const std::string& directory = scratch.path();
  const ProgramRun run = RunBrindlecast({"-i", "plate.vtk"}, directory);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, ProgressLines);
  EXPECT_EQ(DirectoryEntries(directory), (std::vector<std::string>{"plate.vtk", "plate.vtk_to_BEXT.k"}));

  BextFile file;
  ASSERT_NO_FATAL_FAILURE(ParseBext(ReadFile(directory + "/plate.vtk_to_BEXT.k"), file));
  ASSERT_GT(file.ien.size(), 100u);
  for (size_t element = 0; element < file.ien.size(); ++element) {
    SCOPED_TRACE("element block " + std::to_string(element));
    const auto& ien = file.ien[element];
    EXPECT_TRUE(std::is_sorted(ien.begin(), ien.end()));
    EXPECT_TRUE(std::adjacent_find(ien.begin(), ien.end()) == ien.end());
    EXPECT_GE(ien.front(), 1);
    EXPECT_LE(ien.back(), static_cast<int64_t>(file.pointCount));
    // The element's functions add up to one at every Bezier point.
    double sums[27] = {};
    for (int64_t rowId : file.rowIds[element]) {
      ASSERT_GE(rowId, 1);
      ASSERT_LE(rowId, static_cast<int64_t>(file.rows.size()));
      for (int b = 0; b < 27; ++b) sums[b] += file.rows[static_cast<size_t>(rowId - 1)][static_cast<size_t>(b)];
    }
    for (int b = 0; b < 27; ++b) EXPECT_NEAR(sums[b], 1.0, 1e-12) << "Bezier point " << b;
  }
}

TEST(Conversion, ResultLiesBesideTheMeshOfAReducedPath) {
  const ScratchDirectory scratch;
  const std::string& directory = scratch.path();
  std::filesystem::create_directory(directory + "/sub");
  WriteFile(directory + "/sub/block.vtk", ReadFile(EXAMPLES_DIR "/block_4x3x2.vtk"));
  const ProgramRun run = RunBrindlecast({"-i", "./sub/block.vtk"}, directory);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(DirectoryEntries(directory + "/sub"), (std::vector<std::string>{"block.vtk", "block.vtk_to_BEXT.k"}));
  EXPECT_EQ(ReadFile(directory + "/sub/block.vtk_to_BEXT.k").substr(0, 13), "B E X T 2.1\r\n");
}

// A failed read must not overwrite what an earlier conversion wrote.
TEST(Conversion, UnreadableInputWritesNothing) {
  const std::string earlier = "an earlier result\r\n";
  const ScratchDirectory scratch;
  const std::string& directory = scratch.path();
  WriteFile(directory + "/m.vtk_to_BEXT.k", earlier);
  const ProgramRun missing = RunBrindlecast({"-i", "m.vtk"}, directory);
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "ERROR related to the input VTK file!m.vtk!\n");

  const ProgramRun inMissingDirectory = RunBrindlecast({"-i", "nodir/m.vtk"}, directory);
  EXPECT_EQ(inMissingDirectory.exitStatus, 1);
  EXPECT_EQ(inMissingDirectory.out, "");
  EXPECT_EQ(inMissingDirectory.err, "ERROR related to the input VTK file!nodir/m.vtk!\n");
  EXPECT_EQ(DirectoryEntries(directory), std::vector<std::string>{"m.vtk_to_BEXT.k"});

  std::string text = ReadFile(TEST_DATA_DIR "/single_hex.vtk");
  text.replace(text.find("0.0 1.0 1.0"), 11, "0.0 abc 1.0");
  WriteFile(directory + "/m.vtk", text);
  const ProgramRun malformed = RunBrindlecast({"-i", "m.vtk"}, directory);
  EXPECT_EQ(malformed.exitStatus, 1);
  EXPECT_EQ(malformed.out, "");
  EXPECT_EQ(malformed.err.rfind("m.vtk:8: ", 0), 0u) << malformed.err;
  EXPECT_EQ(std::count(malformed.err.begin(), malformed.err.end(), '\n'), 1) << malformed.err;
  EXPECT_EQ(malformed.err.back(), '\n');

  EXPECT_EQ(DirectoryEntries(directory), (std::vector<std::string>{"m.vtk", "m.vtk_to_BEXT.k"}));
  EXPECT_EQ(ReadFile(directory + "/m.vtk_to_BEXT.k"), earlier);
}

// The result cannot be put in place: renaming onto a directory fails, and a
// name past the file system's limit cannot even be created.
TEST(Conversion, ResultThatCannotBeCreatedFailsAfterTheClosingLine) {
  {
    const ScratchDirectory scratch = DirectoryWithMesh(TEST_DATA_DIR "/single_hex.vtk", "m.vtk");
    const std::string& directory = scratch.path();
    std::filesystem::create_directory(directory + "/m.vtk_to_BEXT.k");
    const ProgramRun run = RunBrindlecast({"-i", "m.vtk"}, directory);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, ProgressLines);
    EXPECT_EQ(run.err, CannotOpenLine);
    EXPECT_EQ(DirectoryEntries(directory), (std::vector<std::string>{"m.vtk", "m.vtk_to_BEXT.k"}));
    EXPECT_TRUE(std::filesystem::is_empty(directory + "/m.vtk_to_BEXT.k"));
  }
  {
    const std::string name = std::string(246, 'a') + ".vtk";
    const ScratchDirectory scratch = DirectoryWithMesh(TEST_DATA_DIR "/single_hex.vtk", name);
    const std::string& directory = scratch.path();
    const ProgramRun run = RunBrindlecast({"-i", name}, directory);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, ProgressLines);
    EXPECT_EQ(run.err, CannotOpenLine);
    EXPECT_EQ(DirectoryEntries(directory), std::vector<std::string>{name});
  }
}

// Past the file size limit every further write fails; the partial
// temporary file must go and an earlier result must stay.
TEST(Conversion, RunEndedBySignalWhileWritingLeavesNoFile) {
  // Past the file size limit the process is ended by SIGXFSZ, as by Ctrl-C or
  // kill. The limit (4 blocks of 512 bytes) lets the progress lines through
  // and stops the 17 kB result.
  const ScratchDirectory scratch = DirectoryWithMesh(TEST_DATA_DIR "/single_hex.vtk", "m.vtk");
  const ProgramRun run = RunBrindlecast({"-i", "m.vtk"}, scratch.path(), "ulimit -f 4;");
  EXPECT_NE(run.out.find("****Writing the BEXT file"), std::string::npos) << run.out;
  EXPECT_EQ(run.exitStatus, 128 + SIGXFSZ) << "the shell reports the signal that ended the process";
  EXPECT_EQ(DirectoryEntries(scratch.path()), std::vector<std::string>{"m.vtk"});
}

TEST(Conversion, WriteFailingMidwayLeavesNoPartialFile) {
  const std::string limit = "ulimit -f 1; trap '' XFSZ;";
  for (const bool earlierResult : {false, true}) {
    SCOPED_TRACE(earlierResult ? "with an earlier result" : "without an earlier result");
    const ScratchDirectory scratch = DirectoryWithMesh(TEST_DATA_DIR "/single_hex.vtk", "m.vtk");
    const std::string& directory = scratch.path();
    const std::string earlier = "an earlier result\r\n";
    if (earlierResult) WriteFile(directory + "/m.vtk_to_BEXT.k", earlier);
    const ProgramRun run = RunBrindlecast({"-i", "m.vtk"}, directory, limit);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("m.vtk_to_BEXT.k"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
    if (earlierResult) {
      EXPECT_EQ(DirectoryEntries(directory), (std::vector<std::string>{"m.vtk", "m.vtk_to_BEXT.k"}));
      EXPECT_EQ(ReadFile(directory + "/m.vtk_to_BEXT.k"), earlier);
    } else {
      EXPECT_EQ(DirectoryEntries(directory), std::vector<std::string>{"m.vtk"});
    }
  }
  // The same mesh converts without the limit, so the limit is what failed.
  const ScratchDirectory scratch = DirectoryWithMesh(TEST_DATA_DIR "/single_hex.vtk", "m.vtk");
  const std::string& directory = scratch.path();
  EXPECT_EQ(RunBrindlecast({"-i", "m.vtk"}, directory).exitStatus, 0);
  EXPECT_GT(std::filesystem::file_size(directory + "/m.vtk_to_BEXT.k"), 512u);
}

}  // namespace
