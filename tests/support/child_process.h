// SPDX-License-Identifier: MIT
// Whole-run testing: start the built korap binary as a child process in a given
// directory, feed its standard input, collect standard output and standard error
// as bytes, and return its exit status. Also a self-removing temporary directory
// and small file helpers.
#pragma once

#include <string>
#include <vector>

namespace korap::test {

struct ChildResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + signal number when killed
};

struct ChildOptions {
  std::vector<std::string> env{};  // extra "NAME=value" entries, added to a minimal environment
  bool dropPrivileges = false;    // run as nobody (65534), so file permissions are enforced
  bool closeStdout = false;       // start the child with standard output closed
  bool stdoutBrokenPipe = false;  // standard output is a pipe whose reader is already gone
  bool noStdin = false;           // standard input is /dev/null instead of the given text
  bool nonBlockingStdin = false;  // standard input's pipe is non-blocking from the start
  int inputDelayMs = 0;           // the input is written only this long after the start
  int timeoutSeconds = 60;        // the child is killed after this long
  std::vector<std::string> args{};  // command-line arguments after the program's name
  std::string stdoutFile{};         // standard output opened for writing on this path (e.g. /dev/full)
  long stdoutReadLimit = -1;        // the reader of standard output goes away after this many bytes
};

// Runs program (KORAP_BINARY unless given) in dir with input on standard input.
ChildResult runProgram(const std::string& program, const std::string& input, const std::string& dir,
                       const ChildOptions& options = {});
ChildResult runKorap(const std::string& input, const std::string& dir, const ChildOptions& options = {});

// The path of the built binary under test.
std::string korapBinary();

// The words that start program. In a cross build whose tests run under an
// emulator (KORAP_TEST_LAUNCHER), a test cannot start a binary of its own
// machine itself, so for such a binary the emulator's words come first; host
// programs and scripts are started as they are.
std::vector<std::string> commandFor(const std::string& program);
// The built binary as a shell command: commandFor(korapBinary()), each word quoted.
std::string korapCommandLine();
// Whether the built binary is started through an emulator, whose start-up and
// translation make a run several times slower than a native one.
bool korapUnderEmulator();

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string readFile(const std::string& path);     // whole file as bytes; "" if missing
bool fileExists(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace korap::test
