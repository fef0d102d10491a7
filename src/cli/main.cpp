/*
 * Hands the arguments to RunConverter, which returns only when no option was given.
 */
#include "cli/run_converter.h"

int main(int argc, char** argv) {
  RunConverter(argc, argv);
  return 0;
}
