/* SPDX-License-Identifier: MIT */
/* A library a whole-run test preloads into korap to meet a run part way
 * through a report, at a point it can name: after the first write to the k-th
 * regular file the process writes (KORAP_TEST_AT_FILE, 1 for the first
 * report), once. By default the process then sends itself the signal numbered
 * by KORAP_TEST_SIGNAL (SIGTERM when unset), as a user's kill or a shutdown
 * would catch it; with KORAP_TEST_REMOVE_DIRECTORY set, the current directory
 * is removed instead, with everything in it, as a careless clean-up would.
 * Files are told apart by their inode, since a report being written may have
 * no name yet. The write itself goes through unchanged. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static int done;
static ino_t seen[8];
static int seenCount;

/* The ordinal of the regular file on fd among those written so far, from 1. */
static int ordinalOf(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  for (int k = 0; k < seenCount; ++k)
    if (seen[k] == st.st_ino) return k + 1;
  if (seenCount == (int)(sizeof seen / sizeof seen[0])) return 0;
  seen[seenCount++] = st.st_ino;
  return seenCount;
}

static void removeCurrentDirectory(void) {
  char here[PATH_MAX];
  if (getcwd(here, sizeof here) == NULL) return;
  DIR* d = opendir(".");
  if (d != NULL) {
    struct dirent* e;
    while ((e = readdir(d)) != NULL) unlink(e->d_name);
    closedir(d);
  }
  rmdir(here);
}

ssize_t write(int fd, const void* bytes, size_t count) {
  static ssize_t (*next)(int, const void*, size_t);
  if (next == NULL) next = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  ssize_t n = next(fd, bytes, count);
  const char* at = getenv("KORAP_TEST_AT_FILE");
  if (!done && fd > 2 && n > 0 && at != NULL && ordinalOf(fd) == atoi(at)) {
    done = 1;
    if (getenv("KORAP_TEST_REMOVE_DIRECTORY") != NULL) {
      removeCurrentDirectory();
    } else {
      const char* number = getenv("KORAP_TEST_SIGNAL");
      kill(getpid(), number != NULL ? atoi(number) : SIGTERM);
    }
  }
  return n;
}
