// SPDX-License-Identifier: MIT
// Prints the digits the program makes of every value of digit_values.h: the
// digit string of each (textio/digits.h, which the editors lay out) and the
// scientific text of toCharsScientific at every precision the program or a
// neighbour of it could use. Built for the native row and the web row; the web
// check holds the two outputs byte for byte against each other, which proves
// the web row's stand-in for std::to_chars gives the native digits.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/library_gaps.h"
#include "digit_values.h"
#include "textio/digits.h"

int main(int argc, char** argv) {
  int randomCount = argc > 1 ? std::atoi(argv[1]) : 200000;
  for (double d : korap::test::digitValues(randomCount)) {
    korap::DigitString s;
    korap::toDigitString(d, s);
    std::printf("%016llx %c%.*s %d", static_cast<unsigned long long>(korap::bitCast<std::uint64_t>(d)),
                s.negative ? '-' : '+', s.count, s.digit, s.exponent);
    for (int precision : {15, 16, 17}) {
      char text[64];
      auto [end, ec] = korap::toCharsScientific(text, text + sizeof text, d, precision);
      std::printf(" %.*s", ec == std::errc() ? static_cast<int>(end - text) : 5,
                  ec == std::errc() ? text : "error");
    }
    std::printf("\n");
  }
  return 0;
}
