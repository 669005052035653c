// SPDX-License-Identifier: MIT
// List-directed reads from the keyboard. One read statement cuts values from
// keyboard lines, one per item: values are parted by blanks, tabs, commas or
// line ends; an empty line is no answer and the read waits for the next; a
// lone comma is a null value that leaves its item as it was; a slash ends the
// read; "r*value" repeats a value. Whatever stands on the line after the last
// value is dropped when the statement ends, so every read starts on a new line.
// Two forms are read as users write numbers: a comma between two digits of a
// number that has no point yet is its decimal point ("0,5" is 0.5, and "3,5"
// for an integer is refused like "3.5"), and in a real value a slash directly
// followed by a number is a fraction bar ("1/3"); both in a read of one item,
// where no list of values is expected.
#include "textio/reader.h"

#include <cstring>

#include "base/failure.h"
#include "textio/console_internal.h"
#include "textio/reader_number.h"
#include "textio/reader_plain.h"

namespace korap {

namespace {

// A token is at most a keyboard line long on a terminal; a line of a file may
// be longer (it comes in pieces), and a token beyond this limit is refused.
constexpr int TOKEN_LIMIT = 256;

struct Token {
  char text[TOKEN_LIMIT];
  int length = 0;
  bool tooLong = false;
  bool decimalComma = false;  // the number being cut (p or q of a fraction) has one
  bool read = false;   // a real converted where it stood: value and typed hold it, text nothing
  double value = 0.0;
  TypedValue typed;
  void add(char c) {
    if (length < TOKEN_LIMIT) text[length++] = c;
    else tooLong = true;
  }
  void add(const char* bytes, int n) {
    int room = TOKEN_LIMIT - length;
    if (n > room) {
      n = room;
      tooLong = true;
    }
    std::memcpy(text + length, bytes, static_cast<size_t>(n));
    length += n;
  }
  std::string_view view() const { return {text, static_cast<size_t>(length)}; }
};

// What carries from one value to the next within one statement.
struct ReadState {
  char lastSeparator = ',';  // ',' or ' ': a comma after a blank separator belongs to it
  bool slashSeen = false;
  int repeatsLeft = 0;       // further items the last value fills
  Token repeated;
  // A read of one value, as every read of the program is: a comma can only be
  // a decimal comma and a slash a fraction bar there, where no list of values
  // is expected.
  bool oneValue = false;
};

// The characters that are simply part of a token wherever they stand: all but
// the separators, the line ends, the repeat and end marks, and the two openers
// that are refused at the start of a token.
struct PlainCharacters {
  bool plain[256];
};

constexpr PlainCharacters plainCharacters() {
  PlainCharacters t{};
  for (int c = 0; c < 256; ++c) t.plain[c] = true;
  for (unsigned char c : {' ', '\t', ',', '/', '*', '\r', '\n', '\'', '('}) t.plain[c] = false;
  return t;
}

constexpr PlainCharacters PLAIN = plainCharacters();

bool plain(char c) { return PLAIN.plain[static_cast<unsigned char>(c)]; }

// What may follow a plain decimal read where it stands: a comma or a slash
// after it may make it a decimal comma or a fraction bar, which the general
// road decides.
bool endsPlainValue(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The byte k places after the one just taken from the line, looking into the
// rest of a long line when the piece held ends first; a line end beyond the
// line or the input.
char peek(const KeyboardLine& line, int k) {
  int at = line.position + k;
  if (at < line.count) return line.bytes[at];
  char c = '\n';
  if (!line.complete) peekBeyondPiece(at - line.count, c);
  return c;
}

// The token so far, after its last fraction bar, is an optional sign and
// digits: a number with no point, no exponent and no base yet.
bool digitsSoFar(const Token& t) {
  int k = t.length;
  while (k > 0 && isDigit(t.text[k - 1])) --k;
  if (k == t.length) return false;  // it must end in a digit
  if (k > 0 && (t.text[k - 1] == '+' || t.text[k - 1] == '-')) --k;
  return k == 0 || t.text[k - 1] == '/';
}

// Does a number start after the slash just taken: a digit, or a sign or a
// point before one?
bool numberFollows(const KeyboardLine& line) {
  int k = 0;
  char c = peek(line, k);
  if (c == '+' || c == '-') c = peek(line, ++k);
  if (c == '.') c = peek(line, ++k);
  return isDigit(c);
}

void convertInteger(const Token& t, std::int32_t& value) {
  readIntegerToken(t.view(), value);
  if (t.tooLong) failIo(IO_INTEGER_OVERFLOW);  // digits beyond any 32-bit magnitude
}

void convert(const Token& t, const InputItem& item) {
  if (t.read) {  // only ever for a real item
    *item.real = t.value;
    if (item.typed != nullptr) *item.typed = t.typed;
    return;
  }
  if (t.length == 0 && !t.tooLong) return;  // a null value: the item keeps its value
  if (item.integer != nullptr) {
    convertInteger(t, *item.integer);
  } else {
    if (t.tooLong) failIo(IO_REAL_SYNTAX);
    TypedValue typed;
    readRealToken(t.view(), *item.real, item.typed != nullptr ? *item.typed : typed);
  }
}

// Cuts the next value into t and gives how many items it fills (a repeat
// count, or 1). An empty t is a null value. For a real item, a plain decimal
// that stands whole on a complete line, up to a separator, is converted as it
// is scanned, once, and never copied (t.read).
int scanValue(ReadState& s, Token& t, bool realItem) {
  t.length = 0;
  t.tooLong = false;
  t.decimalComma = false;
  t.read = false;
  bool started = false;  // a token, or a repeat count, has begun
  int repeat = 1;
  bool counted = false;
  KeyboardLine& line = keyboardLine();  // the one buffer, refilled in place
  for (;;) {
    if (line.position >= line.count) nextKeyboardLine();  // buffer exhausted: the next line
    char c = line.bytes[line.position++];
    if (plain(c)) {  // the run of plain characters up to the next special one, at once
      int start = line.position - 1, k = line.position, count = line.count;
      const char* end = nullptr;
      if (realItem && !started && line.complete &&
          readPlainReal(line.bytes + start, line.bytes + count, t.value, t.typed, end) && endsPlainValue(*end)) {
        line.position = static_cast<int>(end - line.bytes);
        t.read = true;
        started = true;
        continue;
      }
      while (k < count && plain(line.bytes[k])) ++k;
      line.position = k;
      t.add(line.bytes + start, k - start);
      started = true;
      continue;
    }
    if (c == '\r' || c == '\n') {
      lineEnded();  // the echo of Enter has moved the cursor already
      dropKeyboardLine();
      if (!started) continue;  // an empty line, or blanks: wait for the next
      s.lastSeparator = ' ';
      break;
    }
    if (c == ' ' || c == '\t') {
      if (!started) continue;
      s.lastSeparator = ' ';
      break;
    }
    if (c == ',') {
      if (s.oneValue && !t.tooLong && digitsSoFar(t) && isDigit(peek(line, 0))) {  // "0,5": a decimal comma
        t.add('.');
        t.decimalComma = true;
        continue;
      }
      // "1,5,3": a list typed without blanks, or a number with thousands
      // marks? Neither reading is safe: the comma stays in the token, which
      // its conversion refuses.
      if (t.decimalComma && isDigit(t.text[t.length - 1]) && isDigit(peek(line, 0))) {
        t.add(',');
        continue;
      }
      if (!started && s.lastSeparator == ' ') {  // "5 ,6": one separator
        s.lastSeparator = ',';
        continue;
      }
      s.lastSeparator = ',';
      break;
    }
    if (c == '/') {
      if (s.oneValue && realItem && t.length > 0 && numberFollows(line)) {  // "1/3": a fraction bar
        t.add('/');
        t.decimalComma = false;
        continue;
      }
      s.slashSeen = true;
      break;
    }
    if (c == '*') {
      if (counted) failIo(IO_REPEAT_TWICE);
      std::int32_t r = 0;
      convertInteger(t, r);
      if (r == 0) failIo(IO_REPEAT_ZERO);  // "0*7", and "*7" with no count at all
      repeat = r;
      counted = true;
      started = true;
      t.length = 0;
      t.decimalComma = false;
      continue;
    }
    if ((c == '\'' || c == '(') && t.length == 0) failIo(IO_QUOTED_FOR_NUMBER);
    t.add(c);
    started = true;
  }
  return repeat;
}

// A plain decimal after blanks at the start of [first, last), up to a
// separator before last: its value, its typed value and where it ends, or
// false, when value and typed may have been written all the same: the caller
// reads into its own scratch.
[[gnu::always_inline]] inline bool plainRealAtStart(const char* first, const char* last, double& value,
                                                    TypedValue& typed, const char*& end) {
  const char* p = first;
  while (p < last && (*p == ' ' || *p == '\t')) ++p;
  // No plain decimal starts with a character that is not plain, and none
  // starts at last: the scan itself refuses both.
  if (!readPlainReal(p, last, value, typed, end)) return false;
  return end != last && endsPlainValue(*end);  // not more of the token, nor the end of the bytes held
}

// The read of one real item from a line the read-ahead holds whole, in place:
// after blanks, a plain decimal followed by a separator. The line is taken
// only once its value is, as though it had been handed out and the
// statement's end had dropped it, so nothing of it reaches the keyboard line.
// False, with nothing taken, otherwise.
[[gnu::always_inline]] inline bool readHeldReal(double& target, TypedValue* typed) {
  // All that is held, not only a keyboard line's worth: the value must end
  // within the line's first 132 bytes all the same, and within a real
  // token's 100, which is checked once, after it. The sentinel at last stops
  // the scan there.
  const char* first = readAhead.bytes + readAhead.start;
  const char* last = readAhead.bytes + readAhead.end;
  const char* end = nullptr;
  double v = 0.0;
  TypedValue t;
  const char* p = first;
  // A number's first byte, a digit, a sign or a point, stands above the
  // blank: one comparison lets it by.
  while (static_cast<unsigned char>(*p) <= ' ' && (*p == ' ' || *p == '\t')) ++p;
  // The scan inline, without the library's road (what needs it is read
  // from the keyboard line instead): its value and typed value stay in
  // registers until the line is known to be taken.
  static_assert(REAL_TOKEN_LIMIT < CONSOLE_RECORD_SIZE);
  if (!plain_scan::scanPlainReal<false, true>(p, last, v, t, end) || end - first > REAL_TOKEN_LIMIT) return false;
  const char* lineEnd = end + 1;
  // The value ends the line: the byte before its LF is the value's last
  // digit or point, never the Ctrl-Z that would end the input. The sentinel
  // at last is no separator.
  if (*end != '\n' && (!endsPlainValue(*end) || (lineEnd = heldLineEnd(end)) == nullptr)) return false;
  takeHeldLine(lineEnd);
  target = v;
  if (typed != nullptr) *typed = t;
  return true;
}

// The read of one real item when the line nextKeyboardLine gives (which may
// read it first, or fail) holds, after blanks, a plain decimal followed by a
// separator: the value is converted where it stands and the statement's end
// drops the rest of the line, as the general road would. False otherwise,
// with the line left from its start for the general road.
bool readWholeReal(double& target, TypedValue* typed) {
  const char* end = nullptr;
  double v = 0.0;
  TypedValue t;
  KeyboardLine& line = keyboardLine();
  nextKeyboardLine();
  if (!line.complete) return false;  // a piece of a long line: the value may go on in the next
  if (!plainRealAtStart(line.bytes, line.bytes + line.count, v, t, end)) return false;
  target = v;
  if (typed != nullptr) *typed = t;
  return true;
}

// The general road of a read statement: any items, null values, repeat
// counts, a slash, values over several lines. Out of line, so that its token
// buffers are no part of the frame of an element's read.
[[gnu::noinline]] void readItems(std::span<const InputItem> items) {
  ReadState s;
  s.oneValue = items.size() == 1;
  Token t;
  for (const InputItem& item : items) {
    if (s.repeatsLeft > 0) {
      --s.repeatsLeft;
      convert(s.repeated, item);
      continue;
    }
    if (s.slashSeen) break;  // the slash ended the read: later items keep their values
    int repeat = scanValue(s, t, item.real != nullptr);
    if (repeat > 1) {
      s.repeatsLeft = repeat - 1;
      s.repeated = t;
    }
    convert(t, item);
  }
}

}  // namespace

void listDirectedRead(std::span<const InputItem> items) {
  ensureConsoleOpen();
  noteConsoleStatement(IoStatement::READ);
  startReadStatement();  // below the prompt, with a fresh line
  if (items.size() == 1 && items[0].real != nullptr) {
    if (readHeldReal(*items[0].real, items[0].typed)) {
      lineEnded();  // the keyboard line was never filled: nothing of it to drop
      return;
    }
    if (!readWholeReal(*items[0].real, items[0].typed)) readItems(items);
  } else {
    readItems(items);
  }
  endReadStatement();
}

}  // namespace korap
