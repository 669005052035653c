// The character-set decision on POSIX: the user's locale, read from the
// environment the way the C library reads it, names the terminal's character
// set.
#include "os/charset.h"

#include <langinfo.h>
#include <strings.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

namespace korap {

namespace {

constexpr int LOCALE_NAME_LIMIT = 512;  // glibc's longest composite names stay far below

// True for the names glibc and the BSDs give the UTF-8 character set.
bool isUtf8Name(const char* codeset) {
  return codeset != nullptr && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

}  // namespace

bool terminalSpeaksUtf8(int fd) {
  if (isatty(fd) == 0) return false;  // a file or a pipe keeps the bytes
  // The user's character set is only read here; the program goes on in the
  // locale it had, so nothing else in it changes with the environment.
  char saved[LOCALE_NAME_LIMIT] = "C";
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  if (current != nullptr && std::strlen(current) < sizeof saved) std::strcpy(saved, current);
  bool utf8 = std::setlocale(LC_CTYPE, "") != nullptr && isUtf8Name(nl_langinfo(CODESET));
  std::setlocale(LC_CTYPE, saved);
  return utf8;
}

}  // namespace korap
