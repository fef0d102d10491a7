#include "cli/run_converter.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <cxxopts.hpp>

#include "cli/input_path.h"
#include "cli/process_input_mesh.h"
#include "mesh/message_text.h"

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
    // The library's pattern matching runs out of stack on words of about
    // 100 kB; no path or option is longer than the system's path limit.
    for (int i = 1; i < argc; ++i)
      if (std::strlen(argv[i]) > PATH_MAX)
        ExitWithOptionError("Argument '" + ShownInMessage(argv[i]) + "' is longer than " + std::to_string(PATH_MAX) +
                            " bytes");
    const cxxopts::ParseResult result = options.parse(argc, argv);

    if (result.count("help") != 0) {
      std::cout << options.help({"General"}) << std::endl;
      std::exit(0);
    }
    // No option takes bare words: one is most likely a mesh file given without -i.
    if (!result.unmatched().empty())
      ExitWithOptionError("Unexpected argument '" + ShownInMessage(result.unmatched().front()) + "'; give the mesh file as -i FILE");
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
