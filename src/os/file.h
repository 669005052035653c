// SPDX-License-Identifier: MIT
// Files by name in the current directory, for the report channel. A report is
// never written into the file that holds its name: it is written to a new file
// of the program's own beside it, without a name where the system allows that,
// and put in the place of the name only when it is complete and on the disk,
// so a run that fails, is stopped, is killed or loses its power leaves the
// earlier report as it was. The new file takes over the permission bits, owner
// and group of the report it replaces, or it does not replace it: a report
// that cannot be replaced without losing one of them, or its other links, or
// attributes of its own (an ACL), is refused and stays as it was. The name is
// never followed: a link, a directory, a pipe, a device or a socket of that
// name is refused. Every refusal comes back as a SystemFailure; the caller
// turns it into the failure number of the statement it was in.
#pragma once

#include "os/system_failure.h"

namespace korap {

// What holds a report's name now.
enum class ReportName : unsigned char {
  ABSENT,          // nothing: the report will be a new file
  WRITABLE_FILE,   // a regular file the program may write
  READ_ONLY_FILE,  // a regular file the program may only read
};

// Looks at what holds name without following it. A regular file is opened
// (for reading and writing; where that is refused, for reading only; where
// that is refused too, for writing only) to learn whether it may be written,
// and closed again untouched. Anything but a regular file is ACCESS_DENIED; a
// file that cannot be opened in any of the three ways gives the class of the
// last refusal.
SystemFailure inspectReportName(const char* name, ReportName& found);

constexpr int NEW_VERSION_NAME_LIMIT = 128;  // a report name of up to 81 characters and the suffix

// A new version of a report being written: its file, open for writing, in the
// directory of the report's name, under a name of its own (ownName) or, where
// the system can make one, under none until it is complete (ownName empty).
struct NewVersion {
  int fd = -1;
  char ownName[NEW_VERSION_NAME_LIMIT] = {};
  bool attributesTaken = false;  // it carries those of the report it replaces
};

// Creates the new version of name: an empty file that did not exist, never
// through a link, with the permission bits, owner and group of the file it is
// to replace (0644 less the umask for a new report); a file it could not
// replace so is refused (ACCESS_DENIED). Before that, new versions of name
// left by runs that were killed are removed. Until it replaces name or is
// discarded, a signal that ends the program removes it; a killed run leaves
// none where the system makes new versions without a name.
SystemFailure createNewVersion(const char* name, NewVersion& version);

// Puts the complete new version on the disk, closes it and puts it in the
// place of name (taking over the attributes of a report that has appeared
// there since it was created, or refused as at its creation), in one step that leaves name either the old file or the new
// one, then puts that step on the disk too. On a refusal before the step the
// new version is discarded (its ownName stays set if it could not be
// removed); a refusal after it leaves the new report in place, but not
// surely on the disk.
SystemFailure replaceWithNewVersion(const char* name, NewVersion& version);

// Closes and removes an unfinished new version; name stays as it was. False
// when the new version's file could not be removed: ownName then still names it.
bool discardNewVersion(NewVersion& version);

// Writes all count bytes; a write that makes no progress and gives no reason
// is DISK_FULL, as there is nowhere to put the bytes.
SystemFailure writeFile(int fd, const char* bytes, int count);

}  // namespace korap
