// SPDX-License-Identifier: MIT
// The name of a report's new version while it has one: the report's name, a
// dot, the process number of the run writing it and ".new", or with "-<k>"
// after the process number when a leftover of an earlier run of the same
// number holds the plain one. Built and recognised here for every system, so
// a leftover is told by one rule: the process number and k are 1 to 10
// digits each, and nothing else follows. Examples, from the tests:
//   newVersionName("matrice.dae", 4711, 0, own)  -> "matrice.dae.4711.new"
//   newVersionName("matrice.dae", 4711, 2, own)  -> "matrice.dae.4711-2.new"
//   newVersionOwner("matrice.dae.4711-2.new", "matrice.dae", pid) -> true, 4711
//   newVersionOwner("matrice.dae.4711.new.txt", "matrice.dae", pid) -> false
#pragma once

#include "os/file.h"

namespace korap {

constexpr int NEW_VERSION_DIGIT_LIMIT = 10;  // the digits of a process number or of k

// Writes into own (NEW_VERSION_NAME_LIMIT bytes) the name of the new version
// of name for process pid, the plain one for attempt 0 and the one with
// "-<attempt>" after that. False when it does not fit; own is then not a name.
bool newVersionName(const char* name, unsigned long pid, int attempt, char* own);

// True when entry is a name newVersionName makes for the report base (its last
// part, without a directory), and then pid is the process number in it. A
// template for the narrow names of POSIX and the wide ones of Windows; the
// part after base is ASCII in both.
template <class Char>
bool newVersionOwner(const Char* entry, const Char* base, unsigned long long& pid) {
  const Char* p = entry;
  for (const Char* b = base; *b != 0; ++b, ++p)
    if (*p != *b) return false;
  if (*p++ != '.') return false;
  // A run of 1 to NEW_VERSION_DIGIT_LIMIT digits at p, its value in value.
  auto digits = [&p](unsigned long long& value) {
    const Char* start = p;
    value = 0;
    while (*p >= '0' && *p <= '9') {
      if (p - start == NEW_VERSION_DIGIT_LIMIT) return false;
      value = value * 10 + static_cast<unsigned>(*p++ - '0');
    }
    return p > start;
  };
  unsigned long long k = 0;
  if (!digits(pid)) return false;
  if (*p == '-' && (++p, !digits(k))) return false;
  const char* suffix = ".new";
  for (; *suffix != '\0'; ++suffix, ++p)
    if (*p != *suffix) return false;
  return *p == 0;
}

}  // namespace korap
