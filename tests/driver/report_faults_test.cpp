// Faults of the report files in whole runs: a name taken by a directory, a file
// or a directory that may not be written, and a disk that fills up during the
// order-99 reports. Each must end the run with its failure report on the right
// file and status 1, while what was written before stays as it was: a report
// finished before the fault is complete, a report cut by a full disk holds only
// whole 1024-byte buffer loads, and a file the run never reached is untouched.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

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

TEST(ReportFault, DiskFullDuringTheOrder99Reports) {
  const std::string input = wholeRun(99);
  Reference ref = referenceRun(input);
  ASSERT_GT(ref.dae.size(), 64u * PAGE) << "the input report should not fit the small disk";
  struct Case {
    const char* what;
    long diskBytes;
    const char* unit;
    size_t daeKept, triKept;  // bytes each report must hold after the fault
  } cases[] = {
      {"full during the input report", 64 * PAGE, "matrice.dae", 64 * PAGE, 0},
      {"full during the triangular report", (pagesFor(ref.dae.size()) + 8) * PAGE, "matrice.tri",
       ref.dae.size(), 8 * PAGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    SmallDisk disk(dir, c.diskBytes);
    if (!disk.ready()) GTEST_SKIP() << "a full disk cannot be staged here (" << disk.whyNot() << ")";
    ChildResult r = runKorap(input, disk.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, ioReport(IO_DISK_FULL, "WRITE", c.unit));
    std::string dae = readFile(disk.path() + "/matrice.dae");
    std::string tri = readFile(disk.path() + "/matrice.tri");
    EXPECT_EQ(dae.size(), c.daeKept);
    EXPECT_EQ(dae, ref.dae.substr(0, c.daeKept)) << "the input report is not the clean run's start";
    EXPECT_EQ(tri.size(), c.triKept);
    EXPECT_EQ(tri, ref.tri.substr(0, c.triKept)) << "the triangular report is not the clean run's start";
    bool inInput = std::string(c.unit) == "matrice.dae";
    EXPECT_EQ((inInput ? dae : tri).size() % REPORT_BLOCK_SIZE, 0u) << "a buffer load was cut";
    if (inInput) {
      EXPECT_FALSE(fileExists(disk.path() + "/matrice.tri"));
    }
  }
}

// A limit on the size of files a process may write meets the input report of
// order 99 part way, like a full disk: the run must end with the same report
// and status, not be killed by the limit's signal.
TEST(ReportFault, FileSizeLimitEndsLikeAFullDisk) {
  const std::string input = wholeRun(99);
  Reference ref = referenceRun(input);
  TempDir dir;
  ChildResult r = runKorapThroughShell("ulimit -f 256", "", input, dir.path());  // 256 blocks of 512 bytes
  EXPECT_EQ(r.status, 1) << "killed by signal " << r.status - 128 << "?";
  EXPECT_EQ(r.err, ioReport(IO_DISK_FULL, "WRITE", "matrice.dae"));
  std::string dae = readFile(dir.file("matrice.dae"));
  EXPECT_EQ(dae.size(), 256u * 512);
  EXPECT_EQ(dae, ref.dae.substr(0, dae.size()));
  EXPECT_FALSE(fileExists(dir.file("matrice.tri")));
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
