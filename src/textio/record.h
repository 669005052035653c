// SPDX-License-Identifier: MIT
// Assembly of one output record, shared by list-directed and formatted writes.
// A record holds the characters placed so far and a count of pending blanks,
// which become characters only when something follows them, so spacing and
// right-alignment never leave blanks at the end of a record. Records have no
// length limit: characters go out in pieces of at most RECORD_PIECE_SIZE as the
// record grows, to the console (showRecord for the first piece, continueRecord
// for the others) or to a report file (appended to its buffer, CR LF at the end).
// The pieces join without a break on either channel, so their size shows
// nowhere; it is chosen so that every record of the program is one piece.
#pragma once

#include <string_view>

#include "textio/console.h"

namespace korap {

struct ReportFile;

// Where the pieces of a record go; first is true for a record's first piece.
// Every record hands on at least one piece, possibly empty.
struct RecordSink {
  void (*piece)(void* target, std::string_view piece, bool first) = nullptr;
  void (*end)(void* target) = nullptr;  // the record is complete
  void* target = nullptr;
};

RecordSink consoleSink();
RecordSink reportSink(ReportFile& report);

// A report row of 99 fields is 2,871 characters.
constexpr int RECORD_PIECE_SIZE = 4096;

struct Record {
  RecordSink sink;
  char piece[RECORD_PIECE_SIZE];
  int count = 0;         // characters in piece, not yet handed on
  int pending = 0;       // blanks owed before the next character
  bool started = false;  // the record's first piece has been handed on
};

void startRecord(Record& record);                      // empty, no pending blanks
void addBlanks(Record& record, int n);                 // n more pending blanks
void dropBlanks(Record& record);                       // forget the pending blanks
void putText(Record& record, std::string_view text);   // pending blanks, then text
void putRepeated(Record& record, char c, int n);       // pending blanks, then n times c
void endRecord(Record& record);                        // drops pending blanks, hands the rest on

}  // namespace korap
