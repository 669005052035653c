// SPDX-License-Identifier: MIT
// Pseudo-terminal runner for the whole-run tests. The terminal starts in the
// kernel's usual line mode with echo; by default its output processing is off,
// so the stream read from the master side holds the program's bytes exactly
// (no CR added before LF) interleaved with the line discipline's echo.
#include "pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "child_process.h"

namespace korap::test {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto KEY_DELAY = std::chrono::milliseconds(1);

// The minimal environment with the test's entries laid over it; an entry
// without "=" removes that name.
std::vector<std::string> childEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LC_ALL=C", "TERM=dumb"};
  for (const std::string& e : extra) {
    std::string name = e.substr(0, e.find('='));
    std::erase_if(env, [&](const std::string& x) { return x.substr(0, x.find('=')) == name; });
    if (e.find('=') != std::string::npos) env.push_back(e);
  }
  return env;
}

int millisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

PtyProcess::PtyProcess(const std::string& dir, const PtyOptions& options, const std::string& program)
    : options_(options) {
  int slave = -1;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
  termios t{};
  tcgetattr(slave, &t);
  if (!options.outputProcessing) t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  if (!options.echo) t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  if (!options.canonical) t.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  if (!options.signals) t.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  if (!options.crToNl) t.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
  tcsetattr(slave, TCSANOW, &t);
  tcgetattr(slave, &startMode_);

  int errp[2] = {-1, -1};
  if (options.stderrApart && pipe(errp) != 0) throw std::runtime_error("pipe failed");
  ::signal(SIGPIPE, SIG_IGN);

  std::string path = program.empty() ? korapBinary() : program;
  std::vector<std::string> envStore = childEnvironment(options.env);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<std::string> command = commandFor(path);
  std::vector<char*> argv;
  for (auto& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(options.stderrApart ? errp[1] : slave, 2);
    for (int fd : {slave, master_, errp[0], errp[1]})
      if (fd > 2) close(fd);
    ::signal(SIGPIPE, SIG_DFL);
    if (options.nonBlocking) fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);  // one description for 0 to 2
    if (chdir(dir.c_str()) != 0) _exit(125);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  pid_ = pid;
  close(slave);
  if (options.stderrApart) {
    close(errp[1]);
    errPipe_ = errp[0];
  }
}

PtyProcess::~PtyProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
  }
  if (master_ >= 0) close(master_);
  if (errPipe_ >= 0) close(errPipe_);
}

void PtyProcess::type(std::string_view keys) {
  for (char c : keys) {
    while (write(master_, &c, 1) < 0 && errno == EINTR) {}
    std::this_thread::sleep_for(KEY_DELAY);
  }
}

void PtyProcess::paste(std::string_view keys) {
  while (!keys.empty()) {
    ssize_t n = write(master_, keys.data(), keys.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    keys.remove_prefix(static_cast<size_t>(n));
  }
}

void PtyProcess::signal(int sig) {
  if (pid_ > 0) kill(pid_, sig);
}

termios PtyProcess::mode() const {
  termios t{};
  tcgetattr(master_, &t);  // the master side reports the terminal's mode
  return t;
}

std::string PtyProcess::pendingInput() const {
  std::string got;
  int slave = open(ptsname(master_), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (slave < 0) return "(the terminal cannot be opened)";
  termios t = mode();
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON);  // whatever is queued, whole lines or not
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  tcsetattr(slave, TCSANOW, &t);
  char buf[4096];
  ssize_t n;
  while ((n = read(slave, buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
  close(slave);
  return got;
}

// Keeps the stream as received, and without the CR that the terminal's own
// output processing adds before each LF when the test asked for the program's
// bytes.
void PtyProcess::received(const char* bytes, size_t count) {
  raw_.append(bytes, count);
  if (options_.outputProcessing) screen_.append(bytes, count);
  else addedCr_.feed({bytes, count}, screen_);
}

bool PtyProcess::readSome(int timeoutMs) {
  pollfd fds[2] = {{master_, POLLIN, 0}, {errPipe_, POLLIN, 0}};
  int n = errPipe_ >= 0 ? 2 : 1;
  if (hungUp_) {
    fds[0].fd = -1;  // only standard error may still have something
    if (errPipe_ < 0) return false;
  }
  int k = poll(fds, static_cast<nfds_t>(n), timeoutMs);
  if (k <= 0) return !hungUp_;
  char buf[4096];
  if (!hungUp_ && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    ssize_t m = read(master_, buf, sizeof buf);
    if (m > 0) received(buf, static_cast<size_t>(m));
    else if (!(m < 0 && errno == EINTR)) {
      hungUp_ = true;  // EIO: every slave side closed
      addedCr_.finish(screen_);
    }
  }
  if (n == 2 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
    ssize_t m = read(errPipe_, buf, sizeof buf);
    if (m > 0) err_.append(buf, static_cast<size_t>(m));
    else if (!(m < 0 && errno == EINTR)) {
      close(errPipe_);
      errPipe_ = -1;
    }
  }
  return !hungUp_ || errPipe_ >= 0;
}

bool PtyProcess::waitFor(std::string_view text) {
  auto deadline = Clock::now() + std::chrono::seconds(options_.timeoutSeconds);
  for (;;) {
    size_t at = screen_.find(text, mark_);
    if (at != std::string::npos) {
      mark_ = at + text.size();
      return true;
    }
    if (hungUp_ || millisecondsLeft(deadline) == 0) return false;
    readSome(millisecondsLeft(deadline));
  }
}

int PtyProcess::wait() {
  if (pid_ <= 0) return status_;
  auto deadline = Clock::now() + std::chrono::seconds(options_.timeoutSeconds);
  while ((!hungUp_ || errPipe_ >= 0) && millisecondsLeft(deadline) > 0) readSome(millisecondsLeft(deadline));
  if (!hungUp_ || errPipe_ >= 0) kill(pid_, SIGKILL);  // still running: it hangs
  int st = 0;
  while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {}
  pid_ = -1;
  status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return status_;
}

}  // namespace korap::test
