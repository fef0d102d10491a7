/*
 * Checks that AppendReal writes exactly what std::to_chars writes in fixed notation with 16
 * decimals. The values come in three groups: hand-picked ones (signed zeros, ties near the 16th
 * decimal, integers near 2^32, and the smallest and largest doubles), the values next to each
 * power of ten below 2^32, and 200000 values from a seeded generator.
 */
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "spline/number_format.h"

namespace {

std::string Reference(double value) {
  char digits[MaxNumberSize];
  // to_chars writes no terminator, so the string is built from the range that ends at the returned
  // ptr.
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 16).ptr);
}

std::string Fixed16(double value) {
  std::string text;
  AppendReal(text, value);
  return text;
}

}  // namespace

// The fast path must give exactly the digits of the general conversion.
TEST(FormatFixed16, AgreesWithTheGeneralConversion) {
  const double specials[] = {0.0, -0.0, 1.0, -1.0, 0.5, 1.0 / 3, 1.0 / 6, 100.1, std::ldexp(1.0, -17),
                             std::ldexp(3.0, -18), std::ldexp(1.0, -55), std::ldexp(1.0, -54), std::ldexp(1.0, -53),
                             0.99999999999999994, 0.99999999999999995, 1.99999999999999995, 4294967295.9999999,
                             4294967296.0, -4294967296.0, 1e20, -1e300, std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min(), std::numeric_limits<double>::max(), 5e-17, 4.5e-17,
                             1.5e-16, 2.5e-16, 0.00000000000000005, 12345.678901234567};
  for (double value : specials) EXPECT_EQ(Fixed16(value), Reference(value)) << value;
  // Where the integer part gains a digit.
  for (double power = 1; power < 4294967296.0; power *= 10)
    for (double value : {power - 0.5, power, power + 0.25}) EXPECT_EQ(Fixed16(value), Reference(value)) << value;

  std::mt19937_64 random(20261216);
  std::uniform_int_distribution<int> exponent(-80, 40);
  std::uniform_real_distribution<double> unit(1.0, 2.0);
  for (int i = 0; i < 200000; ++i) {
    // The mantissa lies in [1, 2) and the exponent in [-80, 40], so magnitudes run from 2^-80 to
    // just under 2^41.
    double value = std::ldexp(unit(random), exponent(random));
    if (i % 2 != 0) value = -value;
    // Every fourth value a multiple of a power of two, where ties occur.
    if (i % 4 == 0) value = std::ldexp(std::round(std::ldexp(value, 20)), -20 - (i % 48));
    // ASSERT stops at the first mismatch, and the raw bit pattern is printed so the failing value
    // can be rebuilt exactly.
    ASSERT_EQ(Fixed16(value), Reference(value)) << std::bit_cast<uint64_t>(value);
  }
}
