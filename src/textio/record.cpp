// SPDX-License-Identifier: MIT
// Record assembly with pending blanks, streamed to its channel in pieces so a
// record of any length passes through a fixed buffer.
#include "textio/record.h"

#include <cstring>

#include "textio/report_file.h"
#include "textio/short_copy.h"

namespace korap {

namespace {

void handOn(Record& r) {
  r.sink.piece(r.sink.target, std::string_view(r.piece, static_cast<size_t>(r.count)), !r.started);
  r.started = true;
  r.count = 0;
}

// Copies n bytes of text, or n times fill when text is null, a run at a time,
// handing the piece on whenever it is full and more is to come.
void putBytes(Record& r, const char* text, int n, char fill = ' ') {
  while (n > 0) {
    if (r.count == RECORD_PIECE_SIZE) handOn(r);  // piece full?
    int room = RECORD_PIECE_SIZE - r.count;
    int k = n < room ? n : room;
    if (text != nullptr) {
      std::memcpy(r.piece + r.count, text, static_cast<size_t>(k));
      text += k;
    } else {
      std::memset(r.piece + r.count, fill, static_cast<size_t>(k));
    }
    r.count += k;
    n -= k;
  }
}

void putPending(Record& r) {
  putBytes(r, nullptr, r.pending);
  r.pending = 0;
}

void consolePiece(void*, std::string_view piece, bool first) {
  if (first)
    showRecord(piece);
  else
    continueRecord(piece);
}

void consoleEnd(void*) {}

void reportPiece(void* target, std::string_view piece, bool) {
  writeRecordPiece(*static_cast<ReportFile*>(target), piece);
}

void reportEnd(void* target) { finishRecord(*static_cast<ReportFile*>(target)); }

}  // namespace

RecordSink consoleSink() { return {consolePiece, consoleEnd, nullptr}; }
RecordSink reportSink(ReportFile& report) { return {reportPiece, reportEnd, &report}; }

void startRecord(Record& record) {
  record.count = 0;
  record.pending = 0;
  record.started = false;
}

void addBlanks(Record& record, int n) { record.pending += n; }

void dropBlanks(Record& record) { record.pending = 0; }

constexpr char SIXTEEN_BLANKS[] = "                ";

// A field or a literal goes into the piece with its pending blanks in one copy
// while the piece has room for both, as it nearly always has.
void putText(Record& record, std::string_view text) {
  if (text.empty()) return;  // nothing follows the pending blanks yet
  int n = static_cast<int>(text.size());
  int pending = record.pending;
  if (pending <= 16 && n <= 32 && pending + n <= RECORD_PIECE_SIZE - record.count) {  // short, with room?
    char* at = record.piece + record.count;
    if (pending > 0) copyShort(at, SIXTEEN_BLANKS, pending);
    copyShort(at + pending, text.data(), n);
    record.count += pending + n;
    record.pending = 0;
    return;
  }
  putPending(record);
  putBytes(record, text.data(), n);
}

void putRepeated(Record& record, char c, int n) {
  if (n <= 0) return;
  putPending(record);
  putBytes(record, nullptr, n, c);
}

void endRecord(Record& record) {
  record.pending = 0;
  if (record.count > 0 || !record.started) handOn(record);
  record.sink.end(record.sink.target);
  startRecord(record);
}

}  // namespace korap

