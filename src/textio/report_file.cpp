// SPDX-License-Identifier: MIT
// The report file channel. Opening a report looks at what holds its name (an
// existing report that may only be read fails at the first record, not at
// the open; anything but a regular file is refused) and creates the new
// version the records go to; records go out through a 64 KiB buffer written
// whenever it fills; the close puts the complete new version in the name's
// place. Every failure ends the run through failIo with the file name as the
// unit; the system's refusals arrive sorted into classes (os/file.h) and become
// the failure numbers here.
#include "textio/report_file.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "base/failure.h"
#include "os/file.h"
#include "os/folder_lock.h"
#include "os/stream.h"
#include "textio/console.h"

namespace korap {

namespace {

ReportFile* openFile = nullptr;  // the report to finish if the program ends now

std::string_view unitOf(const ReportFile& r) { return {r.name, static_cast<size_t>(r.nameLength)}; }

// At most REPORT_NAME_LIMIT characters of the name given, then blanks trimmed.
void takeName(ReportFile& r, std::string_view name) {
  name = name.substr(0, REPORT_NAME_LIMIT);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::memcpy(r.name, name.data(), name.size());
  r.name[name.size()] = '\0';
  r.nameLength = static_cast<int>(name.size());
}

// The failure number of a refused open, by the class of the system's refusal.
int openFailure(SystemFailure failure) {
  switch (failure) {
    case SystemFailure::ACCESS_DENIED: return IO_OPEN_ACCESS;
    case SystemFailure::EXISTS: return IO_OPEN_EXISTS;
    case SystemFailure::NOT_FOUND: return IO_OPEN_NOT_FOUND;
    case SystemFailure::TOO_MANY_OPEN: return IO_OPEN_TOO_MANY;
    default: return IO_OPEN_INVALID;
  }
}

// Every failed write is reported, not only the two conditions the users know:
// a report that silently lost records would look complete. At the close, a
// directory removed meanwhile is the missing directory it is at an open.
int writeFailure(SystemFailure failure) {
  switch (failure) {
    case SystemFailure::DISK_FULL: return IO_DISK_FULL;
    case SystemFailure::NOT_FOUND: return IO_OPEN_NOT_FOUND;
    default: return IO_WRITE_NOT_ALLOWED;
  }
}

// Removes the unfinished new version; one that stays is named in the failure
// report.
void discard(NewVersion& version) {
  if (!discardNewVersion(version)) noteLeftBehind(version.ownName);
}

// Hands the buffer to the file. The load leaves the buffer before the attempt,
// so a load that cannot be written is lost and never tried again.
void writeOut(ReportFile& r) {
  int count = r.count;
  r.count = 0;
  SystemFailure failure = writeFile(r.version.fd, r.buffer, count);
  if (failure != SystemFailure::NONE) failIo(writeFailure(failure));
}

// A report that may only be read cannot be replaced: the first record says so,
// where its old content would have been discarded, and the report stays.
void checkReplaceable(ReportFile& r) {
  if (!r.existed) return;
  r.existed = false;
  if (r.readOnly) failIo(IO_WRITE_NOT_ALLOWED);
}

void append(ReportFile& r, std::string_view bytes) {
  while (!bytes.empty()) {
    size_t n = std::min(bytes.size(), static_cast<size_t>(REPORT_BLOCK_SIZE - r.count));
    std::memcpy(r.buffer + r.count, bytes.data(), n);
    r.count += static_cast<int>(n);
    bytes.remove_prefix(n);
    if (r.count == REPORT_BLOCK_SIZE) writeOut(r);  // buffer full?
  }
}

void startWrite(ReportFile& r) {
  assert(r.open && r.buffer != nullptr);
  noteIoStatement(IoStatement::WRITE, unitOf(r));
  checkReplaceable(r);
}

void release(ReportFile& r) {
  std::free(r.buffer);
  r.buffer = nullptr;
  r.count = 0;
  r.open = false;
  if (openFile == &r) openFile = nullptr;
}

// A report still open when the program ends is unfinished: its new version
// goes, and the name keeps the report it held. After a failure this comes
// before the report, which names the new version if it could not be removed.
void abandonOpenReport() {
  if (openFile == nullptr) return;
  ReportFile& r = *openFile;
  discard(r.version);
  release(r);
}

// The screen first shows all it was given, so the notice comes after it;
// the bytes on standard output stay the same, only sent sooner.
void tellWaitingForFolder() {
  flushConsole();
  writeStream(2, FOLDER_WAIT_NOTICE.data(), static_cast<int>(FOLDER_WAIT_NOTICE.size()));
}

}  // namespace

ReportFile& reportChannel() {
  static ReportFile channel;
  return channel;
}

void lockReportFolder() { lockCurrentFolder(tellWaitingForFolder); }

void openReport(ReportFile& report, std::string_view name) {
  if (report.open) closeReport(report);  // one file per channel at a time
  takeName(report, name);
  noteIoStatement(IoStatement::OPEN, unitOf(report));
  ReportName found = ReportName::ABSENT;
  SystemFailure failure = inspectReportName(report.name, found);
  if (failure == SystemFailure::NONE) failure = createNewVersion(report.name, report.version);
  if (failure != SystemFailure::NONE && report.version.ownName[0] != '\0') noteLeftBehind(report.version.ownName);
  if (failure != SystemFailure::NONE && found == ReportName::READ_ONLY_FILE) {
    // Its first record fails whatever happens, so it needs no new version:
    // where none can be made, the open still succeeds.
    report.version = NewVersion{};
    failure = SystemFailure::NONE;
  }
  if (failure != SystemFailure::NONE) failIo(openFailure(failure));
  report.existed = found != ReportName::ABSENT;
  report.readOnly = found == ReportName::READ_ONLY_FILE;
  report.count = 0;
  report.open = true;
  openFile = &report;
  addEndStep(abandonOpenReport);  // at every end, also after a failure
  addBeforeReportStep(abandonOpenReport);

  // malloc, not new: out of memory is a null pointer to report, where an
  // exception could find no memory to be thrown in and end the program bare.
  report.buffer = static_cast<char*>(std::malloc(REPORT_BLOCK_SIZE));
  if (report.buffer == nullptr) failIo(IO_NO_MEMORY);
}

void writeRecordPiece(ReportFile& report, std::string_view piece) {
  startWrite(report);
  append(report, piece);
}

void finishRecord(ReportFile& report) {
  startWrite(report);
  append(report, "\r\n");
}

void writeRecord(ReportFile& report, std::string_view record) {
  writeRecordPiece(report, record);
  finishRecord(report);
}

void closeReport(ReportFile& report) {
  if (!report.open) return;  // closed already?
  noteIoStatement(IoStatement::CLOSE, unitOf(report));
  if (report.count > 0) writeOut(report);
  release(report);
  if (report.existed) {  // not one record came: the report the name holds stays
    discard(report.version);
    return;
  }
  SystemFailure failure = replaceWithNewVersion(report.name, report.version);
  if (failure == SystemFailure::NONE) return;
  if (report.version.ownName[0] != '\0') noteLeftBehind(report.version.ownName);
  failIo(writeFailure(failure));
}

}  // namespace korap
