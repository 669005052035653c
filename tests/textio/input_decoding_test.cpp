// SPDX-License-Identifier: MIT
// Standard input's decoding: a table of raw input and what the reader gets,
// each decoded whole, cut in two at every place, and a byte at a time, as
// reads of a slow pipe would bring it; then the same through the console
// channel, read as values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_fixture.h"
#include "textio/input_decoding.h"
#include "textio/reader.h"

namespace korap::test {
namespace {

using namespace std::string_literals;

// Decodes input delivered in the given pieces as the console's reads do: what
// an earlier piece held back first, then the piece; at the end, the rest.
std::string decodeInPieces(const std::vector<std::string>& pieces) {
  restartInputDecoding();
  std::string out;
  char buffer[64];
  for (const std::string& piece : pieces) {
    int carried = takeCarriedInput(buffer);
    piece.copy(buffer + carried, piece.size());
    int n = decodeInput(buffer, carried + static_cast<int>(piece.size()), false);
    out.append(buffer, static_cast<size_t>(n));
  }
  int carried = takeCarriedInput(buffer);
  int n = decodeInput(buffer, carried, true);
  out.append(buffer, static_cast<size_t>(n));
  return out;
}

// UTF-16 of an ASCII text, in either byte order.
std::string utf16(const std::string& text, bool little) {
  std::string s;
  for (char c : text) s += little ? std::string{c, '\0'} : std::string{'\0', c};
  return s;
}

const std::string INVALID(1, INVALID_BYTE);

const struct {
  const char* what;
  std::string raw;
  std::string decoded;
} CASES[] = {
    {"plain ASCII", "3\r\n1.5\n", "3\r\n1.5\n"},
    {"nothing", "", ""},
    {"a UTF-8 mark", "\xEF\xBB\xBF" "3\n", "3\n"},
    {"a mark alone", "\xEF\xBB\xBF", ""},
    {"a mark later is no mark", "3\n\xEF\xBB\xBF", "3\n\xEF\xBB\xBF"},
    {"the start of a mark, then the end", "\xEF\xBB", "\xEF\xBB"},
    {"the start of a mark, then something else", "\xEF" "3", "\xEF" "3"},
    {"minus sign", "\xE2\x88\x92" "1\n", "-1\n"},
    {"no-break spaces", "\xC2\xA0" "5\xE2\x80\xAF\n", " 5 \n"},
    {"after a mark", "\xEF\xBB\xBF\xE2\x88\x92" "2\n", "-2\n"},
    {"other UTF-8 stays", "\xC3\xA9\xE2\x82\xAC\xC2\xA9\n", "\xC3\xA9\xE2\x82\xAC\xC2\xA9\n"},
    {"a lead byte cut by the end", "1\xE2\x88", "1\xE2\x88"},
    {"a lead byte before ASCII", "\xE2" "1\xC2" "2\n", "\xE2" "1\xC2" "2\n"},
    {"code page 437 bytes stay", "\x82\xA0\xFF\n", "\x82\xA0\xFF\n"},
    {"UTF-16 little-endian", "\xFF\xFE"s + utf16("3\r\n1,5\r\n", true), "3\r\n1,5\r\n"},
    {"UTF-16 big-endian", "\xFE\xFF"s + utf16("3\r\n-2\r\n", false), "3\r\n-2\r\n"},
    {"UTF-16 pasted characters", "\xFF\xFE\x12\x22" "1\0\xA0\0" "2\0\x2F\x20"s, "-1 2 "},
    {"UTF-16 other characters", "\xFE\xFF\x00\xE9\x20\xAC\x00" "1"s, INVALID + INVALID + "1"},
    {"UTF-16 surrogate pair: one character", "\xFF\xFE\x3D\xD8\x00\xDE" "1\0"s, INVALID + "1"},
    {"UTF-16 lone low surrogate", "\xFF\xFE\x00\xDE" "1\0"s, INVALID + "1"},
    {"UTF-16 NUL and Ctrl-Z", "\xFF\xFE\0\0\x1A\0"s, "\0\x1A"s},
    {"UTF-16 odd byte at the end", "\xFF\xFE" "1\0" "2"s, "1" + INVALID},
    {"FF alone", "\xFF", "\xFF"},
    {"FF then ASCII", "\xFF" "3\n", "\xFF" "3\n"},
};

TEST(InputDecoding, WholeCutInTwoAndByteByByte) {
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decodeInPieces({c.raw}), c.decoded);
    for (size_t cut = 1; cut < c.raw.size(); ++cut) {
      EXPECT_EQ(decodeInPieces({c.raw.substr(0, cut), c.raw.substr(cut)}), c.decoded) << "cut at " << cut;
    }
    std::vector<std::string> bytes;
    for (char b : c.raw) bytes.push_back(std::string(1, b));
    EXPECT_EQ(decodeInPieces(bytes), c.decoded) << "a byte at a time";
  }
}

using DecodedConsole = PipeConsole;

TEST_F(DecodedConsole, ValuesFromMarkedAndPastedInput) {
  const struct {
    std::string input;
    double value;
    int failure;
  } cases[] = {
      {"\xEF\xBB\xBF" "2.5\n", 2.5, 0},
      {"\xE2\x88\x92" "1\n", -1.0, 0},
      {"\xC2\xA0\xC2\xA0" "7\n", 7.0, 0},
      {"\xE2\x88\x92" "1,5\xE2\x80\xAF" "9\n", -1.5, 0},
      {"\xFF\xFE"s + utf16("0,25\r\n", true), 0.25, 0},
      {"\xFE\xFF"s + utf16("-1/4\r\n", false), -0.25, 0},
      {"\xFE\xFF\x00" "1\x00\xE9\x00\n"s, 0, IO_REAL_SYNTAX},  // "1é" in UTF-16
      {"\xE2\x80\x93" "1\n", 0, IO_REAL_SYNTAX},  // an en dash is no minus
  };
  for (const auto& c : cases) {
    reopen();
    feed(c.input);
    endInput();
    double x = 0.125;
    EXPECT_EQ(failureOf([&] { listDirectedRead({realTarget(x)}); }), c.failure) << c.input;
    if (c.failure == 0) {
      EXPECT_EQ(x, c.value) << c.input;
    }
  }
}

TEST_F(DecodedConsole, UnitsCutBetweenWritesOfAPipe) {
  // A UTF-16 file through a slow pipe: the mark and every unit cut in two.
  const std::string input = "\xFF\xFE"s + utf16("3\r\n", true) + "\x12\x22" "1\0,\0" "5\0\n\0"s;
  std::thread writer([&] {
    for (char b : input) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      feed(std::string(1, b));
    }
    endInput();
  });
  std::int32_t n = 0;
  double x = 0;
  listDirectedRead({integerTarget(n)});
  listDirectedRead({realTarget(x)});
  writer.join();
  EXPECT_EQ(n, 3);
  EXPECT_EQ(x, -1.5);
}

}  // namespace
}  // namespace korap::test
