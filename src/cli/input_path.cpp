/*
 * Splits an input path into a leading "./dir/" prefix and a stem, and turns a reduced path into a
 * mesh stem. SplitInputPath rewrites the prefix's separator as '/', and MeshStemOf trims
 * whitespace before RemovePathExtension, so trailing spaces cannot hide the extension.
 */
#include "cli/input_path.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

InputPathParts SplitInputPath(const char* text, int32_t length) {
  InputPathParts parts;
  // For "./a/b", k stops at 3, giving prefix "a/" and stem "b"; "./abc" has no second separator
  // and falls through to be all stem.
  if (text[0] == '.' && length >= 4 && IsSeparator(text[1]) && !IsSeparator(text[2])) {
    int32_t k = 3;
    while (k < length && !IsSeparator(text[k])) ++k;
    if (k < length) {
      parts.prefix.assign(text + 2, static_cast<size_t>(k - 2));
      parts.prefix += '/';
      parts.stem.assign(text + k + 1, static_cast<size_t>(length - k - 1));
      return parts;
    }
  }
  if (length > 0) parts.stem.assign(text, static_cast<size_t>(length));
  return parts;
}

void RemovePathExtension(std::string& path) {
  const size_t lastSeparator = path.find_last_of("/\\");
  const size_t componentStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
  const size_t dot = path.find_last_of('.');
  // The dot must lie past the component start, so "dir/.vtk" and "a.b/c" stay unchanged.
  if (dot != std::string::npos && dot > componentStart) path.erase(dot);
}

std::string MeshStemOf(const std::string& reducedPath) {
  size_t begin = 0;
  size_t end = reducedPath.size();
  while (begin < end && IsWhitespace(reducedPath[begin])) ++begin;
  while (end > begin && IsWhitespace(reducedPath[end - 1])) --end;
  std::string stem = reducedPath.substr(begin, end - begin);
  RemovePathExtension(stem);
  return stem;
}
