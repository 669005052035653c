// SPDX-License-Identifier: MIT
// Files by name in the current directory, for the report channel. A report is
// never written into the file that holds its name: it is written to a new file
// of the program's own beside it, created exclusively, and put in the place of
// the name only when it is complete and closed, so a run that fails or is
// stopped leaves the earlier report as it was. The name is never followed: a
// link, a directory, a pipe, a device or a socket of that name is refused.
// Every refusal comes back as a SystemFailure; the caller turns it into the
// failure number of the statement it was in.
#pragma once

#include "os/system_failure.h"

namespace korap {

// What holds a report's name now.
enum class ReportName : unsigned char {
  ABSENT,          // nothing: the report will be a new file
  WRITABLE_FILE,   // a regular file the program may write
  READ_ONLY_FILE,  // a regular file the program may only read
};

// Looks at what holds name without following it. A regular file is opened as
// the report's file always was (for reading and writing; where that is refused,
// for reading only; where that is refused too, for writing only) to learn
// whether it may be written, and closed again untouched. Anything but a
// regular file is ACCESS_DENIED; a file that cannot be opened in any of the
// three ways gives the class of the last refusal.
SystemFailure inspectReportName(const char* name, ReportName& found);

constexpr int NEW_VERSION_NAME_LIMIT = 128;  // a report name of up to 81 characters and the suffix

// A new version of a report being written: its file, open for writing, under
// a name of its own in the directory of the report's name.
struct NewVersion {
  int fd = -1;
  char ownName[NEW_VERSION_NAME_LIMIT] = {};
};

// Creates the new version of name: an empty file that did not exist, never
// through a link, with the permission bits of the file it is to replace (0644
// for a new report). Until it replaces name or is discarded, a signal that
// ends the program removes it.
SystemFailure createNewVersion(const char* name, NewVersion& version);

// Closes the complete new version and puts it in the place of name, in one
// step that leaves name either the old file or the new one. On a refusal the
// new version is removed.
SystemFailure replaceWithNewVersion(const char* name, NewVersion& version);

// Closes and removes an unfinished new version; name stays as it was.
void discardNewVersion(NewVersion& version);

// Writes all count bytes; a write that makes no progress and gives no reason
// is DISK_FULL, as there is nowhere to put the bytes.
SystemFailure writeFile(int fd, const char* bytes, int count);

}  // namespace korap
