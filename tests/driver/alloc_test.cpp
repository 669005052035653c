// SPDX-License-Identifier: MIT
// Heap allocations during a whole run. The run sequence is compiled into this
// test under another name and started in a child process, with standard input
// from a file and the reports written to a temporary directory; the malloc
// family of this executable is replaced by counting wrappers around the C
// library's own allocator, which also serve operator new. Counting starts just
// before the run and the counts leave the child through a pipe at its exit,
// after every closing step. A run may allocate the 64 KiB buffer of a report
// file while that file is open and nothing else, so an order-99 run allocates
// exactly what an order-2 run does. Not built with AddressSanitizer, which
// brings its own allocator.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"
#include "textio/report_file.h"

#define main korapMain
#include "driver/main.cpp"
#undef main

#if !defined(__SANITIZE_ADDRESS__)
#define KORAP_COUNT_ALLOCATIONS 1
#endif

namespace {

constexpr int SIZE_LIMIT = 256;  // allocations whose sizes are kept

struct Counts {
  int allocations = 0;
  std::size_t size[SIZE_LIMIT] = {};
};

bool counting = false;
Counts counts;
int resultFd = -1;

[[maybe_unused]] void note(std::size_t n) {
  if (!counting) return;
  if (counts.allocations < SIZE_LIMIT) counts.size[counts.allocations] = n;
  ++counts.allocations;
}

void sendCounts() {
  counting = false;
  const char* p = reinterpret_cast<const char*>(&counts);
  std::size_t left = sizeof counts;
  while (left > 0) {
    ssize_t n = ::write(resultFd, p, left);
    if (n <= 0) return;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace

#if KORAP_COUNT_ALLOCATIONS
extern "C" {
void* __libc_malloc(std::size_t n);
void* __libc_calloc(std::size_t count, std::size_t n);
void* __libc_realloc(void* p, std::size_t n);
void* __libc_memalign(std::size_t alignment, std::size_t n);
void __libc_free(void* p);

void* malloc(std::size_t n) noexcept {
  note(n);
  return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t n) noexcept {
  note(count * n);
  return __libc_calloc(count, n);
}
void* realloc(void* p, std::size_t n) noexcept {
  note(n);
  return __libc_realloc(p, n);
}
void* memalign(std::size_t alignment, std::size_t n) noexcept {
  note(n);
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) noexcept {
  note(n);
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t n) noexcept {
  note(n);
  void* p = __libc_memalign(alignment, n);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) noexcept { __libc_free(p); }
}
#endif

namespace {

using korap::test::TempDir;

struct Outcome {
  Counts counts;
  int status = -1;
  std::string dae, tri;
};

// One whole run in a child, counting from the entry of the run sequence on.
Outcome countedRun(const std::string& input) {
  TempDir dir;
  korap::test::writeFile(dir.file("input.txt"), input);
  int pipeFd[2];
  if (::pipe(pipeFd) != 0) ADD_FAILURE() << "pipe";
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFd[0]);
    int in = ::open(dir.file("input.txt").c_str(), O_RDONLY);
    int out = ::open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::chdir(dir.path().c_str()) != 0)
      ::_exit(120);
    resultFd = pipeFd[1];
    std::atexit(sendCounts);  // after the run's own closing steps
    counts = Counts{};
    counting = true;
    char name[] = "korap";
    char* argv[] = {name, nullptr};
    korapMain(1, argv);
    ::_exit(121);  // the run sequence ends the program itself
  }
  ::close(pipeFd[1]);
  Outcome run;
  char* p = reinterpret_cast<char*>(&run.counts);
  std::size_t got = 0;
  while (got < sizeof run.counts) {
    ssize_t n = ::read(pipeFd[0], p + got, sizeof run.counts - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(pipeFd[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  EXPECT_EQ(got, sizeof run.counts) << "the child sent no counts";
  run.dae = korap::test::readFile(dir.file("matrice.dae"));
  run.tri = korap::test::readFile(dir.file("matrice.tri"));
  return run;
}

// Order n, elements column by column, and an empty line for the pause of
// orders up to 8.
std::string input(int n) {
  std::string text = std::to_string(n) + "\n";
  char line[40];
  for (int k = 0; k < n * n; ++k) {
    std::snprintf(line, sizeof line, "%.17g\n", ((k * 7919) % 1999 - 999) / 4096.0);
    text += line;
  }
  return text + "\n";
}

std::vector<std::size_t> sizes(const Counts& c) {
  return {c.size, c.size + std::min(c.allocations, SIZE_LIMIT)};
}

class Allocations : public ::testing::Test {
 protected:
  void SetUp() override {
#if !KORAP_COUNT_ALLOCATIONS
    GTEST_SKIP() << "AddressSanitizer replaces the allocator";
#endif
  }
};

TEST_F(Allocations, SameForOrder2AndOrder99) {
  Outcome small = countedRun(input(2));
  Outcome large = countedRun(input(99));
  ASSERT_EQ(small.status, 0);
  ASSERT_EQ(large.status, 0);
  ASSERT_EQ(large.dae.size(), 571842u);  // both reports were written in full
  ASSERT_FALSE(large.tri.empty());
  EXPECT_EQ(small.counts.allocations, large.counts.allocations);
  EXPECT_EQ(sizes(small.counts), sizes(large.counts));
}

// Each report file's buffer, and nothing else, whatever the order.
TEST_F(Allocations, OnlyTheReportBuffers) {
  for (int n : {1, 9, 99}) {
    Outcome run = countedRun(input(n));
    ASSERT_EQ(run.status, 0) << "order " << n;
    EXPECT_EQ(sizes(run.counts),
              (std::vector<std::size_t>{korap::REPORT_BLOCK_SIZE, korap::REPORT_BLOCK_SIZE}))
        << "order " << n;
  }
}

// A rejected order opens no report and allocates nothing.
TEST_F(Allocations, NoneForARejectedOrder) {
  for (const char* order : {"0\n", "100\n"}) {
    Outcome run = countedRun(order);
    ASSERT_EQ(run.status, 0) << order;
    EXPECT_EQ(run.counts.allocations, 0) << order;
  }
}

}  // namespace
