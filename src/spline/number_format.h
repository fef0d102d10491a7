#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

// Room that one formatted number may take: a double in fixed notation has up
// to 309 integer digits, a sign, a point and 16 decimals.
constexpr size_t MaxNumberSize = 512;

// Writes the value in fixed notation with exactly 16 digits after the point:
// the digits of the exact binary value, ties to even, a minus sign for every
// negative value including -0.0. Returns the end of what it wrote.
char* FormatFixed16(char* out, double value);

namespace number_format_detail {

constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr std::array<uint64_t, 20> PowersOfTen = [] {
  std::array<uint64_t, 20> powers{};
  powers[0] = 1;
  for (size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

inline int DecimalDigitCount(uint64_t value) {
  // Zero has one digit, as one does; setting the lowest bit changes no other
  // count, since every power of ten above one is even.
  value |= 1;
  // 1233 / 4096 is just above log10(2): an estimate that is exact or one short.
  const int estimate = static_cast<int>((std::bit_width(value) * 1233) >> 12);
  return estimate + (value >= PowersOfTen[static_cast<size_t>(estimate)] ? 1 : 0);
}

}  // namespace number_format_detail

// Room that one formatted integer may take.
constexpr size_t MaxIntegerSize = 20;

// Writes the decimal digits of the value; returns the end. Inline, as the
// writer calls it for every integer of the file.
inline char* FormatUnsigned(char* out, uint64_t value) {
  using namespace number_format_detail;
  // The digits go straight to their places from the last one back: building
  // them elsewhere and copying them would read bytes just stored in pieces,
  // which the processor cannot forward and makes wait.
  char* const end = out + DecimalDigitCount(value);
  char* next = end;
  while (value >= 100) {
    next -= 2;
    std::memcpy(next, &DigitPairs[2 * (value % 100)], 2);
    value /= 100;
  }
  if (value >= 10) std::memcpy(next - 2, &DigitPairs[2 * value], 2);
  else next[-1] = static_cast<char>('0' + value);
  return end;
}

// FormatFixed16 onto the end of a text.
void AppendReal(std::string& text, double value);
