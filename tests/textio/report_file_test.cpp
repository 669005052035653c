// SPDX-License-Identifier: MIT
// The report file channel, in fresh temporary directories: creation, the
// replacement of an existing report only at the close, the full loads,
// long records, the name rules, and every failure the platform lets a test
// provoke, checked as the exact report on standard error and the exit status of
// a forked child, and as what the directory holds afterwards: the earlier
// report as it was, never a partial one, never a file of the channel's own.
#include "textio/report_file.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/failure.h"
#include "child_process.h"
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

// What the new version being written holds, named or not.
off_t writtenSoFar(const ReportFile& r) {
  struct stat st;
  return ::fstat(r.version.fd, &st) == 0 ? st.st_size : -1;
}

// The names the directory holds, in order.
std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

using Names = std::vector<std::string>;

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
  EXPECT_EQ(r.version.fd, -1);
  EXPECT_EQ(r.buffer, nullptr);
}

TEST(ReportFile, ExistingLongFileIsCutAtTheFirstRecord) {
  TempDir dir;
  const std::string path = dir.file("matrice.dae");
  test::writeFile(path, std::string(1000000, 'q'));
  ReportFile r;
  openReport(r, path);
  EXPECT_EQ(sizeOf(path), 1000000);  // untouched until the close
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
  EXPECT_EQ(sizeOf(path), 1000000);
  closeReport(r);
  EXPECT_EQ(expected.size(), 415u);
  EXPECT_EQ(readFile(path), expected);
  EXPECT_EQ(namesIn(dir.path()), Names{"matrice.dae"});
}

// The replaced report's permission bits go on: a report its user keeps
// private stays private.
TEST(ReportFile, ReplacedReportKeepsItsPermissions) {
  TempDir dir;
  const std::string path = dir.file("matrice.dae");
  test::writeFile(path, "old\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ReportFile r;
  openReport(r, path);
  writeRecord(r, "new");
  closeReport(r);
  EXPECT_EQ(readFile(path), "new\r\n");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// The bits go on whatever the user's umask is, also when they are the very
// ones a new report gets: a shared report stays readable by the others.
TEST(ReportFile, ReplacedReportKeepsItsPermissionsUnderAnyUmask) {
  struct Case {
    mode_t found;
    mode_t umask;
  };
  const Case cases[] = {{0644, 077}, {0644, 022}, {0664, 077}, {0600, 0}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.file("matrice.dae");
    test::writeFile(path, "old\r\n");
    ASSERT_EQ(::chmod(path.c_str(), c.found), 0);
    mode_t before = ::umask(c.umask);
    ReportFile r;
    openReport(r, path);
    writeRecord(r, "new");
    closeReport(r);
    ::umask(before);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.found) << "umask " << std::oct << c.umask;
  }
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
  const std::string record = letters(2 * REPORT_BLOCK_SIZE + 823);
  writeRecord(r, record);
  EXPECT_EQ(writtenSoFar(r), 2 * REPORT_BLOCK_SIZE);  // two loads out as they filled, 825 bytes held
  EXPECT_EQ(sizeOf(path), -1);  // the name gets the report when it is complete
  closeReport(r);
  EXPECT_EQ(sizeOf(path), 2 * REPORT_BLOCK_SIZE + 825);
  EXPECT_EQ(readFile(path), record + "\r\n");
}

TEST(ReportFile, LoadGoesOutTheMomentTheBufferIsFull) {
  TempDir dir;
  const std::string path = dir.file("r.txt");
  ReportFile r;
  openReport(r, path);
  writeRecord(r, letters(REPORT_BLOCK_SIZE - 3));
  EXPECT_EQ(writtenSoFar(r), 0);  // one byte short: CR LF leaves the buffer one byte short of full
  writeRecordPiece(r, "x");
  EXPECT_EQ(writtenSoFar(r), REPORT_BLOCK_SIZE);  // its LF and this piece fill it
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

// A report still open when the program ends, normally or after a failure, is
// unfinished: it is not left, and the report the name held stays as it was.
TEST(ReportFile, StillOpenAtAnEndIsNotLeft) {
  struct Case {
    const char* what;
    const char* before;  // the earlier report, or nullptr
    bool failure;
  } cases[] = {
      {"normal end, no earlier report", nullptr, false},
      {"failure, no earlier report", nullptr, true},
      {"failure, an earlier report", "an earlier report\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (c.before) test::writeFile(dir.file("matrice.dae"), c.before);
    bool failure = c.failure;
    test::ChildOutcome out = inChild(dir.path(), [failure] {
      ReportFile& r = reportChannel();
      openReport(r, "matrice.dae");
      writeRecord(r, letters(3000));  // two loads written, the rest buffered
      if (failure) {
        noteIoStatement(IoStatement::READ, "CON");
        failIo(IO_END_OF_INPUT);
      }
    });  // without a failure the child ends through endProgram(0) with the file open
    EXPECT_EQ(out.status, c.failure ? 1 : 0);
    EXPECT_EQ(out.err, c.failure ? ioReport(IO_END_OF_INPUT, "READ", "CON") : "");
    EXPECT_EQ(namesIn(dir.path()), c.before ? Names{"matrice.dae"} : Names{});
    if (c.before) {
      EXPECT_EQ(readFile(dir.file("matrice.dae")), c.before);
    }
  }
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

// A path through a file, not a directory: not found, as on every system.
TEST(ReportFileFailure, PathThroughAFileIsNotFound) {
  TempDir dir;
  test::writeFile(dir.file("plain"), "x");
  test::ChildOutcome out = inChild(dir.path(), [] { openReport(reportChannel(), "plain/matrice.dae"); });
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err, ioReport(IO_OPEN_NOT_FOUND, "OPEN", "plain/matrice.dae"));
  EXPECT_EQ(readFile(dir.file("plain")), "x");
}

// An earlier report that its user may write but not read is opened for
// writing only, and so may be replaced; one that may be neither read nor
// written is refused at the open. Either way nothing else is left.
TEST(ReportFileFailure, EarlierReportByItsPermissions) {
  struct Case {
    const char* what;
    mode_t mode;
    int status;
    std::string err;
    std::string left;
  } cases[] = {
      {"write only", 0200, 0, "", "new\r\n"},
      {"neither read nor write", 0000, 1, ioReport(IO_OPEN_ACCESS, "OPEN", "matrice.dae"), "earlier\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.file("matrice.dae");
    test::writeFile(path, "earlier\r\n");
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);  // the user the child runs as
    }
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    test::ChildOutcome out = inChild(dir.path(), [] {
      ReportFile& r = reportChannel();
      openReport(r, "matrice.dae");
      writeRecord(r, "new");
      closeReport(r);
    }, /*asNobody=*/true);
    ::chmod(path.c_str(), 0644);
    EXPECT_EQ(out.status, c.status);
    EXPECT_EQ(out.err, c.err);
    EXPECT_EQ(readFile(path), c.left);
    EXPECT_EQ(namesIn(dir.path()), Names{"matrice.dae"});
  }
}

// The name taken by a directory while the report is written: the complete
// report cannot take its place, which the close reports; the new version goes.
TEST(ReportFileFailure, NameTakenWhileWritingFailsAtTheClose) {
  TempDir dir;
  test::ChildOutcome out = inChild(dir.path(), [] {
    ReportFile& r = reportChannel();
    openReport(r, "matrice.dae");
    writeRecord(r, "complete");
    ::mkdir("matrice.dae", 0755);
    ::mkdir("matrice.dae/inside", 0755);  // a directory with an entry cannot be renamed over
    closeReport(r);
  });
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err, ioReport(IO_WRITE_NOT_ALLOWED, "CLOSE", "matrice.dae"));
  EXPECT_EQ(namesIn(dir.path()), Names{"matrice.dae"});
  EXPECT_EQ(namesIn(dir.file("matrice.dae")), Names{"inside"});
}

TEST(ReportFileFailure, DirectoryThatMayNotBeWrittenIsAccessRefused) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("ro").c_str(), 0555), 0);
  test::ChildOutcome out =
      inChild(dir.file("ro"), [] { openReport(reportChannel(), "matrice.dae"); }, /*asNobody=*/true);
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err, ioReport(IO_OPEN_ACCESS, "OPEN", "matrice.dae"));
}

// Anything but a regular file under the name is refused at the open, never
// followed and never written: a link (to a file elsewhere, to a device, to
// nothing), a pipe.
TEST(ReportFileFailure, NameHeldByAnythingButAFileIsAccessRefused) {
  TempDir elsewhere;
  test::writeFile(elsewhere.file("victim"), "not a report\n");
  struct Case {
    const char* what;
    std::string target;  // of a link; empty: a FIFO
  } cases[] = {
      {"a link to a file", elsewhere.file("victim")},
      {"a link to a device", "/dev/null"},
      {"a link to nothing", elsewhere.file("nowhere")},
      {"a FIFO", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (c.target.empty()) {
      ASSERT_EQ(::mkfifo(dir.file("matrice.dae").c_str(), 0666), 0);
    } else {
      ASSERT_EQ(::symlink(c.target.c_str(), dir.file("matrice.dae").c_str()), 0);
    }
    test::ChildOutcome out = inChild(dir.path(), [] {
      ReportFile& r = reportChannel();
      openReport(r, "matrice.dae");
      writeRecord(r, "must go nowhere");
      closeReport(r);
    });
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.err, ioReport(IO_OPEN_ACCESS, "OPEN", "matrice.dae"));
    EXPECT_EQ(namesIn(dir.path()), Names{"matrice.dae"});
  }
  EXPECT_EQ(readFile(elsewhere.file("victim")), "not a report\n");
  EXPECT_FALSE(test::fileExists(elsewhere.file("nowhere")));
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
  EXPECT_EQ(namesIn(dir.path()), Names{"matrice.dae"});
}

// Also where no new version can be made beside it (a directory that may not be
// written, a read-only disk): the open succeeds, the first record fails, and a
// run that writes none ends well. The report stays.
TEST(ReportFileFailure, ReadOnlyFileInAReadOnlyDirectoryFailsOnlyAtTheFirstRecord) {
  struct Case {
    bool record;
    int status;
    const char* err;
  };
  const std::string refused = ioReport(IO_WRITE_NOT_ALLOWED, "WRITE", "matrice.dae");
  const Case cases[] = {{true, 1, refused.c_str()}, {false, 0, ""}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string ro = dir.file("ro");
    ASSERT_EQ(::mkdir(ro.c_str(), 0755), 0);
    const std::string path = ro + "/matrice.dae";
    test::writeFile(path, "old report\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(ro.c_str(), 0555), 0);
    test::ChildOutcome out = inChild(ro, [&c] {
      ReportFile& r = reportChannel();
      openReport(r, "matrice.dae");
      if (c.record) writeRecord(r, " vux");
      closeReport(r);
    }, /*asNobody=*/true);
    ::chmod(ro.c_str(), 0755);
    EXPECT_EQ(out.status, c.status) << "record " << c.record;
    EXPECT_EQ(out.err, c.err) << "record " << c.record;
    EXPECT_EQ(readFile(path), "old report\r\n");
    EXPECT_EQ(namesIn(ro), Names{"matrice.dae"});
  }
}

// No room for a single byte (a file size limit of 0): the close's write-out of
// a short report fails, a full load fails at the write, and a failure
// elsewhere with a report open is the only one reported. Nothing of the report
// is left in any of them.
TEST(ReportFileFailure, NoRoomAtCloseAndAtAFullLoad) {
  struct Case {
    const char* what;
    int step;  // 0: short record and close; 1: a full load; 2: a failure elsewhere
    std::string report;
  } cases[] = {
      {"at the close", 0, ioReport(IO_DISK_FULL, "CLOSE", "matrice.dae")},
      {"at a full load", 1, ioReport(IO_DISK_FULL, "WRITE", "matrice.dae")},
      {"a failure elsewhere first", 2, ioReport(IO_END_OF_INPUT, "READ", "CON")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    int step = c.step;
    test::ChildOutcome out = inChild(dir.path(), [step] {
      rlimit none{0, RLIM_INFINITY};
      ::setrlimit(RLIMIT_FSIZE, &none);
      ReportFile& r = reportChannel();
      openReport(r, "matrice.dae");
      writeRecord(r, step == 1 ? letters(REPORT_BLOCK_SIZE + 976) : "short");
      if (step == 2) {
        noteIoStatement(IoStatement::READ, "CON");
        failIo(IO_END_OF_INPUT);
      }
      closeReport(r);
    });
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.err, c.report);
    EXPECT_EQ(namesIn(dir.path()), Names{});
  }
}

// A disk that fills up: a 4 KiB tmpfs mounted in a private mount namespace, so
// the test needs no real disk to fill. The child mounts it and checks the file
// after a grandchild has failed on it, reporting on its own standard error.
TEST(ReportFileFailure, DiskFullLeavesNothingBehind) {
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
      writeRecord(r, letters(REPORT_BLOCK_SIZE + 1000));  // the first load finds no room
      endProgram(0);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    std::string summary = "|size=" + std::to_string(sizeOf(mountPoint + "/matrice.dae")) +
                          " files=" + std::to_string(namesIn(mountPoint).size()) +
                          " status=" + std::to_string(WEXITSTATUS(st));
    ::write(2, summary.data(), summary.size());
    ::_exit(0);
  });
  if (out.err == "SKIP") GTEST_SKIP() << "no private mount namespace with tmpfs here (needs CAP_SYS_ADMIN)";
  EXPECT_EQ(out.err, ioReport(IO_DISK_FULL, "WRITE", "matrice.dae") + "|size=-1 files=0 status=1");
}

// The same without any privilege: a file size limit refuses the fifth load; the
// earlier report stays as it was.
TEST(ReportFileFailure, LoadThatCannotBeWrittenLeavesTheEarlierReport) {
  TempDir dir;
  test::writeFile(dir.file("matrice.dae"), "an earlier report\r\n");
  test::ChildOutcome out = inChild(dir.path(), [] {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4 * REPORT_BLOCK_SIZE, 4 * REPORT_BLOCK_SIZE};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ReportFile& r = reportChannel();
    openReport(r, "matrice.dae");
    writeRecord(r, letters(5 * REPORT_BLOCK_SIZE + 880));
  });
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err, ioReport(IO_DISK_FULL, "WRITE", "matrice.dae"));
  EXPECT_EQ(readFile(dir.file("matrice.dae")), "an earlier report\r\n");
  EXPECT_EQ(namesIn(dir.path()), Names{"matrice.dae"});
}

}  // namespace
}  // namespace korap
