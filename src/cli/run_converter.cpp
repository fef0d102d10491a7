#include "cli/run_converter.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include <cxxopts.hpp>

#include "cli/input_path.h"
#include "cli/process_input_mesh.h"

namespace {

// The library quotes option names with typographic quotes on this platform;
// the console gets plain ASCII ones.
std::string WithAsciiQuotes(std::string message) {
  for (const char* quote : {"\xE2\x80\x98", "\xE2\x80\x99"}) {
    for (size_t at = message.find(quote); at != std::string::npos; at = message.find(quote, at + 1))
      message.replace(at, 3, "'");
  }
  return message;
}

void ExitWithOptionError(const std::string& message) {
  std::cout << "error parsing options: " << message << std::endl;
  std::exit(1);
}

}  // namespace

void RunConverter(int argc, char** argv) {
  try {
    cxxopts::Options options(argc > 0 ? argv[0] : "brindlecast",
                             "Brindlecast: Input Hex mesh to Quadratic-Volumetric-Spline mesh...");
    std::string inputText;
    options.add_options("General")("h,help", "Print help")(
        "i,input", "Input mesh file (.vtk format)", cxxopts::value<std::string>(inputText));
    const cxxopts::ParseResult result = options.parse(argc, argv);

    if (result.count("help") != 0) {
      std::cout << options.help({"General"}) << std::endl;
      std::exit(0);
    }
    // No option takes bare words: one is most likely a mesh file given without -i.
    if (!result.unmatched().empty())
      ExitWithOptionError("Unexpected argument '" + result.unmatched().front() + "'; give the mesh file as -i FILE");
    if (result.count("input") != 0) {
      const auto length = static_cast<int32_t>(inputText.size());
      const std::string terminatedCopy = inputText;
      const InputPathParts parts = SplitInputPath(terminatedCopy.c_str(), length);
      inputText = parts.prefix + parts.stem;
      const Status run = ProcessInputMesh(inputText);
      if (!run.ok()) {
        std::cerr << run.error << std::endl;
        std::exit(1);
      }
      std::exit(0);
    }
  } catch (const cxxopts::exceptions::exception& error) {
    ExitWithOptionError(WithAsciiQuotes(error.what()));
  }
}
