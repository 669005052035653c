// SPDX-License-Identifier: MIT
// The in-memory operating-system layer of the whole-program fuzz target. Each
// operation does what its POSIX counterpart does to the world of memory_os.h:
// a terminal hands out one typed line per read (or what was typed before a
// Ctrl-D), a file or a pipe as much as is asked for; a report name held by
// anything but a file is refused; a new version lives in the directory under a
// name of its own until it replaces the report's name or is discarded; a disk
// with little room fails the write that does not fit, after taking what fits.
#include "memory_os.h"

#include <cstring>

#include "os/charset.h"
#include "os/command.h"
#include "os/file.h"
#include "os/folder_lock.h"
#include "os/stream.h"
#include "os/terminal.h"

namespace korap {

namespace memory {

World& world() {
  static World w;
  return w;
}

void resetWorld() { world() = World{}; }

namespace {

constexpr size_t KEPT = 1 << 16;  // the last bytes of each output kept for the checks

void keep(std::string& to, const char* bytes, int count) {
  to.append(bytes, static_cast<size_t>(count));
  if (to.size() > 2 * KEPT) to.erase(0, to.size() - KEPT);
}

}  // namespace

}  // namespace memory

using memory::world;

void prepareStandardStreams() {}
void holdStandardOutputs() {}

bool isTerminal(int fd) { return fd >= 0 && fd <= 2 && world().terminal; }

int readStream(int fd, char* bytes, int size) {
  memory::World& w = world();
  if (fd != 0) return -1;
  std::string_view left = w.keyboard.substr(w.read);
  if (left.empty()) return w.readFailsAtEnd ? -1 : 0;
  size_t n = left.size() < static_cast<size_t>(size) ? left.size() : static_cast<size_t>(size);
  if (w.terminal) {  // line mode: a read ends with the line
    size_t lf = left.substr(0, n).find('\n');
    if (lf != std::string_view::npos) n = lf + 1;
  }
  std::memcpy(bytes, left.data(), n);
  w.read += n;
  return static_cast<int>(n);
}

bool writeStream(int fd, const char* bytes, int count) {
  memory::World& w = world();
  if (fd == 1) {
    memory::keep(w.screen, bytes, count);
    w.screenBytes += static_cast<size_t>(count);
  } else if (fd == 2) {
    memory::keep(w.errors, bytes, count);
  }
  return true;
}

void enterLineMode(int fd) {
  if (isTerminal(fd)) world().lineMode = true;
}

void leaveLineMode() { world().lineMode = false; }

// Everything typed is typed just in time in this world: nothing waits ahead.
void discardTypedAhead(int) {}

bool terminalSpeaksUtf8(int fd) { return isTerminal(fd) && world().utf8; }

void runCommand(char* command, int, int) { world().commands.push_back(command); }

// A system with a command interpreter, as every native one is.
bool commandInterpreterAvailable() { return true; }

SystemFailure inspectReportName(const char* name, ReportName& found) {
  found = ReportName::ABSENT;
  auto at = world().directory.find(name);
  if (at == world().directory.end()) return SystemFailure::NONE;
  switch (at->second.kind) {
    case memory::Kind::FILE: found = ReportName::WRITABLE_FILE; break;
    case memory::Kind::READ_ONLY_FILE: found = ReportName::READ_ONLY_FILE; break;
    case memory::Kind::OTHER: return SystemFailure::ACCESS_DENIED;
  }
  return SystemFailure::NONE;
}

// No other run shares the world: the lock is free, and the run holds it to its end.
void lockCurrentFolder(void (*)()) { world().folderLocked = true; }

SystemFailure createNewVersion(const char* name, NewVersion& version) {
  memory::World& w = world();
  if (!w.folderLocked) w.reportWithoutLock = true;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string own = std::string(name) + "." + std::to_string(attempt) + ".new";
    if (own.size() >= NEW_VERSION_NAME_LIMIT) return SystemFailure::OTHER;
    if (w.directory.count(own) != 0) continue;
    w.directory[own] = {};
    std::strcpy(version.ownName, own.c_str());
    version.fd = w.nextFd++;
    w.openFiles[version.fd] = own;
    return SystemFailure::NONE;
  }
  return SystemFailure::EXISTS;
}

SystemFailure writeFile(int fd, const char* bytes, int count) {
  memory::World& w = world();
  auto at = w.openFiles.find(fd);
  if (at == w.openFiles.end()) return SystemFailure::OTHER;
  std::string& file = w.directory[at->second].bytes;
  if (w.room >= 0 && count > w.room) {
    file.append(bytes, static_cast<size_t>(w.room));
    w.room = 0;
    return SystemFailure::DISK_FULL;
  }
  file.append(bytes, static_cast<size_t>(count));
  if (w.room >= 0) w.room -= count;
  return SystemFailure::NONE;
}

SystemFailure replaceWithNewVersion(const char* name, NewVersion& version) {
  memory::World& w = world();
  w.openFiles.erase(version.fd);
  version.fd = -1;
  auto own = w.directory.find(version.ownName);
  if (own == w.directory.end()) return SystemFailure::OTHER;
  w.directory[name] = own->second;
  w.directory.erase(own);
  version.ownName[0] = '\0';
  return SystemFailure::NONE;
}

bool discardNewVersion(NewVersion& version) {
  memory::World& w = world();
  w.openFiles.erase(version.fd);
  version.fd = -1;
  if (version.ownName[0] != '\0') w.directory.erase(version.ownName);
  version.ownName[0] = '\0';
  return true;
}

}  // namespace korap
