// The report file channel, in fresh temporary directories: creation, the cut of
// an existing file at the first record, the 1024-byte loads, long records, the
// name rules, and every failure the platform lets a test provoke, checked as the
// exact report on standard error and the exit status of a forked child.
#include "textio/report_file.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sched.h>
#include <signal.h>

#include <string>

#include "child_process.h"
#include "textio/failure.h"
#include "textio_test_support.h"

namespace korap {
namespace {

using test::inChild;
using test::ioReport;
using test::readFile;
using test::TempDir;

off_t sizeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

std::string letters(size_t n) {
  std::string s;
  for (size_t k = 0; k < n; ++k) s += static_cast<char>('a' + k % 26);
  return s;
}

TEST(ReportFile, NewFileHoldsRecordsWithCrLf) {
  TempDir dir;
  mode_t old = ::umask(0);
  ReportFile r;
  openReport(r, dir.file("matrice.dae"));
  ::umask(old);
  writeRecord(r, " vux");
  writeRecord(r, "");
  writeRecord(r, "\xC4\xC5\xB3 ");  // code page 437 bytes and a trailing blank, unchanged
  closeReport(r);
  EXPECT_EQ(readFile(dir.file("matrice.dae")), " vux\r\n\r\n\xC4\xC5\xB3 \r\n");
  struct stat st;
  ASSERT_EQ(::stat(dir.file("matrice.dae").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(r.fd, -1);
  EXPECT_EQ(r.buffer, nullptr);
}

TEST(ReportFile, ExistingLongFileIsCutAtTheFirstRecord) {
  TempDir dir;
  const std::string path = dir.file("matrice.dae");
  test::writeFile(path, std::string(1000000, 'q'));
  ReportFile r;
  openReport(r, path);
  EXPECT_EQ(sizeOf(path), 1000000);  // untouched until a record comes
  // The 19 records of the input report of the order 2 matrix (1 2; 3 4).
  std::string cell = std::string(28, '\xC4') + "\xC5";
  std::string separator = cell + cell;
  const std::string records[] = {
      " vux", "", "", " FILE PRODOTTO DAL PROGRAMMA KORAP", "", "", "", "", "",
      " MATRICE DA ELABORARE          2       X        2", "", "", "", "", separator,
      "    .100000000000000000D+01 \xB3    .200000000000000000D+01 \xB3", separator,
      "    .300000000000000000D+01 \xB3    .400000000000000000D+01 \xB3", separator};
  std::string expected;
  for (const std::string& record : records) {
    writeRecord(r, record);
    expected += record + "\r\n";
  }
  closeReport(r);
  EXPECT_EQ(expected.size(), 415u);
  EXPECT_EQ(readFile(path), expected);
}

TEST(ReportFile, ExistingFileClosedWithoutRecordsKeepsItsContent) {
  TempDir dir;
  const std::string path = dir.file("matrice.dae");
  test::writeFile(path, "old\r\n");
  ReportFile r;
  openReport(r, path);
  closeReport(r);
  EXPECT_EQ(readFile(path), "old\r\n");
}

TEST(ReportFile, LongRecordIsWrittenWholeInFullLoads) {
  TempDir dir;
  const std::string path = dir.file("matrice.dae");
  ReportFile r;
  openReport(r, path);
  const std::string record = letters(2871);
  writeRecord(r, record);
  EXPECT_EQ(sizeOf(path), 2 * REPORT_BLOCK_SIZE);  // two loads out as they filled, 825 bytes held
  closeReport(r);
  EXPECT_EQ(sizeOf(path), 2873);
  EXPECT_EQ(readFile(path), record + "\r\n");
}

TEST(ReportFile, LoadGoesOutTheMomentTheBufferIsFull) {
  TempDir dir;
  const std::string path = dir.file("r.txt");
  ReportFile r;
  openReport(r, path);
  writeRecord(r, letters(REPORT_BLOCK_SIZE - 3));
  EXPECT_EQ(sizeOf(path), 0);  // one byte short: CR LF leaves the buffer at 1023
  writeRecordPiece(r, "x");
  EXPECT_EQ(sizeOf(path), REPORT_BLOCK_SIZE);  // its LF and this piece fill it
  writeRecordPiece(r, "yz");
  finishRecord(r);
  closeReport(r);
  EXPECT_EQ(readFile(path), letters(REPORT_BLOCK_SIZE - 3) + "\r\nxyz\r\n");
}

TEST(ReportFile, SecondReportAfterTheFirstIsClosed) {
  TempDir dir;
  ReportFile& r = reportChannel();
  openReport(r, dir.file("matrice.dae"));
  writeRecord(r, "one");
  closeReport(r);
  openReport(r, dir.file("matrice.tri"));
  writeRecord(r, "two");
  closeReport(r);
  EXPECT_EQ(readFile(dir.file("matrice.dae")), "one\r\n");
  EXPECT_EQ(readFile(dir.file("matrice.tri")), "two\r\n");
}

TEST(ReportFile, NameIsCutTo81CharactersThenTrimmed) {
  TempDir dir;
  const std::string name81 = letters(REPORT_NAME_LIMIT);
  test::ChildOutcome out = inChild(dir.path(), [&] {
    ReportFile r;
    openReport(r, "  matrice.dae  ");
    writeRecord(r, "trimmed");
    closeReport(r);
    openReport(r, name81 + "IGNORED");
    writeRecord(r, "cut");
    closeReport(r);
    openReport(r, std::string(80, ' ') + "b.txt");  // the cut leaves "b"
    writeRecord(r, "blanks");
    closeReport(r);
  });
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.err, "");
  EXPECT_EQ(readFile(dir.file("matrice.dae")), "trimmed\r\n");
  EXPECT_EQ(readFile(dir.file(name81)), "cut\r\n");
  EXPECT_EQ(readFile(dir.file("b")), "blanks\r\n");
}

TEST(ReportFile, StillOpenAtTheEndIsFlushedAndClosed) {
  TempDir dir;
  test::ChildOutcome out = inChild(dir.path(), [] {
    ReportFile& r = reportChannel();
    openReport(r, "matrice.dae");
    writeRecord(r, "kept");
  });  // the child ends through endProgram(0) with the file open
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(readFile(dir.file("matrice.dae")), "kept\r\n");
}

TEST(ReportFile, StillOpenAtAFailureIsFlushedAndClosed) {
  TempDir dir;
  test::ChildOutcome out = inChild(dir.path(), [] {
    ReportFile& r = reportChannel();
    openReport(r, "matrice.dae");
    writeRecord(r, "kept");
    noteIoStatement(IoStatement::READ, "CON");
    failIo(IO_END_OF_INPUT);
  });
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err, ioReport(IO_END_OF_INPUT, "READ", "CON"));
  EXPECT_EQ(readFile(dir.file("matrice.dae")), "kept\r\n");
}

TEST(ReportFile, DeviceIsNotCut) {
  TempDir dir;
  ASSERT_EQ(::symlink("/dev/null", dir.file("matrice.dae").c_str()), 0);
  test::ChildOutcome out = inChild(dir.path(), [] {
    ReportFile r;
    openReport(r, "matrice.dae");
    writeRecord(r, "into the void");
    closeReport(r);
  });
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.err, "");
}

// Failures at the open.

TEST(ReportFileFailure, DirectoryOfThatNameIsAccessRefused) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("matrice.dae").c_str(), 0755), 0);
  test::ChildOutcome out = inChild(dir.path(), [] { openReport(reportChannel(), "matrice.dae"); });
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err, ioReport(IO_OPEN_ACCESS, "OPEN", "matrice.dae"));
}

TEST(ReportFileFailure, MissingDirectoryIsNotFound) {
  TempDir dir;
  test::ChildOutcome out = inChild(dir.path(), [] { openReport(reportChannel(), "nodir/matrice.dae"); });
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err, ioReport(IO_OPEN_NOT_FOUND, "OPEN", "nodir/matrice.dae"));
  EXPECT_FALSE(test::fileExists(dir.file("nodir")));
}

TEST(ReportFileFailure, DirectoryThatMayNotBeWrittenIsAccessRefused) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("ro").c_str(), 0555), 0);
  test::ChildOutcome out =
      inChild(dir.file("ro"), [] { openReport(reportChannel(), "matrice.dae"); }, /*asNobody=*/true);
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err, ioReport(IO_OPEN_ACCESS, "OPEN", "matrice.dae"));
}

TEST(ReportFileFailure, DanglingLinkOfThatNameExistsAlready) {
  // Not there for the test of existence, yet creation is refused: the file
  // appeared, as far as the program can tell, between the two.
  TempDir dir;
  ASSERT_EQ(::symlink("nowhere", dir.file("matrice.dae").c_str()), 0);
  test::ChildOutcome out = inChild(dir.path(), [] { openReport(reportChannel(), "matrice.dae"); });
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err, ioReport(IO_OPEN_EXISTS, "OPEN", "matrice.dae"));
  EXPECT_FALSE(test::fileExists(dir.file("nowhere")));
}

rlimit openFilesBefore;

// Gives the files back before the report, which the sanitizer runtimes need at
// the exit, then fails again, this time for real.
void restoreOpenFiles(char, int number) {
  ::setrlimit(RLIMIT_NOFILE, &openFilesBefore);
  setFailureTrap(nullptr);
  failIo(number);
}

TEST(ReportFileFailure, TooManyOpenFiles) {
  TempDir dir;
  test::ChildOutcome out = inChild(dir.path(), [] {
    ::getrlimit(RLIMIT_NOFILE, &openFilesBefore);
    rlimit none{3, openFilesBefore.rlim_max};  // standard input, output and error use them all
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &none);
    setFailureTrap(restoreOpenFiles);
    openReport(reportChannel(), "matrice.dae");
  });
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err, ioReport(IO_OPEN_TOO_MANY, "OPEN", "matrice.dae"));
}

// Failures at writing and closing.

TEST(ReportFileFailure, ReadOnlyFileFailsAtTheFirstRecordAndStaysUnchanged) {
  TempDir dir;
  const std::string path = dir.file("matrice.dae");
  test::writeFile(path, "old report\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // As root every file is writable: the child runs as nobody, as a user would.
  test::ChildOutcome out = inChild(dir.path(), [] {
    ReportFile& r = reportChannel();
    openReport(r, "matrice.dae");  // opened for reading only
    writeRecord(r, " vux");
  }, /*asNobody=*/true);
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err, ioReport(IO_WRITE_NOT_ALLOWED, "WRITE", "matrice.dae"));
  EXPECT_EQ(readFile(path), "old report\r\n");
}

TEST(ReportFileFailure, FullDeviceAtCloseAndAtAFullLoad) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full on this machine";
  TempDir dir;
  ASSERT_EQ(::symlink("/dev/full", dir.file("matrice.dae").c_str()), 0);
  test::ChildOutcome atClose = inChild(dir.path(), [] {
    ReportFile& r = reportChannel();
    openReport(r, "matrice.dae");
    writeRecord(r, "short");
    closeReport(r);
  });
  EXPECT_EQ(atClose.status, 1);
  EXPECT_EQ(atClose.err, ioReport(IO_DISK_FULL, "CLOSE", "matrice.dae"));

  test::ChildOutcome atWrite = inChild(dir.path(), [] {
    ReportFile& r = reportChannel();
    openReport(r, "matrice.dae");
    writeRecord(r, letters(2000));
  });
  EXPECT_EQ(atWrite.status, 1);
  EXPECT_EQ(atWrite.err, ioReport(IO_DISK_FULL, "WRITE", "matrice.dae"));

  // A failure elsewhere, then the full device at the close of the end: the
  // first failure is the only one reported.
  test::ChildOutcome atEnd = inChild(dir.path(), [] {
    ReportFile& r = reportChannel();
    openReport(r, "matrice.dae");
    writeRecord(r, "short");
    noteIoStatement(IoStatement::READ, "CON");
    failIo(IO_END_OF_INPUT);
  });
  EXPECT_EQ(atEnd.status, 1);
  EXPECT_EQ(atEnd.err, ioReport(IO_END_OF_INPUT, "READ", "CON"));
}

// A disk that fills up: a 4 KiB tmpfs mounted in a private mount namespace, so
// the test needs no real disk to fill. The child mounts it and checks the file
// after a grandchild has failed on it, reporting on its own standard error.
TEST(ReportFileFailure, DiskFullKeepsTheLoadsWrittenBefore) {
  TempDir dir;
  const std::string mountPoint = dir.file("small");
  ASSERT_EQ(::mkdir(mountPoint.c_str(), 0777), 0);
  test::ChildOutcome out = inChild(dir.path(), [&] {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", mountPoint.c_str(), "tmpfs", 0, "size=4k") != 0) {
      ::write(2, "SKIP", 4);
      ::_exit(0);
    }
    pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(mountPoint.c_str()) != 0) ::_exit(125);
      ReportFile& r = reportChannel();
      openReport(r, "matrice.dae");
      writeRecord(r, letters(6000));  // the fifth load finds no room
      endProgram(0);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    std::string summary = "|size=" + std::to_string(sizeOf(mountPoint + "/matrice.dae")) +
                          " status=" + std::to_string(WEXITSTATUS(st));
    ::write(2, summary.data(), summary.size());
    ::_exit(0);
  });
  if (out.err == "SKIP") GTEST_SKIP() << "no private mount namespace with tmpfs here (needs CAP_SYS_ADMIN)";
  EXPECT_EQ(out.err, ioReport(IO_DISK_FULL, "WRITE", "matrice.dae") + "|size=4096 status=1");
}

// The same without any privilege: a file size limit refuses the fifth load, which
// is lost and not tried again when the end closes the file.
TEST(ReportFileFailure, LoadThatCannotBeWrittenIsLost) {
  TempDir dir;
  test::ChildOutcome out = inChild(dir.path(), [] {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4 * REPORT_BLOCK_SIZE, 4 * REPORT_BLOCK_SIZE};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ReportFile& r = reportChannel();
    openReport(r, "matrice.dae");
    writeRecord(r, letters(6000));
  });
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err, ioReport(IO_DISK_FULL, "WRITE", "matrice.dae"));
  EXPECT_EQ(readFile(dir.file("matrice.dae")), letters(6000).substr(0, 4 * REPORT_BLOCK_SIZE));
}

}  // namespace
}  // namespace korap
