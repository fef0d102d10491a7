/*
 * Copies printable ASCII bytes unchanged and escapes every other byte as two lowercase hex digits,
 * reading each byte as unsigned.
 */
#include "mesh/message_text.h"

std::string ShownInMessage(std::string_view text) {
  constexpr size_t MaxShown = 40;
  std::string shown;
  for (const char c : text.substr(0, MaxShown)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      shown += c;
      continue;
    }
    constexpr char Hex[] = "0123456789abcdef";
    shown += "\\x";
    // Byte 27 gives Hex[1] and Hex[11], so \x1b.
    shown += Hex[byte >> 4];
    shown += Hex[byte & 15];
  }
  if (text.size() > MaxShown) shown += "...";
  return shown;
}
