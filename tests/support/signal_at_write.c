/* SPDX-License-Identifier: MIT */
/* A library a whole-run test preloads into korap to stop a run part way through
 * a report, at a point it can name: after the first write to a file whose path
 * holds the text of KORAP_TEST_SIGNAL_WRITING, the process sends itself the
 * signal numbered by KORAP_TEST_SIGNAL (SIGTERM when unset), once. The write
 * itself goes through unchanged, so the run is caught with a report half made,
 * as a user's kill or a shutdown would catch it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static int sent;

static int writesTo(int fd, const char* text) {
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = '\0';
  return strstr(path, text) != NULL;
}

ssize_t write(int fd, const void* bytes, size_t count) {
  static ssize_t (*next)(int, const void*, size_t);
  if (next == NULL) next = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  ssize_t n = next(fd, bytes, count);
  const char* text = getenv("KORAP_TEST_SIGNAL_WRITING");
  if (!sent && fd > 2 && n > 0 && text != NULL && writesTo(fd, text)) {
    const char* number = getenv("KORAP_TEST_SIGNAL");
    sent = 1;
    kill(getpid(), number != NULL ? atoi(number) : SIGTERM);
  }
  return n;
}
