// SPDX-License-Identifier: MIT
// An operating-system layer held in memory, for running the whole program in
// the fuzzer's process: it implements every operation of src/os/*.h on the
// world below, so a run reads its keyboard from the fuzz input, writes its
// screen and standard error to strings, and keeps its report directory in a
// map. The harness sets the world up before a run and checks it after.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace korap::memory {

// What a name of the directory holds.
enum class Kind { FILE, READ_ONLY_FILE, OTHER };  // OTHER: a link, a directory, a pipe, a device

struct Entry {
  Kind kind = Kind::FILE;
  std::string bytes;
};

struct World {
  std::string_view keyboard;        // what the user types, or the redirected input
  size_t read = 0;                  // bytes of it taken
  bool terminal = false;            // standard input and output are terminals
  bool utf8 = false;                // ... whose character set is UTF-8
  bool readFailsAtEnd = false;      // the end of input is a failed read, not an end
  long room = -1;                   // bytes the disk still takes; -1: no limit
  std::map<std::string, Entry> directory;
  std::map<int, std::string> openFiles;  // descriptor -> name of a new version
  std::string screen, errors;       // standard output and standard error, the last bytes of each
  size_t screenBytes = 0;           // how many bytes standard output received in all
  std::vector<std::string> commands;  // what the pause had the command interpreter run
  bool lineMode = false;            // the terminal is in the program's mode
  bool folderLocked = false;        // the run took the directory's lock (held to its end)
  bool reportWithoutLock = false;   // ... or began a report without it
  int nextFd = 3;
};

World& world();
void resetWorld();

}  // namespace korap::memory
