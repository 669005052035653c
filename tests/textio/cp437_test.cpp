// SPDX-License-Identifier: MIT
// The code page 437 glyph table against the C library's own converter, the
// glyphs of the bytes the program writes and their way back, the controls the
// console channel relies on, the choice of translating by terminal and locale,
// and what the console's output sink sends to each kind of destination.
#include "textio/cp437.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "os/charset.h"
#include "textio/console.h"

namespace {

using korap::cp437ToUtf8;

// The one byte whose glyph is this UTF-8 text, or -1: the table read backwards.
int byteOfGlyph(std::string_view glyph) {
  int found = -1;
  for (int b = 0; b < 256; ++b)
    if (cp437ToUtf8(static_cast<unsigned char>(b)) == glyph) {
      if (found >= 0) return -2;  // two bytes would look alike
      found = b;
    }
  return found;
}

// The C library's CP437 converter, an implementation of its own.
std::string iconvCp437(unsigned char byte) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "";
  char in[1] = {static_cast<char>(byte)};
  char out[8];
  char* ip = in;
  char* op = out;
  size_t il = 1, ol = sizeof out;
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return "";
  return std::string(out, static_cast<size_t>(op - out));
}

// Number of code points in a well-formed UTF-8 text, or -1 if it is not one.
int codePoints(std::string_view s) {
  int n = 0;
  for (size_t i = 0; i < s.size(); ++n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 0;
    if (len == 0 || i + len > s.size()) return -1;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return -1;
    i += len;
  }
  return n;
}

TEST(Cp437Table, UpperHalfAndAsciiMatchTheLibraryConverter) {
  if (iconvCp437(0xC4).empty()) GTEST_SKIP() << "no CP437 converter in this C library";
  for (int b = 0x20; b < 256; ++b) {
    if (b == 0x7F) continue;  // the converter gives DEL, the screen draws a house
    EXPECT_EQ(cp437ToUtf8(static_cast<unsigned char>(b)), iconvCp437(static_cast<unsigned char>(b)))
        << "byte " << b;
  }
}

// Every byte the program's screens are made of, with the glyph a user must see.
TEST(Cp437Table, BytesTheProgramWritesShowTheirGlyphAndComeBack) {
  struct Case {
    unsigned char byte;
    std::string_view glyph;
  };
  const Case cases[] = {
      {0xA6, "ª"}, {0xF3, "≤"}, {0xB3, "│"}, {0xBF, "┐"}, {0xC0, "└"},
      {0xC4, "─"}, {0xC5, "┼"}, {0xD9, "┘"}, {0xDA, "┌"},
      {0x20, " "}, {0x2D, "-"}, {0x3E, ">"}, {0x27, "'"}, {0x22, "\""}, {0x5C, "\\"}, {0x7E, "~"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437ToUtf8(c.byte), c.glyph) << "byte " << int(c.byte);
    EXPECT_EQ(byteOfGlyph(c.glyph), c.byte) << "glyph " << c.glyph;
  }
  for (int b = 0x20; b <= 0x7E; ++b) {
    std::string_view g = cp437ToUtf8(static_cast<unsigned char>(b));
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(static_cast<unsigned char>(g[0]), b);
  }
}

TEST(Cp437Table, ChannelControlsStayControls) {
  for (unsigned char c : {'\r', '\n', '\f', '\b', '\t', '\a', '\0'}) {
    ASSERT_EQ(cp437ToUtf8(c).size(), 1u) << int(c);
    EXPECT_EQ(static_cast<unsigned char>(cp437ToUtf8(c)[0]), c);
  }
}

// Each byte is one glyph, no two alike, and apart from the seven controls no
// byte's text holds a control: ESC in a record can never reach the terminal.
TEST(Cp437Table, EveryByteIsOneDistinctSafeGlyph) {
  for (int b = 0; b < 256; ++b) {
    std::string_view g = cp437ToUtf8(static_cast<unsigned char>(b));
    EXPECT_EQ(codePoints(g), 1) << "byte " << b;
    EXPECT_EQ(byteOfGlyph(g), b) << "byte " << b;
    bool control = b == 0 || b == 7 || b == 8 || b == 9 || b == 10 || b == 12 || b == 13;
    if (control) continue;
    for (char c : g) {
      unsigned char u = static_cast<unsigned char>(c);
      EXPECT_FALSE(u < 0x20 || u == 0x7F) << "byte " << b;
    }
  }
  EXPECT_EQ(cp437ToUtf8(0x1B), "←");
  EXPECT_EQ(cp437ToUtf8(0x1A), "→");
  EXPECT_EQ(cp437ToUtf8(0x7F), "⌂");
  EXPECT_EQ(cp437ToUtf8(0xFF), "\u00A0");
}

// The choice reads the environment's locale each time; the fixture keeps the
// test's own environment and locale as they were.
class TerminalChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* v = std::getenv(name);
      saved_.push_back({name, v ? std::string(v) : std::string(), v != nullptr});
      unsetenv(name);
    }
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
  }
  void TearDown() override {
    close(master_);
    close(slave_);
    for (const auto& s : saved_)
      if (s.set) setenv(s.name, s.value.c_str(), 1);
      else unsetenv(s.name);
  }
  static bool utf8LocaleInstalled() {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (l == nullptr) return false;
    freelocale(l);
    return true;
  }
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved_;
  int master_ = -1, slave_ = -1;
};

TEST_F(TerminalChoice, TerminalWithUtf8LocaleTranslates) {
  if (!utf8LocaleInstalled()) GTEST_SKIP() << "no C.UTF-8 locale";
  struct Case {
    const char* name;
    const char* value;
  };
  for (Case c : {Case{"LC_ALL", "C.UTF-8"}, Case{"LC_CTYPE", "C.UTF-8"}, Case{"LANG", "C.UTF-8"}}) {
    setenv(c.name, c.value, 1);
    EXPECT_TRUE(korap::terminalSpeaksUtf8(slave_)) << c.name;
    unsetenv(c.name);
  }
}

TEST_F(TerminalChoice, OtherCharacterSetsAndMissingLocalesKeepTheBytes) {
  EXPECT_FALSE(korap::terminalSpeaksUtf8(slave_));  // nothing set: the C locale
  setenv("LC_ALL", "C", 1);
  setenv("LANG", "C.UTF-8", 1);  // LC_ALL wins
  EXPECT_FALSE(korap::terminalSpeaksUtf8(slave_));
  setenv("LC_ALL", "xx_NOWHERE.ISO-8859-1", 1);  // not installed, and not UTF-8 by its name
  EXPECT_FALSE(korap::terminalSpeaksUtf8(slave_));
  setenv("LC_ALL", "xx_NOWHERE", 1);  // not installed, no character set named
  EXPECT_FALSE(korap::terminalSpeaksUtf8(slave_));
}

// A UTF-8 locale named but not installed (LANG=en_US.UTF-8 in many containers):
// its name tells what the terminal speaks, taken from the first of LC_ALL,
// LC_CTYPE and LANG that is set.
TEST_F(TerminalChoice, MissingLocaleNamingUtf8StillGetsGlyphs) {
  struct Case {
    const char* all;
    const char* ctype;
    const char* lang;
    bool utf8;
  } cases[] = {
      {"xx_NOWHERE.UTF-8", nullptr, nullptr, true},
      {"xx_NOWHERE.utf8@euro", nullptr, nullptr, true},
      {nullptr, "xx_NOWHERE.UTF-8", "C", true},
      {nullptr, nullptr, "xx_NOWHERE.UTF-8", true},
      {"", "", "xx_NOWHERE.UTF-8", true},  // empty counts as unset
      {nullptr, "xx_NOWHERE.ISO-8859-1", "xx_NOWHERE.UTF-8", false},  // LC_CTYPE wins
      {"xx_NOWHERE.NOT-A-CHARACTER-SET-UTF-8", nullptr, nullptr, false},  // longer than any real name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.ctype ? c.ctype : "-") + " " + (c.lang ? c.lang : "-"));
    for (auto [name, value] : {std::pair{"LC_ALL", c.all}, {"LC_CTYPE", c.ctype}, {"LANG", c.lang}}) {
      if (value) setenv(name, value, 1);
      else unsetenv(name);
    }
    EXPECT_EQ(korap::terminalSpeaksUtf8(slave_), c.utf8);
  }
}

TEST_F(TerminalChoice, PipesAndFilesKeepTheBytesUnderAnyLocale) {
  if (!utf8LocaleInstalled()) GTEST_SKIP() << "no C.UTF-8 locale";
  setenv("LC_ALL", "C.UTF-8", 1);
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  EXPECT_FALSE(korap::terminalSpeaksUtf8(p[1]));
  close(p[0]);
  close(p[1]);
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(korap::terminalSpeaksUtf8(fileno(f)));
  std::fclose(f);
}

TEST_F(TerminalChoice, ProgramLocaleIsLeftAsItWas) {
  if (!utf8LocaleInstalled()) GTEST_SKIP() << "no C.UTF-8 locale";
  setenv("LC_ALL", "C.UTF-8", 1);
  std::string before = std::setlocale(LC_CTYPE, nullptr);
  EXPECT_TRUE(korap::terminalSpeaksUtf8(slave_));
  EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), before);
}


// The console's output sink on the three kinds of destination: records shown
// and the channel closed, then what arrived on the other side.
class ConsoleSink : public TerminalChoice {
 protected:
  void SetUp() override {
    TerminalChoice::SetUp();
    termios t{};
    tcgetattr(slave_, &t);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // the bytes as the program sent them
    tcsetattr(slave_, TCSANOW, &t);
    ASSERT_EQ(pipe(in_), 0);
  }
  void TearDown() override {
    close(in_[0]);
    close(in_[1]);
    TerminalChoice::TearDown();
  }
  // Shows the records on out and gives what the other side received.
  std::string show(int out, int from) {
    korap::openConsole(in_[0], out);
    korap::showRecord(" \xDA\xC4\xBF \xA6\xF3");
    korap::showRecord(" \xB3x\xB3");
    korap::closeConsole();
    fcntl(from, F_SETFL, O_NONBLOCK);
    std::string got;
    char buf[256];
    ssize_t n;
    while ((n = read(from, buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
    return got;
  }
  int in_[2] = {-1, -1};
};

TEST_F(ConsoleSink, Utf8TerminalIsSentTheGlyphsWithTheControlsKept) {
  if (!utf8LocaleInstalled()) GTEST_SKIP() << "no C.UTF-8 locale";
  setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_EQ(show(slave_, master_), "\u250C\u2500\u2510 \u00AA\u2264\r\n\u2502x\u2502\r\n");
}

TEST_F(ConsoleSink, CLocaleTerminalAndPipesAreSentTheBytes) {
  const std::string raw = "\xDA\xC4\xBF \xA6\xF3\r\n\xB3x\xB3\r\n";
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(show(slave_, master_), raw);
  if (!utf8LocaleInstalled()) return;
  setenv("LC_ALL", "C.UTF-8", 1);
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  EXPECT_EQ(show(p[1], p[0]), raw);
  close(p[0]);
  close(p[1]);
}

}  // namespace
