/*
 * Runs the converter as a separate process and checks, for each kind of command line and input,
 * its exit status, its standard output and error text, and which files its working directory holds
 * afterwards. Most tests build a scratch directory, copy a mesh into it, call RunBrindlecast with
 * the argument list and that directory, and compare the fields of the returned ProgramRun. The
 * conversion tests often plant an earlier result file first, so that every failing path is shown
 * to leave it exactly as it was. Limits given as a shell prefix make memory exhaustion and failing
 * writes happen on demand.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

// The process environment, handed to posix_spawn so the child starts with the test's own
// environment variables.
extern char** environ;

namespace {

// Start of the error printed when the result file cannot be opened; tests append the result name
// and the reason.
const std::string CannotOpenLine = "Unable to open the output file for BEXTv2.1.\n";

// Builds the exact help output for a given program name, so one text serves both for the
// executable path and for an argv[0] the test chooses; any change to the options or their wording
// must be made here too.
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
  // The mesh is copied by content, so a test may alter or lose its copy without touching the
  // shared test data.
  WriteFile(directory.path() + "/" + name, ReadFile(meshFile));
  return directory;
}

// One command line with the standard output and exit status it must give; standard error is
// expected to be empty in every case.
struct DriverCase {
  std::vector<std::string> arguments;
  std::string out;
  int exitStatus;
};

// Whatever the options, nothing but a conversion may touch the directory.
TEST(CommandLine, OptionsDecideWhatIsPrintedAndTheStatus) {
  // Help is expected with BRINDLECAST_EXECUTABLE as the program name, which is what these runs
  // must print as argv[0].
  const std::string help = HelpText(BRINDLECAST_EXECUTABLE);
  // Help wins over -i and over stray words, but an unknown option given before -h still fails.
  // Shown words are cut to 40 bytes plus "...": "--input=" is 8 bytes followed by 32 a's, and in
  // the escaped case a, newline, b, escape and "[31m" make 8 bytes before 32 c's, with the control
  // bytes printed as backslash-x escapes.
  const DriverCase cases[] = {
      {{}, "", 0},
      {{"-h"}, help, 0},
      {{"-h", "-i", "m.vtk"}, help, 0},
      {{"-i", "m.vtk", "--help"}, help, 0},
      {{"--help=false"}, help, 0},  // the switch counts as given, whatever its value
      {{"-h", "m.vtk"}, help, 0},
      // Left-over words: most likely a mesh file given without -i.
      {{"m.vtk"}, "error parsing options: Unexpected argument 'm.vtk'; give the mesh file as -i FILE\n", 1},
      {{"--", "-i", "m.vtk"}, "error parsing options: Unexpected argument '-i'; give the mesh file as -i FILE\n", 1},
      {{"-i", "m.vtk", "extra"}, "error parsing options: Unexpected argument 'extra'; give the mesh file as -i FILE\n", 1},
      // A word is shown short and escaped, so the error stays one harmless line.
      {{"a\nb\x1b[31m" + std::string(50, 'c')},
       "error parsing options: Unexpected argument 'a\\x0ab\\x1b[31m" + std::string(32, 'c') +
           "...'; give the mesh file as -i FILE\n",
       1},
      // Longer words overflow the stack of the option parser's pattern matching.
      {{"--input=" + std::string(5000, 'a')},
       "error parsing options: Argument '--input=" + std::string(32, 'a') + "...' is longer than 4096 bytes\n", 1},
      {{"-x"}, "error parsing options: Option 'x' does not exist\n", 1},
      {{"-x", "-h"}, "error parsing options: Option 'x' does not exist\n", 1},
      {{"-i"}, "error parsing options: Option 'i' is missing an argument\n", 1},
      {{"--help=maybe"}, "error parsing options: Argument 'maybe' failed to parse\n", 1},
  };
  // All cases share one directory holding only m.vtk; the listing check inside the loop shows that
  // no option path created or removed a file.
  const ScratchDirectory scratch = DirectoryWithMesh(TEST_DATA_DIR "/single_hex.vtk", "m.vtk");
  const std::string& directory = scratch.path();
  for (const DriverCase& c : cases) {
    std::string arguments;
    // Quoting each argument in the trace keeps empty arguments and arguments with spaces visible
    // in a failure message.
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
  // The child's standard output (fd 1) goes to a file in the scratch directory, so the help text
  // can be read back once the child has exited.
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string programName = "some dir/brindle cast";
  std::string helpOption = "-h";
  // argv[0] differs from the spawned path and contains spaces, so a match shows it is printed
  // verbatim; data() gives the writable buffers that argv's char* requires.
  char* argv[] = {programName.data(), helpOption.data(), nullptr};
  pid_t pid = 0;
  // posix_spawn returns 0 on success and an error number otherwise; the file actions are destroyed
  // only after the spawn has used them.
  ASSERT_EQ(posix_spawn(&pid, BRINDLECAST_EXECUTABLE, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // WEXITSTATUS has meaning only when WIFEXITED holds, hence the combined check.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFile(outPath), HelpText(programName));
}

// An empty value still counts as the option: the file looked for is ".vtk".
TEST(CommandLine, EmptyInputValueNamesDotVtk) {
  const ScratchDirectory scratch;
  const std::string& directory = scratch.path();
  // An empty -i value is taken as given, not as a missing argument: with no ".vtk" present the run
  // fails with the open error naming ".vtk" twice and creates nothing.
  const ProgramRun missing = RunBrindlecast({"-i", ""}, directory);
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "ERROR related to the input VTK file!.vtk!\n.vtk: No such file or directory\n");
  EXPECT_TRUE(DirectoryEntries(directory).empty());

  // Once a file named .vtk exists, the same empty value converts it, and the result name is ".vtk"
  // followed by "_to_BEXT.k".
  WriteFile(directory + "/.vtk", ReadFile(TEST_DATA_DIR "/single_hex.vtk"));
  const ProgramRun present = RunBrindlecast({"-i", ""}, directory);
  EXPECT_EQ(present.exitStatus, 0) << present.err;
  EXPECT_TRUE(FileExists(directory + "/.vtk_to_BEXT.k"));
}

TEST(Conversion, RealMeshConvertsToAConsistentFile) {
  // A larger example mesh; the run must print ConversionLines and add only the result beside the
  // input.
  const ScratchDirectory scratch = DirectoryWithMesh(EXAMPLES_DIR "/ellipse_plate_extruded.vtk", "plate.vtk");
  const std::string& directory = scratch.path();
  const ProgramRun run = RunBrindlecast({"-i", "plate.vtk"}, directory);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, ConversionLines);
  EXPECT_EQ(DirectoryEntries(directory), (std::vector<std::string>{"plate.vtk", "plate.vtk_to_BEXT.k"}));

  BextFile file;
  // ParseBext reports problems as fatal failures, so the test stops here instead of checking
  // elements of a half-read file.
  ASSERT_NO_FATAL_FAILURE(ParseBext(ReadFile(directory + "/plate.vtk_to_BEXT.k"), file));
  // The size bound keeps an almost empty result from passing the consistency check trivially.
  ASSERT_GT(file.ien.size(), 100u);
  ExpectConsistentElements(file);
}

TEST(Conversion, ResultLiesBesideTheMeshOfAReducedPath) {
  const ScratchDirectory scratch;
  const std::string& directory = scratch.path();
  // The mesh lies in a subdirectory and is named with a leading "./", so the result must be placed
  // in the mesh's own directory, not in the working directory.
  std::filesystem::create_directory(directory + "/sub");
  WriteFile(directory + "/sub/block.vtk", ReadFile(EXAMPLES_DIR "/block_4x3x2.vtk"));
  const ProgramRun run = RunBrindlecast({"-i", "./sub/block.vtk"}, directory);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(DirectoryEntries(directory + "/sub"), (std::vector<std::string>{"block.vtk", "block.vtk_to_BEXT.k"}));
  // The first 13 bytes are the header text "B E X T 2.1" (11 bytes) ended by CR LF.
  EXPECT_EQ(ReadFile(directory + "/sub/block.vtk_to_BEXT.k").substr(0, 13), "B E X T 2.1\r\n");
}

// One way the -i path can fail to open, with the reason expected after the path in the error.
struct UnreadableInput {
  const char* name;
  std::string (*make)(const std::string& directory);  // makes the input in the directory, returns the -i value
  std::string reason;
};

// None of these may hang, nor overwrite what an earlier conversion wrote.
TEST(Conversion, UnreadableInputGivesTheOpenErrorAndItsReason) {
  const UnreadableInput inputs[] = {
      {"missing", [](const std::string&) { return std::string("m.vtk"); }, "No such file or directory"},
      {"in a missing directory", [](const std::string&) { return std::string("nodir/m.vtk"); }, "No such file or directory"},
      {"directory",
       [](const std::string& directory) {
         std::filesystem::create_directory(directory + "/m.vtk");
         return std::string("m.vtk");
       },
       "Is a directory"},
      {"symlink loop",
       [](const std::string& directory) {
         // The link points at its own name, so resolving it loops until the system gives up.
         std::filesystem::create_symlink("m.vtk", directory + "/m.vtk");
         return std::string("m.vtk");
       },
       "Too many levels of symbolic links"},
      // Endless input: the reader must not read on until memory runs out.
      {"device",
       [](const std::string& directory) {
         // /dev/zero opens and reads without end, so the converter must refuse anything that is
         // not a regular file before reading.
         std::filesystem::create_symlink("/dev/zero", directory + "/m.vtk");
         return std::string("m.vtk");
       },
       "not a regular file"},
      // Opening a FIFO without a writer blocks unless it is opened without blocking.
      {"FIFO",
       [](const std::string& directory) {
         // EXPECT rather than ASSERT, because ASSERT's plain return cannot be used in a lambda
         // that returns a string.
         EXPECT_EQ(::mkfifo((directory + "/m.vtk").c_str(), 0644), 0);
         return std::string("m.vtk");
       },
       "not a regular file"},
  };
  const std::string earlier = "an earlier result\r\n";
  for (const UnreadableInput& input : inputs) {
    SCOPED_TRACE(input.name);
    const ScratchDirectory scratch;
    const std::string& directory = scratch.path();
    // An earlier result is planted before each run; every case must leave it untouched.
    WriteFile(directory + "/m.vtk_to_BEXT.k", earlier);
    const std::string path = input.make(directory);
    // The listing is taken after make, so entries that make creates, such as the directory or the
    // FIFO, count as present before the run.
    const std::vector<std::string> before = DirectoryEntries(directory);
    const ProgramRun run = RunBrindlecast({"-i", path}, directory);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    // The error is two lines: the message with the path between exclamation marks, then the path
    // followed by the reason.
    EXPECT_EQ(run.err, "ERROR related to the input VTK file!" + path + "!\n" + path + ": " + input.reason + "\n");
    EXPECT_EQ(DirectoryEntries(directory), before);
    EXPECT_EQ(ReadFile(directory + "/m.vtk_to_BEXT.k"), earlier);
  }
}

TEST(Conversion, MalformedInputWritesNothing) {
  const std::string earlier = "an earlier result\r\n";
  const ScratchDirectory scratch;
  const std::string& directory = scratch.path();
  WriteFile(directory + "/m.vtk_to_BEXT.k", earlier);
  std::string text = ReadFile(TEST_DATA_DIR "/single_hex.vtk");
  // The coordinate triple "0.0 1.0 1.0" gets a non-number as its middle value; if the triple were
  // absent, find would give npos and replace would throw std::out_of_range.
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
    // A directory occupies the result name, so writing the temporary file succeeds but the final
    // rename fails, after ConversionLines have been printed.
    std::filesystem::create_directory(directory + "/m.vtk_to_BEXT.k");
    const ProgramRun run = RunBrindlecast({"-i", "m.vtk"}, directory);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, ConversionLines);
    // The temporary file's name ends in six random characters.
    const std::string start = "cannot rename the finished result .m.vtk_to";
    const std::string end = " to m.vtk_to_BEXT.k: Is a directory\n";
    // Only the six random characters are unknown, so the length check together with the fixed
    // start and end pins down the whole message.
    EXPECT_EQ(run.err.size(), start.size() + 6 + end.size()) << run.err;
    EXPECT_EQ(run.err.rfind(start, 0), 0u) << run.err;
    EXPECT_TRUE(run.err.ends_with(end)) << run.err;
    // Only two entries remain, so the temporary file was removed after the rename failed.
    EXPECT_EQ(DirectoryEntries(directory), (std::vector<std::string>{"m.vtk", "m.vtk_to_BEXT.k"}));
    EXPECT_TRUE(std::filesystem::is_empty(directory + "/m.vtk_to_BEXT.k"));
  }
  {
    // 246 a's plus ".vtk" make 250 bytes; adding "_to_BEXT.k" (10 bytes) gives a 260-byte result
    // name, past the 255-byte limit, so opening it fails with File name too long.
    const std::string name = std::string(246, 'a') + ".vtk";
    const ScratchDirectory scratch = DirectoryWithMesh(TEST_DATA_DIR "/single_hex.vtk", name);
    const std::string& directory = scratch.path();
    const ProgramRun run = RunBrindlecast({"-i", name}, directory);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, ConversionLines);
    EXPECT_EQ(run.err, CannotOpenLine + name + "_to_BEXT.k: File name too long\n");
    EXPECT_EQ(DirectoryEntries(directory), std::vector<std::string>{name});
  }
}

// A result name of 250 bytes fits the usual limit of 255; its temporary file
// must fit too.
TEST(Conversion, ResultWithALongNameIsWritten) {
  // 236 + 4 = 240 bytes of mesh name plus the 10 bytes of "_to_BEXT.k" give a result name of 250
  // bytes.
  const std::string name = std::string(236, 'a') + ".vtk";
  const ScratchDirectory scratch = DirectoryWithMesh(TEST_DATA_DIR "/single_hex.vtk", name);
  const ProgramRun run = RunBrindlecast({"-i", name}, scratch.path());
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(DirectoryEntries(scratch.path()), (std::vector<std::string>{name, name + "_to_BEXT.k"}));
}

// A block of 40^3 hexahedra needs far more than 32 MB; the single hexahedron
// converts within it, so the limit is what fails the run.
TEST(Conversion, RunningOutOfMemoryIsReportedAndLeavesNoFile) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves address space of its own";
#endif
  // ulimit -v counts KiB, so 32768 is the 32 MB of address space named above.
  const std::string limit = "ulimit -v 32768;";
  HexMesh block;
  // The block is turned into plain point and cell lists so VtkText can write it out as an input
  // file.
  AddBlock(block, 40, 40, 40);
  std::vector<Point> points;
  for (const MeshVertex& vertex : block.vertices) points.push_back({vertex.x, vertex.y, vertex.z});
  std::vector<Cell> cells;
  for (const HexElement& element : block.elements) cells.push_back(element.vertexIds);
  const ScratchDirectory scratch;
  const std::string& directory = scratch.path();
  WriteFile(directory + "/block.vtk", VtkText(points, cells));
  const std::string earlier = "an earlier result\r\n";
  WriteFile(directory + "/block.vtk_to_BEXT.k", earlier);
  // A small mesh sits beside the large one for the last run under the same limit.
  WriteFile(directory + "/m.vtk", ReadFile(TEST_DATA_DIR "/single_hex.vtk"));

  const ProgramRun run = RunBrindlecast({"-i", "block.vtk"}, directory, limit);
  EXPECT_EQ(run.exitStatus, 1);
  // The error must start with the input name, mention the memory shortage and be a single line.
  EXPECT_EQ(run.err.rfind("block.vtk", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("not enough memory"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(DirectoryEntries(directory), (std::vector<std::string>{"block.vtk", "block.vtk_to_BEXT.k", "m.vtk"}));
  EXPECT_EQ(ReadFile(directory + "/block.vtk_to_BEXT.k"), earlier);

  // The same limit lets the single hexahedron convert, so the failure above came from the block's
  // size.
  EXPECT_EQ(RunBrindlecast({"-i", "m.vtk"}, directory, limit).exitStatus, 0);
}

// Past the file size limit every further write fails; the partial
// temporary file must go and an earlier result must stay.
TEST(Conversion, RunEndedBySignalWhileWritingLeavesNoFile) {
  // Past the file size limit the process is ended by SIGXFSZ, as by Ctrl-C or
  // kill. The limit (4 blocks of 512 bytes) lets the progress lines through
  // and stops the 17 kB result.
  const ScratchDirectory scratch = DirectoryWithMesh(TEST_DATA_DIR "/single_hex.vtk", "m.vtk");
  const ProgramRun run = RunBrindlecast({"-i", "m.vtk"}, scratch.path(), "ulimit -f 4;");
  // The writing line on standard output shows that the signal came while the result was being
  // written, not earlier.
  EXPECT_NE(run.out.find(WritingLine), std::string::npos) << run.out;
  // A shell reports a child ended by a signal with 128 plus the signal number as its status.
  EXPECT_EQ(run.exitStatus, 128 + SIGXFSZ) << "the shell reports the signal that ended the process";
  EXPECT_EQ(DirectoryEntries(scratch.path()), std::vector<std::string>{"m.vtk"});
}

TEST(Conversion, WriteFailingMidwayLeavesNoPartialFile) {
  // ulimit -f 1 allows 512 bytes; trap '' XFSZ sets the signal to ignored, which the converter
  // inherits, so an over-limit write returns an error (File too large) instead of ending the
  // process.
  const std::string limit = "ulimit -f 1; trap '' XFSZ;";
  // Runs once with no earlier result and once with one, so both outcomes are checked: no file left
  // at all, and the old file left as it was.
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
  // The unlimited result is larger than 512 bytes, so the one-block limit really does cut the
  // write.
  EXPECT_GT(std::filesystem::file_size(directory + "/m.vtk_to_BEXT.k"), 512u);
}

}  // namespace
