// Files by name in the current directory, for the report channel: test for a
// name, open an existing file, create a new one, cut it, write, close. Every
// refusal comes back as a SystemFailure; the caller turns it into the failure
// number of the statement it was in.
#pragma once

#include "os/system_failure.h"

namespace korap {

// True when something of that name exists (a file, a directory, a device).
bool fileExists(const char* name);

// Opens an existing file for reading and writing; where that is refused, for
// reading only; where that is refused too, for writing only. A directory is
// refused (ACCESS_DENIED): it can take no records. fd is the open file.
SystemFailure openExistingFile(const char* name, int& fd);

// Creates a new empty ordinary file (permission bits 0644 where the system has
// them) and opens it for reading and writing; EXISTS when the name is taken.
SystemFailure createNewFile(const char* name, int& fd);

// Cuts a regular file to length zero; anything else (a device, a pipe) has no
// length to cut and is left alone.
SystemFailure cutFile(int fd);

// Writes all count bytes; a write that makes no progress and gives no reason
// is DISK_FULL, as there is nowhere to put the bytes.
SystemFailure writeFile(int fd, const char* bytes, int count);

// Closes fd; it is closed whatever comes back.
SystemFailure closeFile(int fd);

}  // namespace korap
