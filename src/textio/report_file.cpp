// The report file channel on POSIX files. A report is opened by name (an existing
// file in the first of three modes the system allows, otherwise created new),
// its old content is cut away only when the first record arrives, and records
// go out through a 1024-byte buffer written whenever it fills. Every failure
// ends the run through failIo with the file name as the unit.
#include "textio/report_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <new>

#include "textio/failure.h"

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

int openFailure(int error) {
  switch (error) {
    case EACCES: case EPERM: case EISDIR: case EROFS: case ETXTBSY: return IO_OPEN_ACCESS;
    case EEXIST: return IO_OPEN_EXISTS;
    case ENOENT: case ENOTDIR: return IO_OPEN_NOT_FOUND;
    case EMFILE: case ENFILE: return IO_OPEN_TOO_MANY;
  }
  return IO_OPEN_INVALID;
}

// Every failed write is reported, not only the two conditions the users know:
// a report that silently lost records would look complete.
int writeFailure(int error) {
  switch (error) {
    case ENOSPC: case EDQUOT: case EFBIG: return IO_DISK_FULL;
  }
  return IO_WRITE_NOT_ALLOWED;
}

int openExisting(const char* name) {
  int fd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) fd = ::open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) fd = ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) failIo(openFailure(errno));
  // A directory opens for reading here, but it can take no records: refuse it
  // now, as access refused, rather than fail later at the first record.
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    failIo(IO_OPEN_ACCESS);
  }
  return fd;
}

// Hands the buffer to the file. The load leaves the buffer before the attempt,
// so a load that cannot be written is lost and never tried again.
void writeOut(ReportFile& r) {
  const char* p = r.buffer;
  int left = r.count;
  r.count = 0;
  while (left > 0) {
    ssize_t n = ::write(r.fd, p, static_cast<size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failIo(writeFailure(errno));
    if (n == 0) failIo(IO_DISK_FULL);  // no progress and no reason: nowhere to put it
    p += n;
    left -= static_cast<int>(n);
  }
}

// The old content of a file that existed goes when the first record comes.
// Only a regular file is cut: a device or a pipe has no length to cut.
void discardOldContent(ReportFile& r) {
  if (!r.existed) return;
  r.existed = false;
  struct stat st;
  if (::fstat(r.fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(r.fd, 0) != 0)
    failIo(writeFailure(errno));  // opened for reading only: EINVAL or EBADF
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
  assert(r.fd >= 0 && r.buffer != nullptr);
  noteIoStatement(IoStatement::WRITE, unitOf(r));
  discardOldContent(r);
}

// A limit on file sizes must end the run the way a full disk does, with its
// report, instead of killing it: with SIGXFSZ ignored the write past the limit
// fails with EFBIG (6422). The pause, the only place a command is started,
// comes before the first report, so no child inherits the ignored signal.
void ignoreFileSizeSignal() {
  static bool ignored = false;
  if (ignored) return;
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
  ignored = true;
}

void finishOpenReport() {
  if (openFile) closeReport(*openFile);
}

}  // namespace

ReportFile& reportChannel() {
  static ReportFile channel;
  return channel;
}

void openReport(ReportFile& report, std::string_view name) {
  ignoreFileSizeSignal();
  if (report.fd >= 0) closeReport(report);  // one file per channel at a time
  takeName(report, name);
  noteIoStatement(IoStatement::OPEN, unitOf(report));

  struct stat st;
  int fd;
  if (::stat(report.name, &st) == 0) {
    fd = openExisting(report.name);
    report.existed = true;
  } else {
    fd = ::open(report.name, O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) failIo(openFailure(errno));
    report.existed = false;
  }
  report.fd = fd;
  report.count = 0;
  openFile = &report;
  addEndStep(finishOpenReport);  // closed at every end, also after a failure

  report.buffer = new (std::nothrow) char[REPORT_BLOCK_SIZE];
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
  if (report.fd < 0) return;  // closed already?
  noteIoStatement(IoStatement::CLOSE, unitOf(report));
  if (report.count > 0) writeOut(report);
  int fd = report.fd;
  report.fd = -1;
  delete[] report.buffer;
  report.buffer = nullptr;
  if (openFile == &report) openFile = nullptr;
  if (::close(fd) != 0 && errno != EINTR) failIo(writeFailure(errno));
}

}  // namespace korap
