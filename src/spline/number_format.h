#pragma once

#include <cstddef>
#include <string>

// Room that one formatted number may take: a double in fixed notation has up
// to 309 integer digits, a sign, a point and 16 decimals.
constexpr size_t MaxNumberSize = 512;

// Writes the value in fixed notation with exactly 16 digits after the point:
// the digits of the exact binary value, ties to even, a minus sign for every
// negative value including -0.0. Returns the end of what it wrote.
char* FormatFixed16(char* out, double value);

// FormatFixed16 onto the end of a text.
void AppendReal(std::string& text, double value);
