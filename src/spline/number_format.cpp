#include "spline/number_format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The sixteen decimals are written two at a time.
constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr uint64_t TenToThe16 = 10000000000000000ull;

// round(fraction * 10^16), ties to even, computed exactly: the fraction is
// m * 2^-shift with m below 2^53, and m * 10^16 fits in 128 bits.
uint64_t ScaledFraction(double fraction) {
  const uint64_t bits = std::bit_cast<uint64_t>(fraction);
  if (bits == 0) return 0;
  const auto exponentField = static_cast<int>(bits >> 52);
  const uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  const uint64_t m = exponentField == 0 ? mantissa : mantissa | (uint64_t{1} << 52);
  const int shift = exponentField == 0 ? 1074 : 1075 - exponentField;
  const unsigned __int128 scaled = static_cast<unsigned __int128>(m) * TenToThe16;
  if (shift >= 108) return 0;  // scaled < 2^107, so the quotient is below one half
  auto quotient = static_cast<uint64_t>(scaled >> shift);
  const unsigned __int128 remainder = scaled & ((static_cast<unsigned __int128>(1) << shift) - 1);
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
  if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++quotient;
  return quotient;
}

}  // namespace

// The result file holds millions of reals; for the magnitudes of mesh
// coordinates and coefficients the integer part and the scaled fraction are
// each exact 64-bit integers, which is several times faster than the general
// conversion. Other values take the general one, with the same digits.
char* FormatFixed16(char* out, double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < 4294967296.0)) return std::to_chars(out, out + MaxNumberSize, value, std::chars_format::fixed, 16).ptr;
  if (std::signbit(value)) *out++ = '-';
  const double integerPart = std::floor(magnitude);
  // The subtraction is exact. The largest fraction, 1 - 2^-53, still rounds
  // to sixteen nines, so nothing carries into the integer part.
  uint64_t fractionDigits = ScaledFraction(magnitude - integerPart);
  // Below 2^32 the integer part has at most ten digits.
  out = std::to_chars(out, out + 10, static_cast<uint64_t>(integerPart)).ptr;
  *out++ = '.';
  for (int pair = 7; pair >= 0; --pair) {
    std::memcpy(out + 2 * pair, &DigitPairs[2 * (fractionDigits % 100)], 2);
    fractionDigits /= 100;
  }
  return out + 16;
}

void AppendReal(std::string& text, double value) {
  char digits[MaxNumberSize];
  text.append(digits, FormatFixed16(digits, value));
}
