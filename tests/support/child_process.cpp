// SPDX-License-Identifier: MIT
// Child-process runner for the whole-run tests. Input and both outputs go
// through pipes served by one poll loop, so a child that writes a lot before it
// reads cannot deadlock against the test.
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace korap::test {

// Runs a program with its standard streams on pipes and returns its two outputs and exit status,
// with helpers for temporary directories and files. runKorap and runProgram share one path:
// commandFor builds the words, fork and execve start them, a poll loop moves the bytes, and
// waitpid gives the status. The loop lasts until both outputs have closed or the deadline has
// passed. Setup failures in the child show up as exit statuses 124 to 127, not as exceptions.
std::string korapBinary() {
#ifdef KORAP_BINARY
  return KORAP_BINARY;
#else
  const char* p = std::getenv("KORAP_BINARY");
  return p ? p : "build/korap";
#endif
}

#ifdef KORAP_TEST_LAUNCHER
namespace {

// The bytes of an ELF header that tell the machine: class, byte order and
// e_machine; empty for anything else (a script, a missing file).
std::string machineOf(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  char header[20] = {};
  // A file shorter than 20 bytes fails the read and counts as no ELF. The literal is split because
  // the hex escape would otherwise take the E as a further digit.
  if (!f.read(header, sizeof header) || std::string(header, 4) != "\x7f" "ELF") return "";
  return {header[4], header[5], header[18], header[19]};
}

}  // namespace
#endif

std::vector<std::string> commandFor(const std::string& program) {
  std::vector<std::string> words;
#ifdef KORAP_TEST_LAUNCHER
  static const std::string self = machineOf("/proc/self/exe");  // the emulator shows the emulated binary
  // The empty check matters: two files without an ELF header both give "" and would compare equal.
  if (!self.empty() && machineOf(program) == self) {
    std::stringstream launcher(KORAP_TEST_LAUNCHER);  // a CMake list: words apart by ';'
    for (std::string word; std::getline(launcher, word, ';');) words.push_back(word);
  }
#endif
  words.push_back(program);
  return words;
}

// The program is one word by itself, so a second word can only come from the launcher.
bool korapUnderEmulator() { return commandFor(korapBinary()).size() > 1; }

std::string korapCommandLine() {
  std::string line;
  for (const std::string& word : commandFor(korapBinary())) line += (line.empty() ? "'" : " '") + word + "'";
  return line;
}

ChildResult runKorap(const std::string& input, const std::string& dir, const ChildOptions& options) {
  return runProgram(korapBinary(), input, dir, options);
}

ChildResult runProgram(const std::string& program, const std::string& input, const std::string& dir,
                       const ChildOptions& options) {
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe failed");
  signal(SIGPIPE, SIG_IGN);  // the test itself must survive a child that stops reading

  std::vector<std::string> command = commandFor(program);
  for (const auto& a : options.args) command.push_back(a);
  // These pointers lead into the strings of command, so they are taken only after its last
  // push_back; a later one could move the strings.
  std::vector<char*> argv;
  for (auto& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (options.noStdin) {
      int z = open("/dev/null", O_RDONLY);
      dup2(z, 0);
    } else {
      dup2(in[0], 0);
      if (options.nonBlockingStdin) fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
    }
    if (options.closeStdout) {
      close(1);
    } else if (!options.stdoutFile.empty()) {
      int f = open(options.stdoutFile.c_str(), O_WRONLY);
      if (f < 0) _exit(124);
      dup2(f, 1);
      close(f);
    } else if (options.stdoutBrokenPipe) {
      int p[2];
      if (pipe(p) == 0) {
        // With the only read end closed, the child's first write to standard output finds a broken
        // pipe.
        close(p[0]);
        dup2(p[1], 1);
      }
    } else {
      dup2(out[1], 1);
    }
    dup2(err[1], 2);
    // A child that kept in[1] would hold its own input open and never see its end.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    // An ignored signal stays ignored across execve, so the parent's SIG_IGN would otherwise pass
    // to the program.
    signal(SIGPIPE, SIG_DFL);  // the program must protect itself
    if (chdir(dir.c_str()) != 0) _exit(125);
    if (options.dropPrivileges) {
      // The group goes first, since the right to change it is lost with the user id.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
    }
    std::vector<std::string> envStore = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
    for (const auto& e : options.env) envStore.push_back(e);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(in[0]);
  // While the parent holds this write end, reading out[0] can never reach end of file.
  close(out[1]);
  close(err[1]);
  // A blocking write of more than the pipe holds would stall the loop while the child waits for
  // its output to be read.
  fcntl(in[1], F_SETFL, O_NONBLOCK);

  ChildResult r;
  size_t sent = 0;
  bool inOpen = true, outOpen = true, errOpen = true;
  // Empty input is closed at once, whatever inputDelayMs says.
  if (input.empty()) {
    close(in[1]);
    inOpen = false;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  auto inputFrom = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.inputDelayMs);
  char buf[65536];
  while (outOpen || errOpen) {
    pollfd fds[3];
    // An index of -1 marks a stream left out of this round's poll.
    int n = 0, iOut = -1, iErr = -1, iIn = -1;
    if (outOpen) { fds[n] = {out[0], POLLIN, 0}; iOut = n++; }
    if (errOpen) { fds[n] = {err[0], POLLIN, 0}; iErr = n++; }
    int hold = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    inputFrom - std::chrono::steady_clock::now()).count());
    if (inOpen && hold <= 0) { fds[n] = {in[1], POLLOUT, 0}; iIn = n++; }
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    deadline - std::chrono::steady_clock::now()).count());
    // With inputDelayMs 200 and a 60 s timeout, the first poll waits about 200 ms, not 60000.
    if (inOpen && hold > 0 && hold < left) left = hold;  // wake up when the input is due
    if (left <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    int k = poll(fds, n, left);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) continue;
    if (iIn >= 0 && (fds[iIn].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t w = write(in[1], input.data() + sent, input.size() - sent);
      if (w > 0) sent += static_cast<size_t>(w);
      // A child that stopped reading makes the write fail; the rest of the input is then counted
      // as sent, so the pipe gets closed.
      if (w < 0 && errno != EAGAIN) sent = input.size();
      if (sent == input.size()) {
        close(in[1]);
        inOpen = false;
      }
    }
    for (auto [idx, fd, dest, open] : {std::tuple{iOut, out[0], &r.out, &outOpen},
                                       std::tuple{iErr, err[0], &r.err, &errOpen}}) {
      if (idx >= 0 && (fds[idx].revents & (POLLIN | POLLHUP | POLLERR))) {
        size_t want = sizeof buf;
        if (dest == &r.out && options.stdoutReadLimit >= 0)
          want = std::min(want, static_cast<size_t>(options.stdoutReadLimit) - r.out.size());
        // A used-up limit is handled like end of file. With stdoutReadLimit 10, reads stop at 10
        // bytes in total, and the next readiness gives want 0 and closes the pipe.
        ssize_t m = want == 0 ? 0 : read(fd, buf, want);
        if (m > 0) dest->append(buf, static_cast<size_t>(m));
        else { close(fd); *open = false; }
      }
    }
  }
  if (inOpen) close(in[1]);
  if (outOpen) close(out[0]);
  if (errOpen) close(err[0]);
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {}
  // A child killed at the deadline by SIGKILL (9) gives 137.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return r;
}

TempDir::TempDir() {
  char tmpl[] = "/tmp/korap-test-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  chmod(path_.c_str(), 0777);  // a child run as nobody must be able to create its reports
}

TempDir::~TempDir() {
  // The error_code overload reports failures here, so a failed removal does not throw out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool fileExists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace korap::test
