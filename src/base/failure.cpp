// SPDX-License-Identifier: MIT
// Fatal failure reports and the closing steps shared by every end of the program.
// The report is built in a fixed buffer and written to standard error in one
// write, so nothing is allocated on the way out, even after running out of memory.
#include "base/failure.h"

#include <cstdlib>
#include <cstring>

#include "os/stream.h"

namespace korap {

namespace {

constexpr int UNIT_NAME_LIMIT = 96;  // holds a report name of up to 81 characters
constexpr int END_STEP_LIMIT = 8;
constexpr int LEFT_BEHIND_LIMIT = 160;  // a new version's name: a report name and its suffix

char currentUnit[UNIT_NAME_LIMIT] = "CON";
int currentUnitLength = 3;

void (*outputFlusher)() = nullptr;
void (*endSteps[END_STEP_LIMIT])() = {};
int endStepCount = 0;
void (*beforeReportSteps[END_STEP_LIMIT])() = {};
int beforeReportStepCount = 0;
void (*endCheck)() = nullptr;
int (*inputLineSource)() = nullptr;
char leftBehind[LEFT_BEHIND_LIMIT] = {};
int leftBehindLength = 0;
FailureTrap failureTrap = nullptr;
EndTrap endTrap = nullptr;

bool ending = false;
int endingStatus = 0;

struct Text {
  char bytes[512];
  int length = 0;
  void add(std::string_view s) {
    for (char c : s)
      if (length < static_cast<int>(sizeof bytes)) bytes[length++] = c;
  }
  void addNumber(int value, int digits) {
    char d[12];
    int n = 0;
    unsigned v = value < 0 ? 0u : static_cast<unsigned>(value);
    do {
      d[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0 || n < digits);
    while (n > 0) add(std::string_view(&d[--n], 1));
  }
};

std::string_view statementText(IoStatement s) {
  switch (s) {
    case IoStatement::READ: return ": READ(";
    case IoStatement::WRITE: return ": WRITE(";
    case IoStatement::OPEN: return ": OPEN(";
    case IoStatement::CLOSE: return ": CLOSE(";
  }
  return ": READ(";
}

std::string_view mathText(int n) {
  switch (n) {
    case 1: return "invalid";
    case 2: return "denormal";
    case 3: return "divide by 0";
    case 4: return "overflow";
    case 5: return "underflow";
    case 6: return "inexact";
    case 7: return "unemulated";
    case 8: return "square root";
    case 10: return "stack overflow";
    case 11: return "stack underflow";
    case 12: return "explicitly generated";
  }
  return "explicitly generated";
}

void addStep(void (*steps[])(), int& count, void (*step)()) {
  for (int k = 0; k < count; ++k)
    if (steps[k] == step) return;  // registered once, however often a channel opens
  if (count < END_STEP_LIMIT) steps[count++] = step;
}

// The steps before the report, once: a failure they meet themselves is not
// reported on its own.
void takeBeforeReportSteps() {
  int count = beforeReportStepCount;
  beforeReportStepCount = 0;
  for (int k = 0; k < count; ++k) beforeReportSteps[k]();
}

// A failure while the program is already ending is not reported again: the
// first one's status stands. A file the failure leaves behind is named last.
[[noreturn]] void reportAndEnd(Text& report, int status) {
  if (ending) std::_Exit(endingStatus);
  takeBeforeReportSteps();
  if (leftBehindLength > 0) {
    report.add("- file non rimosso: ");
    report.add(std::string_view(leftBehind, static_cast<size_t>(leftBehindLength)));
    report.add("\r\n");
  }
  if (outputFlusher) outputFlusher();
  writeStream(2, report.bytes, report.length);  // nobody to tell: end anyway
  endProgram(status);
}

}  // namespace

StatementNote statementNote;

void noteIoStatement(IoStatement statement, std::string_view unit) {
  statementNote.statement = statement;
  statementNote.unitIsConsole = false;
  size_t n = unit.size() < static_cast<size_t>(UNIT_NAME_LIMIT) ? unit.size() : static_cast<size_t>(UNIT_NAME_LIMIT);
  if (n > 0) std::memcpy(currentUnit, unit.data(), n);
  currentUnitLength = static_cast<int>(n);
}

void failIo(int number) {
  if (failureTrap && !ending) failureTrap('F', number);
  Text t;
  t.add("\r\nrun-time error F");
  t.addNumber(number, 4);
  t.add(statementText(statementNote.statement));
  t.add(statementNote.unitIsConsole ? std::string_view("CON")
                                      : std::string_view(currentUnit, static_cast<size_t>(currentUnitLength)));
  t.add(")\r\n- ");
  t.add(ioFailureText(number));
  // Which line of a file holds the bad value? None holds the end of input.
  bool lineKnown = number != IO_END_OF_INPUT && number != IO_KEYBOARD_FAILED;
  if (statementNote.statement == IoStatement::READ && statementNote.unitIsConsole && lineKnown && inputLineSource) {
    int line = inputLineSource();
    if (line > 0) {
      t.add(" (riga ");
      t.addNumber(line, 1);
      t.add(")");
    }
  }
  t.add("\r\n");
  reportAndEnd(t, 1);
}

void failMath(int n) {
  if (failureTrap && !ending) failureTrap('M', n);
  Text t;
  t.add("\r\nrun-time error M61");
  t.addNumber(n, 2);
  t.add(": MATH\r\n- floating-point error: ");
  t.add(mathText(n));
  t.add("\r\n");
  reportAndEnd(t, 128 + n);
}

void endProgram(int status) {
  if (ending) std::_Exit(endingStatus);
  if (status == 0 && endCheck) {
    void (*check)() = endCheck;
    endCheck = nullptr;  // once: the failure it may raise ends the program again
    check();
  }
  ending = true;
  endingStatus = status;
  for (int k = 0; k < endStepCount; ++k) endSteps[k]();
  if (endTrap) {  // an in-process run: the next one starts afresh
    ending = false;
    leftBehindLength = 0;
    endTrap(status);
  }
  std::exit(status);  // not _exit: coverage and sanitizer runtimes finish at exit
}

void setOutputFlusher(void (*flushOutput)()) { outputFlusher = flushOutput; }

void addEndStep(void (*step)()) { addStep(endSteps, endStepCount, step); }

void addBeforeReportStep(void (*step)()) { addStep(beforeReportSteps, beforeReportStepCount, step); }

void setEndCheck(void (*check)()) { endCheck = check; }

void setInputLineSource(int (*lineNumber)()) { inputLineSource = lineNumber; }

void noteLeftBehind(std::string_view name) {
  size_t n = name.size() < sizeof leftBehind ? name.size() : sizeof leftBehind;
  if (n > 0) std::memcpy(leftBehind, name.data(), n);
  leftBehindLength = static_cast<int>(n);
}

void setFailureTrap(FailureTrap trap) { failureTrap = trap; }

void setEndTrap(EndTrap trap) { endTrap = trap; }

}  // namespace korap
