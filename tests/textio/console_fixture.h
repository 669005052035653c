// SPDX-License-Identifier: MIT
// The console channel opened on pipes or on a pseudo-terminal inside the test
// process. Failures are caught by a trap that throws, so a test sees the
// failure number instead of the process ending; what the channel sends to its
// output is collected from the other end as bytes.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "added_cr.h"
#include "base/failure.h"
#include "textio/console.h"

namespace korap::test {

struct Failure {
  char letter;
  int number;
};

inline void throwFailure(char letter, int number) { throw Failure{letter, number}; }

// The failure number that running f ends with, or 0 when it returns.
template <class F>
int failureOf(F f) {
  try {
    f();
  } catch (const Failure& e) {
    return e.number;
  }
  return 0;
}

// Writes all bytes to fd.
inline void writeBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Reads what fd holds now, waiting at most waitMs for the first bytes.
inline std::string readAvailable(int fd, int waitMs = 0) {
  std::string got;
  char buf[4096];
  for (;;) {
    pollfd p = {fd, POLLIN, 0};
    if (::poll(&p, 1, got.empty() ? waitMs : 0) <= 0) return got;
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return got;
    got.append(buf, static_cast<size_t>(n));
  }
}

// Reads fd into got until it holds text; false after timeoutMs.
inline bool readUntil(int fd, std::string& got, std::string_view text, int timeoutMs = 10000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  char buf[4096];
  while (got.find(text) == std::string::npos) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) return false;
    pollfd p = {fd, POLLIN, 0};
    if (::poll(&p, 1, left) <= 0) continue;
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    got.append(buf, static_cast<size_t>(n));
  }
  return true;
}

// The channel on two pipes: the test feeds standard input and reads standard
// output. Neither end is a terminal, so the two sides keep separate states.
class PipeConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe(in_), 0);
    ASSERT_EQ(::pipe(out_), 0);
    ::fcntl(out_[0], F_SETFL, O_NONBLOCK);
    openConsole(in_[0], out_[1]);
    setFailureTrap(throwFailure);
  }
  void TearDown() override {
    setFailureTrap(nullptr);
    for (int fd : {in_[0], in_[1], out_[0], out_[1]})
      if (fd >= 0) ::close(fd);
  }
  // Fresh pipes and a fresh channel, for one case of a table.
  void reopen() {
    TearDown();
    SetUp();
  }
  void feed(std::string_view bytes) { writeBytes(in_[1], bytes); }
  void endInput() {
    ::close(in_[1]);
    in_[1] = -1;
  }
  // Everything the channel has sent so far, after emptying its buffer.
  std::string screen() {
    flushConsole();
    return readAvailable(out_[0]);
  }
  int in_[2] = {-1, -1};
  int out_[2] = {-1, -1};
};

// The channel on a pseudo-terminal: standard input and output are both the
// terminal, so one state serves both directions. The terminal starts with its
// output processing off; the channel turns it on, and the CR it adds before each
// LF is taken out again (added_cr.h), so seen_ holds the program's bytes
// exactly, with the terminal's echo of what is typed where it happens.
class TerminalConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    termios t;
    ::tcgetattr(slave_, &t);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    t.c_iflag |= ICRNL;
    ::tcsetattr(slave_, TCSANOW, &t);
    openConsole(slave_, slave_);
    setFailureTrap(throwFailure);
  }
  void TearDown() override {
    setFailureTrap(nullptr);
    ::close(slave_);
    ::close(master_);
  }
  // Types keys once the screen shows text (a user answering a prompt).
  std::thread typeAfter(std::string text, std::string keys) {
    return std::thread([this, text, keys] {
      if (readUntil(text)) writeBytes(master_, keys);
    });
  }
  // Everything the terminal has received, after emptying the channel's buffer.
  std::string screen() {
    flushConsole();
    addedCr_.feed(readAvailable(master_, 200), seen_);
    return seen_;
  }
  // Reads the terminal into seen_ until it holds text; false after timeoutMs.
  bool readUntil(std::string_view text, int timeoutMs = 10000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (seen_.find(text) == std::string::npos) {
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now())
                                      .count());
      if (left <= 0) return false;
      std::string more = readAvailable(master_, left);
      if (more.empty()) continue;
      addedCr_.feed(more, seen_);
    }
    return true;
  }

  int master_ = -1;
  int slave_ = -1;
  AddedCrRemover addedCr_;
  std::string seen_;
};

}  // namespace korap::test
