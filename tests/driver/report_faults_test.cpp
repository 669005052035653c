// SPDX-License-Identifier: MIT
// Faults of the report files in whole runs: a name taken by a directory, a link,
// a pipe, a socket or a device, a file or a directory that may not be written, a
// disk that fills up or a file size limit met during the order-99 reports, a
// signal during a report, many runs at once in one directory. Each fault must
// end the run with its failure report on the right file and status 1 (or the
// signal's status), while what was there before stays as it was: a report
// finished before the fault is complete, a report the fault cut is not left at
// all, an earlier report it would have replaced is untouched, and no file of
// the run's own is left behind.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fault_support.h"
#include "textio/report_file.h"

namespace korap::test {
namespace {

enum class Left { CLEAN_RUN, UNCHANGED, ABSENT, DIRECTORY };

const char* OLD = "an earlier report\r\n";

bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void expectLeft(const std::string& path, Left left, const std::string& clean) {
  switch (left) {
    case Left::CLEAN_RUN: EXPECT_EQ(readFile(path), clean) << path; break;
    case Left::UNCHANGED: EXPECT_EQ(readFile(path), OLD) << path; break;
    case Left::ABSENT: EXPECT_FALSE(fileExists(path)) << path; break;
    case Left::DIRECTORY: EXPECT_TRUE(isDirectory(path)) << path; break;
  }
}

TEST(ReportFault, EachFileStepRefused) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> setUp;
    bool unprivileged;  // permission bits must bind the run
    int number;
    const char* statement;
    const char* unit;
    Left dae, tri;
  } cases[] = {
      {"matrice.tri is a directory", [](const TempDir& d) { ::mkdir(d.file("matrice.tri").c_str(), 0755); },
       false, IO_OPEN_ACCESS, "OPEN", "matrice.tri", Left::CLEAN_RUN, Left::DIRECTORY},
      {"matrice.dae is a directory", [](const TempDir& d) { ::mkdir(d.file("matrice.dae").c_str(), 0755); },
       false, IO_OPEN_ACCESS, "OPEN", "matrice.dae", Left::DIRECTORY, Left::ABSENT},
      {"matrice.dae is read-only",
       [](const TempDir& d) {
         writeFile(d.file("matrice.dae"), OLD);
         ::chmod(d.file("matrice.dae").c_str(), 0444);
       },
       true, IO_WRITE_NOT_ALLOWED, "WRITE", "matrice.dae", Left::UNCHANGED, Left::ABSENT},
      {"matrice.tri is read-only",
       [](const TempDir& d) {
         writeFile(d.file("matrice.tri"), OLD);
         ::chmod(d.file("matrice.tri").c_str(), 0444);
       },
       true, IO_WRITE_NOT_ALLOWED, "WRITE", "matrice.tri", Left::CLEAN_RUN, Left::UNCHANGED},
      {"the directory may not be written", [](const TempDir& d) { ::chmod(d.path().c_str(), 0555); }, true,
       IO_OPEN_ACCESS, "OPEN", "matrice.dae", Left::ABSENT, Left::ABSENT},
  };
  const std::string input = wholeRun(2);
  Reference ref = referenceRun(input);
  std::string whyNot = permissionsUnenforceable();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.unprivileged && !whyNot.empty()) {
      std::printf("skipped: %s (%s)\n", c.what, whyNot.c_str());
      continue;
    }
    TempDir dir;
    c.setUp(dir);
    ChildResult r = c.unprivileged ? runKorapBoundByPermissions(input, dir.path()) : runKorap(input, dir.path());
    ::chmod(dir.path().c_str(), 0777);  // the temporary directory must go again
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, ioReport(c.number, c.statement, c.unit));
    expectLeft(dir.file("matrice.dae"), c.dae, ref.dae);
    expectLeft(dir.file("matrice.tri"), c.tri, ref.tri);
  }
}

// A tmpfs of the given size mounted on a directory of its own, in a mount
// namespace private to this test process, so nothing outside sees it. Tests
// that need one are skipped where the system does not allow it.
class SmallDisk {
 public:
  SmallDisk(const TempDir& dir, long bytes) : path_(dir.file("disk")) {
    if (::unshare(CLONE_NEWNS) != 0) {
      why_ = std::string("no private mount namespace: ") + std::strerror(errno);
      return;
    }
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      why_ = std::string("mounts cannot be made private: ") + std::strerror(errno);
      return;
    }
    ::mkdir(path_.c_str(), 0777);
    std::string size = "size=" + std::to_string(bytes) + ",mode=0777";
    if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, size.c_str()) != 0) {
      why_ = std::string("no tmpfs can be mounted: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) ::umount(path_.c_str());
  }
  bool ready() const { return mounted_; }
  const std::string& whyNot() const { return why_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string why_;
  bool mounted_ = false;
};

constexpr long PAGE = 4096;  // tmpfs hands out space in pages

long pagesFor(size_t bytes) { return static_cast<long>((bytes + PAGE - 1) / PAGE); }

// Which of the expected contents a file holds, named, for a short message.
std::string whichContent(const std::string& got, const std::string& want, const std::string& wantName) {
  if (got == want) return wantName;
  return std::to_string(got.size()) + " bytes that are not " + wantName + " (" + std::to_string(want.size()) +
         " bytes)";
}

// A run that fails or is stopped part way through a report leaves the reports
// of the run before exactly as they were, or the new report complete where it
// was finished before the fault, and nothing else behind: no partial report,
// no file of its own. Faults: a disk that fills up, a limit on file sizes, a
// signal that ends the run while a report is being written.
TEST(ReportFault, FailedRunLeavesTheEarlierReportsAsTheyWere) {
  const std::string input = wholeRun(99);
  Reference ref = referenceRun(input);
  ASSERT_GT(ref.dae.size(), 64u * PAGE) << "the input report should not fit the small disk";
  ASSERT_GT(ref.tri.size(), 16u * PAGE);
  const std::string oldDae = "the input report of an earlier run\r\n";
  const std::string oldTri = "the triangular report of an earlier run\r\n";
  enum class Fault { DISK, FILE_SIZE_LIMIT, SIGNAL };
  struct Case {
    const char* what;
    Fault fault;
    long diskBytes;      // DISK: the size of the disk
    const char* within;  // the report the fault meets
    int status;
    bool daeReplaced;    // the input report was finished before the fault
  } cases[] = {
      {"disk full during the input report", Fault::DISK, 64 * PAGE, "matrice.dae", 1, false},
      {"disk full during the triangular report", Fault::DISK, (pagesFor(ref.dae.size()) + 2 + 8) * PAGE,
       "matrice.tri", 1, true},
      {"file size limit during the input report", Fault::FILE_SIZE_LIMIT, 0, "matrice.dae", 1, false},
      {"SIGTERM during the input report", Fault::SIGNAL, 0, "matrice.dae", 128 + SIGTERM, false},
      {"SIGTERM during the triangular report", Fault::SIGNAL, 0, "matrice.tri", 128 + SIGTERM, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string where = dir.path();
    if (c.fault == Fault::SIGNAL && !takesPreloadedLibraries(korapBinary())) {
      std::printf("skipped: %s (a statically linked program cannot be stopped part way this way)\n", c.what);
      continue;
    }
    std::unique_ptr<SmallDisk> disk;
    if (c.fault == Fault::DISK) {
      disk = std::make_unique<SmallDisk>(dir, c.diskBytes);
      if (!disk->ready()) {
        std::printf("skipped: %s (%s)\n", c.what, disk->whyNot().c_str());
        continue;
      }
      where = disk->path();
    }
    writeFile(where + "/matrice.dae", oldDae);
    writeFile(where + "/matrice.tri", oldTri);
    ChildResult r;
    switch (c.fault) {
      case Fault::DISK: r = runKorap(input, where); break;
      case Fault::FILE_SIZE_LIMIT:
        r = runKorapThroughShell("ulimit -f 256", "", input, where);  // 256 blocks of 512 bytes
        break;
      case Fault::SIGNAL:
        r = runKorapThroughShell(std::string("export LD_PRELOAD='") + KORAP_SIGNAL_AT_WRITE +
                                     "' KORAP_TEST_AT_FILE=" + (c.daeReplaced ? "2" : "1") +
                                     " ASAN_OPTIONS=verify_asan_link_order=0",
                                 "", input, where);
        break;
    }
    EXPECT_EQ(r.status, c.status);
    if (c.fault != Fault::SIGNAL) {
      EXPECT_EQ(r.err, ioReport(IO_DISK_FULL, "WRITE", c.within));
    }
    std::string wantDae = c.daeReplaced ? ref.dae : oldDae;
    const char* wantDaeName = c.daeReplaced ? "the new input report" : "the earlier input report";
    EXPECT_EQ(whichContent(readFile(where + "/matrice.dae"), wantDae, wantDaeName), wantDaeName);
    EXPECT_EQ(whichContent(readFile(where + "/matrice.tri"), oldTri, "the earlier triangular report"),
              "the earlier triangular report");
    EXPECT_EQ(namesIn(where), BOTH_REPORTS);
  }
}

// The same faults with no earlier reports: nothing is left of a report the
// fault cut, so no partial report can pass for a whole one.
TEST(ReportFault, ReportCutByAFaultIsNotLeft) {
  const std::string input = wholeRun(99);
  Reference ref = referenceRun(input);
  struct Case {
    const char* what;
    long diskBytes;  // 0: a file size limit instead of a small disk
    const char* unit;
    bool daeLeft;
  } cases[] = {
      {"disk full during the input report", 64 * PAGE, "matrice.dae", false},
      {"disk full during the triangular report", (pagesFor(ref.dae.size()) + 8) * PAGE, "matrice.tri", true},
      {"file size limit during the input report", 0, "matrice.dae", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string where = dir.path();
    std::unique_ptr<SmallDisk> disk;
    if (c.diskBytes > 0) {
      disk = std::make_unique<SmallDisk>(dir, c.diskBytes);
      if (!disk->ready()) {
        std::printf("skipped: %s (%s)\n", c.what, disk->whyNot().c_str());
        continue;
      }
      where = disk->path();
    }
    ChildResult r = c.diskBytes > 0 ? runKorap(input, where) : runKorapThroughShell("ulimit -f 256", "", input, where);
    EXPECT_EQ(r.status, 1) << "killed by signal " << r.status - 128 << "?";
    EXPECT_EQ(r.err, ioReport(IO_DISK_FULL, "WRITE", c.unit));
    EXPECT_EQ(namesIn(where), c.daeLeft ? std::vector<std::string>{"matrice.dae"} : std::vector<std::string>{});
    if (c.daeLeft) {
      EXPECT_EQ(whichContent(readFile(where + "/matrice.dae"), ref.dae, "the clean run's"), "the clean run's");
    }
  }
}

// A report name held by anything but a regular file is refused at the open,
// and the thing that holds it is neither followed nor written: a link planted
// in the directory must not let the run write where it points, a pipe must not
// swallow the report or stall the run, a device must not receive it.
TEST(ReportFault, NameHeldByAnythingButAFileIsRefused) {
  TempDir elsewhere;
  const std::string target = elsewhere.file("victim");
  const std::string targetText = "a file the run must not touch\n";
  enum class Holder { LINK_TO_FILE, DANGLING_LINK, FIFO, SOCKET, DEVICE };
  struct Case {
    const char* what;
    Holder holder;
    const char* name;
    int order;
  } cases[] = {
      {"matrice.dae a link to a file elsewhere", Holder::LINK_TO_FILE, "matrice.dae", 2},
      {"matrice.tri a link to a file elsewhere", Holder::LINK_TO_FILE, "matrice.tri", 2},
      {"matrice.dae a link to a missing file elsewhere", Holder::DANGLING_LINK, "matrice.dae", 2},
      {"matrice.dae a FIFO, order 2", Holder::FIFO, "matrice.dae", 2},
      {"matrice.dae a FIFO, order 99", Holder::FIFO, "matrice.dae", 99},
      {"matrice.tri a FIFO, order 99", Holder::FIFO, "matrice.tri", 99},
      {"matrice.dae a socket", Holder::SOCKET, "matrice.dae", 2},
      {"matrice.dae a device", Holder::DEVICE, "matrice.dae", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string input = wholeRun(c.order);
    TempDir dir;
    const std::string path = dir.file(c.name);
    ::unlink(target.c_str());
    int socketFd = -1;
    switch (c.holder) {
      case Holder::LINK_TO_FILE:
        writeFile(target, targetText);
        ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
        break;
      case Holder::DANGLING_LINK: ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0); break;
      case Holder::FIFO: ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); break;
      case Holder::SOCKET: {
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        ASSERT_LT(path.size(), sizeof a.sun_path);
        std::strcpy(a.sun_path, path.c_str());
        ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        break;
      }
      case Holder::DEVICE:
        if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {  // the null device
          std::printf("skipped: %s (mknod: %s)\n", c.what, std::strerror(errno));
          continue;
        }
        break;
    }
    struct stat before;
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    ChildOptions o;
    o.timeoutSeconds = 20;
    auto start = std::chrono::steady_clock::now();
    ChildResult r = runKorap(input, dir.path(), o);
    EXPECT_LT(secondsSince(start), 15) << "the run stalled on the pipe";
    if (socketFd >= 0) ::close(socketFd);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, ioReport(IO_OPEN_ACCESS, "OPEN", c.name));
    struct stat after;
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode) << "the name changed hands";
    EXPECT_EQ(after.st_ino, before.st_ino);
    if (c.holder == Holder::LINK_TO_FILE) {
      EXPECT_EQ(whichContent(readFile(target), targetText, "its own text"), "its own text");
    }
    if (c.holder == Holder::DANGLING_LINK) {
      EXPECT_FALSE(fileExists(target));
    }
    // Only the input report, when the name held is the triangular one's.
    std::vector<std::string> want = {c.name};
    if (std::string(c.name) == "matrice.tri") want.insert(want.begin(), "matrice.dae");
    EXPECT_EQ(namesIn(dir.path()), want);
  }
}

// Sixteen runs at once in one directory, each with a matrix of its own: every
// run ends normally, and the reports left are whole and both one run's, never
// pieces of several. The runs all wait for their input behind one
// gate that opens for all of them at once, so their reports are written at the
// same time; a few rounds make a mix that a round escapes by luck show.
TEST(ReportFault, ConcurrentRunsInOneDirectoryEachLeaveWholeReports) {
  constexpr int RUNS = 16;
  constexpr int ROUNDS = 3;
  TempDir inputs;
  std::vector<Reference> refs;
  const std::string gate = inputs.file("gate");
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  std::string script = "#!/bin/sh\n";
  for (int k = 0; k < RUNS; ++k) {
    std::vector<std::string> lines = runLines(99);
    lines[1] = std::to_string(k + 1) + ".5";  // a first element of its own
    std::string input = joinLines(lines, lines.size());
    refs.push_back(referenceRun(input));
    std::string in = inputs.file("in" + std::to_string(k));
    writeFile(in, input);
    script += "((cat '" + gate + "' >/dev/null; cat '" + in + "') | " + korapCommandLine() + " >/dev/null 2>'" +
              inputs.file("err" + std::to_string(k)) + "'; echo $? >'" + inputs.file("status" + std::to_string(k)) +
              "') &\n";
  }
  script += "sleep 0.5; : >'" + gate + "'; wait\n";  // every run waits at the gate by now
  writeFile(inputs.file("runs.sh"), script);
  ::chmod(inputs.file("runs.sh").c_str(), 0755);
  for (int round = 0; round < ROUNDS; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir dir;
    ChildOptions o;
    o.timeoutSeconds = 120;
    ChildResult r = runProgram(inputs.file("runs.sh"), "", dir.path(), o);
    EXPECT_EQ(r.status, 0) << r.err;
    for (int k = 0; k < RUNS; ++k) {
      EXPECT_EQ(readFile(inputs.file("status" + std::to_string(k))), "0\n") << "run " << k;
      // They take turns at the folder: a run may have waited long enough to say so.
      std::string err = readFile(inputs.file("err" + std::to_string(k)));
      EXPECT_TRUE(err.empty() || err == FOLDER_WAIT_NOTICE) << "run " << k << ": " << err;
    }
    std::string dae = readFile(dir.file("matrice.dae"));
    std::string tri = readFile(dir.file("matrice.tri"));
    const Reference* owner = nullptr;
    for (const Reference& ref : refs)
      if (dae == ref.dae) owner = &ref;
    EXPECT_TRUE(owner != nullptr) << "matrice.dae is no single run's report (" << dae.size() << " bytes)";
    EXPECT_TRUE(owner == nullptr || tri == owner->tri) << "matrice.tri is not the report of matrice.dae's run";
    EXPECT_EQ(namesIn(dir.path()), BOTH_REPORTS);
  }
}

// The current directory is removed while the run waits for its input: the
// input report has nowhere to go.
TEST(ReportFault, CurrentDirectoryRemoved) {
  TempDir dir;
  ChildResult r = runKorapThroughShell("mkdir gone && cd gone && rmdir ../gone", "", wholeRun(2), dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, ioReport(IO_OPEN_NOT_FOUND, "OPEN", "matrice.dae"));
  EXPECT_FALSE(fileExists(dir.file("gone")));
}

}  // namespace
}  // namespace korap::test
