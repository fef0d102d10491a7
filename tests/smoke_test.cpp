/*
 * Runs the built program on a copy of the example block in a fresh directory and checks the exit
 * status and the output's first line.
 */
#include <gtest/gtest.h>

#include "test_support.h"

TEST(Smoke, ConvertsTheExampleBlock) {
  const std::string directory = MakeTemporaryDirectory();
  WriteFile(directory + "/block.vtk", ReadFile(EXAMPLES_DIR "/block_4x3x2.vtk"));
  const ProgramRun run = RunBrindlecast({"-i", "block.vtk"}, directory);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(ReadFile(directory + "/block.vtk_to_BEXT.k").substr(0, 13), "B E X T 2.1\r\n");
}
