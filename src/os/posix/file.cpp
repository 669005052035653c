// SPDX-License-Identifier: MIT
// Report files on POSIX. The name is looked at with lstat and opened with
// O_NOFOLLOW, so a link planted under it is never followed. The new version
// is an unnamed file in the report's directory (O_TMPFILE) where the system
// and the file system have them, given a name only when it is complete and on
// the disk, just before that name is renamed over the report's, which the
// system does in one step; then the directory is put on the disk too. Where
// there are no unnamed files (other systems, file systems without them, an
// emulated file system) the new version is created under its own name with
// O_EXCL, and the next run removes it if a killed run left it. Descriptors are
// opened close-on-exec and never as a controlling terminal; SIGXFSZ is ignored
// from the first new version on, so a write past a file-size limit fails
// (EFBIG) instead of killing the run. On Linux the disk is set to work on a
// new version while the rest of it is still being made, so the sync at its
// end finds less left to write.
#include "os/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "os/new_version_name.h"
#include "os/posix/error.h"
#include "os/posix/new_version.h"
#include "os/posix/retry.h"
#include "os/posix/signals.h"
#include "os/stop_steps.h"

namespace korap {

namespace {

// O_NONBLOCK: a pipe or a device put under the name between the lstat and
// the open must not make the open wait; the fstat after it refuses them.
constexpr int OPEN_FLAGS = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr int NAME_TRIES = 100;  // own names taken by leftovers of earlier runs, before giving up
constexpr mode_t NEW_REPORT_MODE = 0644;
// A replacement is the user's alone until the replaced report's bits are on it:
// nobody may open it meanwhile and read a private report through it later.
constexpr mode_t UNTIL_TAKEN_OVER = 0600;

// The bytes written to a new version are handed to the disk in batches this
// large: every start costs a call and a notice to the device, which at every
// 64 KiB load of the report channel cost more than the overlap won.
constexpr long WRITE_BACK_BATCH = 256 * 1024;

// What has been written since write-back was last started. One count for all
// new versions: a run writes one report at a time, and with more at once the
// batches only start at other moments, which no sync depends on.
long sinceWriteBack = 0;

// The new version a stop must remove, if any. Written only while the stop
// steps are held, so the step never sees it half made.
char unfinished[NEW_VERSION_NAME_LIMIT] = {};

void removeUnfinished() {
  if (unfinished[0] != '\0') ::unlink(unfinished);
}


// The directory part of name ("." for a bare name) and where its last part starts.
bool splitName(const char* name, char* dir, const char*& base) {
  const char* slash = std::strrchr(name, '/');
  base = slash == nullptr ? name : slash + 1;
  size_t length = slash == nullptr ? 1 : slash == name ? 1 : static_cast<size_t>(slash - name);
  if (length >= NEW_VERSION_NAME_LIMIT) return false;
  if (slash == nullptr) std::memcpy(dir, ".", 1);
  else std::memcpy(dir, slash == name ? "/" : name, length);
  dir[length] = '\0';
  return true;
}

int openRetried(const char* path, int flags, mode_t mode = 0) {
  return retried([&] { return ::open(path, flags, mode); });
}

// An unnamed file in dir, in fd; fd stays -1 where none can be made here, and
// the caller makes a named one. Not only a system or a file system without
// them (EOPNOTSUPP, EISDIR, EINVAL) sends it there: whatever else refuses an
// unnamed file (a removed directory gives EPERM) refuses a named one too, and
// that refusal says what it always said. It must be possible to name the file
// when it is complete, which without a privilege goes through /proc/self/fd.
void openUnnamed(const char* dir, mode_t mode, int& fd) {
  fd = -1;
#ifdef O_TMPFILE
  fd = openRetried(dir, O_TMPFILE | O_WRONLY | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) return;
  char viaProc[32];
  std::snprintf(viaProc, sizeof viaProc, "/proc/self/fd/%d", fd);
  struct stat direct, linked;
  bool nameable = retried([&] { return ::fstat(fd, &direct); }) == 0 &&
                  retried([&] { return ::stat(viaProc, &linked); }) == 0 && direct.st_ino == linked.st_ino &&
                  direct.st_dev == linked.st_dev;
  if (!nameable) {
    ::close(fd);
    fd = -1;
  }
#else
  (void)dir;
  (void)mode;
#endif
}

SystemFailure createNamed(const char* name, mode_t mode, NewVersion& version) {
  for (int attempt = 0; attempt < NAME_TRIES; ++attempt) {
    if (!newVersionName(name, static_cast<unsigned long>(::getpid()), attempt, version.ownName))
      return SystemFailure::OTHER;
    StopStepsHeld held;
    version.fd = openRetried(version.ownName, O_WRONLY | O_CREAT | O_EXCL | OPEN_FLAGS, mode);
    if (version.fd >= 0) {
      std::strcpy(unfinished, version.ownName);
      return SystemFailure::NONE;
    }
    int error = errno;
    version.ownName[0] = '\0';
    if (error != EEXIST) return systemFailure(error);
  }
  version.ownName[0] = '\0';
  return SystemFailure::EXISTS;
}

// Links the complete unnamed new version to path; the caller holds the stop
// steps.
int linkUnnamed(int fd, const char* path) {
  char viaProc[32];
  std::snprintf(viaProc, sizeof viaProc, "/proc/self/fd/%d", fd);
  return retried([&] { return ::linkat(AT_FDCWD, viaProc, AT_FDCWD, path, AT_SYMLINK_FOLLOW); });
}

// Puts the complete unnamed new version in the place of name. Where name is
// free it takes it at once, in one step. Over an earlier report it takes a
// name of its own first and is renamed over name straight after: a kill can
// only come between the two calls, where it leaves a complete new version,
// which the next run removes.
SystemFailure nameUnnamed(const char* name, NewVersion& version) {
  StopStepsHeld held;
  if (linkUnnamed(version.fd, name) == 0) return SystemFailure::NONE;
  if (errno != EEXIST) return systemFailure(errno);
  for (int attempt = 0; attempt < NAME_TRIES; ++attempt) {
    if (!newVersionName(name, static_cast<unsigned long>(::getpid()), attempt, version.ownName))
      return SystemFailure::OTHER;
    if (linkUnnamed(version.fd, version.ownName) == 0) {
      if (retried([&] { return ::rename(version.ownName, name); }) == 0) {
        version.ownName[0] = '\0';
        return SystemFailure::NONE;
      }
      std::strcpy(unfinished, version.ownName);  // to go, by the discard or a stop
      return systemFailure(errno);
    }
    int error = errno;
    version.ownName[0] = '\0';
    if (error != EEXIST) return systemFailure(error);
  }
  version.ownName[0] = '\0';
  return SystemFailure::EXISTS;
}

// Asks the system to start writing the file's dirty pages to the disk, without
// waiting for them. It promises nothing: the fsync before the file takes its
// name still waits for every byte, and an error of this write-back comes back
// from that fsync as any other would, so what this call returns is of no
// concern (a descriptor that has no such write-back refuses it, and nothing is
// lost).
void startWriteBack(int fd) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__) && defined(SYNC_FILE_RANGE_WRITE)
  (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)fd;
#endif
}

// The directory's new entry on the disk. A file system that cannot sync a
// directory at all says so with EINVAL (or has no such call): nothing more
// can be done there, and the report is not failed for it.
SystemFailure syncDirectory(const char* dir) {
  int fd = openRetried(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return systemFailure(errno);
  int result = retried([&] { return ::fsync(fd); });
  int error = errno;
  ::close(fd);
  if (result == 0 || error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS)
    return SystemFailure::NONE;
  return systemFailure(error);
}

}  // namespace

SystemFailure inspectReportName(const char* name, ReportName& found) {
  found = ReportName::ABSENT;
  struct stat st;
  if (retried([&] { return ::lstat(name, &st); }) != 0)
    return errno == ENOENT ? SystemFailure::NONE : systemFailure(errno);
  if (!S_ISREG(st.st_mode)) return SystemFailure::ACCESS_DENIED;  // a link, directory, pipe, device, socket
  int fd = openRetried(name, O_RDWR | OPEN_FLAGS);
  bool writable = fd >= 0;
  if (fd < 0) fd = openRetried(name, O_RDONLY | OPEN_FLAGS);
  if (fd < 0) {
    fd = openRetried(name, O_WRONLY | OPEN_FLAGS);
    writable = fd >= 0;
  }
  if (fd < 0) return errno == ELOOP ? SystemFailure::ACCESS_DENIED : systemFailure(errno);  // a link now?
  bool looked = retried([&] { return ::fstat(fd, &st); }) == 0;
  int error = errno;
  ::close(fd);
  if (!looked) return systemFailure(error);
  if (!S_ISREG(st.st_mode)) return SystemFailure::ACCESS_DENIED;  // still the file the lstat saw?
  found = writable ? ReportName::WRITABLE_FILE : ReportName::READ_ONLY_FILE;
  return SystemFailure::NONE;
}

// The bits, owner and group of what holds name now go on the new version, if
// anything does: a report that appeared after the new version was made (or a
// look at it that failed then) must not be replaced by a wider file.
SystemFailure takeOverWhatIsThere(const char* name, NewVersion& version) {
  struct stat now;
  if (retried([&] { return ::lstat(name, &now); }) != 0)
    return errno == ENOENT ? SystemFailure::NONE : systemFailure(errno);
  if (!S_ISREG(now.st_mode)) return SystemFailure::ACCESS_DENIED;
  SystemFailure failure = takeOverAttributes(version.fd, name, now);
  version.attributesTaken = failure == SystemFailure::NONE;
  return failure;
}

SystemFailure createNewVersion(const char* name, NewVersion& version) {
  sinceWriteBack = 0;
  version.fd = -1;
  version.ownName[0] = '\0';
  version.attributesTaken = false;
  ignoreFileSizeSignal();
  addStopStep(removeUnfinished);
  char dir[NEW_VERSION_NAME_LIMIT];
  const char* base = name;
  if (!splitName(name, dir, base)) return SystemFailure::OTHER;
  removeLeftovers(dir, base);
  // The one look at the report being replaced: what it is decides the bits,
  // owner and group of the new version, and a look that fails fails the open
  // rather than leave them to chance.
  struct stat old;
  bool replacing = retried([&] { return ::lstat(name, &old); }) == 0;
  if (!replacing && errno != ENOENT) return systemFailure(errno);
  if (replacing && !S_ISREG(old.st_mode)) return SystemFailure::ACCESS_DENIED;
  mode_t mode = replacing ? UNTIL_TAKEN_OVER : NEW_REPORT_MODE;
  openUnnamed(dir, mode, version.fd);
  SystemFailure failure = version.fd < 0 ? createNamed(name, mode, version) : SystemFailure::NONE;
  if (failure != SystemFailure::NONE) return failure;
  if (replacing) failure = takeOverAttributes(version.fd, name, old);
  version.attributesTaken = replacing && failure == SystemFailure::NONE;
  if (failure != SystemFailure::NONE) discardNewVersion(version);
  return failure;
}

SystemFailure replaceWithNewVersion(const char* name, NewVersion& version) {
  char dir[NEW_VERSION_NAME_LIMIT];
  const char* base = name;
  SystemFailure failure = splitName(name, dir, base) ? SystemFailure::NONE : SystemFailure::OTHER;
  if (failure == SystemFailure::NONE && !version.attributesTaken) failure = takeOverWhatIsThere(name, version);
  // Its bytes and attributes on the disk before any name can lead to it.
  if (failure == SystemFailure::NONE && retried([&] { return ::fsync(version.fd); }) != 0)
    failure = systemFailure(errno);
  bool unnamed = version.ownName[0] == '\0';
  if (failure == SystemFailure::NONE && unnamed) failure = nameUnnamed(name, version);
  int fd = version.fd;
  version.fd = -1;
  if (::close(fd) != 0 && errno != EINTR && failure == SystemFailure::NONE && !unnamed)
    failure = systemFailure(errno);  // an unnamed one in its place already was synced and is whole
  if (failure == SystemFailure::NONE && !unnamed) {
    StopStepsHeld held;
    if (retried([&] { return ::rename(version.ownName, name); }) != 0) {
      failure = systemFailure(errno);
    } else {
      version.ownName[0] = '\0';
      unfinished[0] = '\0';
    }
  }
  if (failure != SystemFailure::NONE) {
    discardNewVersion(version);
    return failure;
  }
  return syncDirectory(dir);
}

bool discardNewVersion(NewVersion& version) {
  if (version.fd >= 0) ::close(version.fd);
  version.fd = -1;
  StopStepsHeld held;
  if (version.ownName[0] == '\0') return true;
  if (retried([&] { return ::unlink(version.ownName); }) != 0 && errno != ENOENT) return false;
  version.ownName[0] = '\0';
  unfinished[0] = '\0';
  return true;
}

SystemFailure writeFile(int fd, const char* bytes, int count) {
  sinceWriteBack += count;
  while (count > 0) {
    const ssize_t n = retried([&] { return ::write(fd, bytes, static_cast<size_t>(count)); });
    if (n < 0) return systemFailure(errno);
    if (n == 0) return SystemFailure::DISK_FULL;  // no progress and no reason: nowhere to put it
    bytes += n;
    count -= static_cast<int>(n);
  }
  if (sinceWriteBack >= WRITE_BACK_BATCH) {
    sinceWriteBack = 0;
    startWriteBack(fd);
  }
  return SystemFailure::NONE;
}

}  // namespace korap
