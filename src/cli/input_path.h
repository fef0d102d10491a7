#pragma once

#include <cstdint>
#include <string>

struct InputPathParts {
  std::string prefix;  // empty, or the directory of a leading "./dir/" followed by '/'
  std::string stem;    // the rest of the path
};

// Splits the input text (its first length bytes; byte 0 is always read) into
// prefix and stem. A path of the form "./dir/rest" or ".\dir\rest" becomes
// the prefix "dir/" and the stem "rest"; any other path is all stem.
InputPathParts SplitInputPath(const char* text, int32_t length);

// Removes, in place, the extension of the path's last component: from its last
// '.' on, unless that '.' begins the component. Separators are '/' and '\'.
void RemovePathExtension(std::string& path);

// The mesh stem of a reduced path: surrounding whitespace trimmed and the
// extension removed. The reader appends ".vtk" to it.
std::string MeshStemOf(const std::string& reducedPath);
