// SPDX-License-Identifier: MIT
// What a replaced report hands on to its new version: owner and group first
// (a change of owner clears the set-id bits), then the permission bits, then
// a look at the new file to see that all of it took, since a system may drop
// a set-group-id bit without a word. Extended attributes, an ACL among them,
// are compared, not copied: the new file must come out with the same ones, or
// the report is not replaced. Only Linux is asked about them; elsewhere the
// system's own attributes are not looked at.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#ifdef __linux__
#include <sys/xattr.h>
#endif

#include "os/posix/error.h"
#include "os/posix/new_version.h"
#include "os/posix/retry.h"

namespace korap {

namespace {

#ifdef __linux__
constexpr int ATTRIBUTE_BYTES = 16384;  // a list of names, or one value; more is refused

char oldNames[ATTRIBUTE_BYTES];
char newNames[ATTRIBUTE_BYTES];
char oldValue[ATTRIBUTE_BYTES];
char newValue[ATTRIBUTE_BYTES];

bool unsupported(int error) { return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS; }

// The names of the attributes in list, one after the other, each ended by NUL.
bool listed(const char* list, ssize_t length, const char* name) {
  for (const char* p = list; p < list + length; p += std::strlen(p) + 1)
    if (std::strcmp(p, name) == 0) return true;
  return false;
}

// NONE when the file on fd has exactly the extended attributes of oldName,
// names and values; ACCESS_DENIED when they differ or are too many to tell.
SystemFailure sameExtendedAttributes(int fd, const char* oldName) {
  ssize_t oldLength = retried([&] { return ::llistxattr(oldName, oldNames, sizeof oldNames); });
  if (oldLength < 0 && unsupported(errno)) oldLength = 0;  // a file system without them
  if (oldLength < 0) return errno == ERANGE ? SystemFailure::ACCESS_DENIED : systemFailure(errno);
  ssize_t newLength = retried([&] { return ::flistxattr(fd, newNames, sizeof newNames); });
  if (newLength < 0 && unsupported(errno)) newLength = 0;
  if (newLength < 0) return errno == ERANGE ? SystemFailure::ACCESS_DENIED : systemFailure(errno);
  for (const char* p = newNames; p < newNames + newLength; p += std::strlen(p) + 1)
    if (!listed(oldNames, oldLength, p)) return SystemFailure::ACCESS_DENIED;  // one the old lacks
  for (const char* p = oldNames; p < oldNames + oldLength; p += std::strlen(p) + 1) {
    if (!listed(newNames, newLength, p)) return SystemFailure::ACCESS_DENIED;  // one the new would lose
    ssize_t a = retried([&] { return ::lgetxattr(oldName, p, oldValue, sizeof oldValue); });
    ssize_t b = retried([&] { return ::fgetxattr(fd, p, newValue, sizeof newValue); });
    if (a < 0 || b < 0) return SystemFailure::ACCESS_DENIED;  // gone meanwhile, or too long to compare
    if (a != b || std::memcmp(oldValue, newValue, static_cast<size_t>(a)) != 0) return SystemFailure::ACCESS_DENIED;
  }
  return SystemFailure::NONE;
}
#else
SystemFailure sameExtendedAttributes(int, const char*) { return SystemFailure::NONE; }
#endif

bool sameOwnerAndBits(const struct stat& a, const struct stat& b) {
  return a.st_uid == b.st_uid && a.st_gid == b.st_gid && (a.st_mode & 07777) == (b.st_mode & 07777);
}

}  // namespace

SystemFailure takeOverAttributes(int fd, const char* oldName, const struct stat& old) {
  if (old.st_nlink > 1) return SystemFailure::ACCESS_DENIED;  // its other names would keep the old report
  struct stat now;
  if (retried([&] { return ::fstat(fd, &now); }) != 0) return systemFailure(errno);
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    // Another owner, or a group the user is not in: EPERM, refused.
    if (retried([&] { return ::fchown(fd, old.st_uid, old.st_gid); }) != 0) return systemFailure(errno);
  }
  if (retried([&] { return ::fchmod(fd, old.st_mode & 07777); }) != 0) return systemFailure(errno);
  if (retried([&] { return ::fstat(fd, &now); }) != 0) return systemFailure(errno);
  if (!sameOwnerAndBits(now, old)) return SystemFailure::ACCESS_DENIED;
  return sameExtendedAttributes(fd, oldName);
}

}  // namespace korap
