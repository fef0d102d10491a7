#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

extern char** environ;

namespace {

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

TEST(Conversion, RealMeshConvertsToAConsistentFile) {
  const ScratchDirectory scratch = DirectoryWithMesh(EXAMPLES_DIR "/ellipse_plate_extruded.vtk", "plate.vtk");
  const std::string& directory = scratch.path();
  const ProgramRun run = RunBrindlecast({"-i", "plate.vtk"}, directory);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, ConversionLines);
  EXPECT_EQ(DirectoryEntries(directory), (std::vector<std::string>{"plate.vtk", "plate.vtk_to_BEXT.k"}));

  BextFile file;
  ASSERT_NO_FATAL_FAILURE(ParseBext(ReadFile(directory + "/plate.vtk_to_BEXT.k"), file));
  ASSERT_GT(file.ien.size(), 100u);
  ExpectConsistentElements(file);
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
    EXPECT_EQ(run.out, ConversionLines);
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
    EXPECT_EQ(run.out, ConversionLines);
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
  EXPECT_NE(run.out.find(WritingLine), std::string::npos) << run.out;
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
