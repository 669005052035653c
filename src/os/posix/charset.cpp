// SPDX-License-Identifier: MIT
// The character-set decision on POSIX: the user's locale, read from the
// environment the way the C library reads it, names the terminal's character
// set; where the C library cannot load that locale, its name does.
#include "os/charset.h"

#include <langinfo.h>
#include <strings.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace korap {

namespace {

constexpr int LOCALE_NAME_LIMIT = 512;  // glibc's longest composite names stay far below

// True for the names glibc and the BSDs give the UTF-8 character set.
bool isUtf8Name(const char* codeset) {
  return codeset != nullptr && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

// The locale the C library would take for the character set, by the variables'
// text: the first of LC_ALL, LC_CTYPE and LANG that is set and not empty.
const char* localeNamed() {
  static const char* const VARIABLES[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char* variable : VARIABLES) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return nullptr;
}

// True when a locale name such as "en_US.UTF-8" or "it_IT.utf8@euro" names the
// UTF-8 character set after its dot.
bool namesUtf8(const char* locale) {
  if (locale == nullptr) return false;
  const char* dot = std::strchr(locale, '.');
  if (dot == nullptr) return false;
  char codeset[16] = {};
  size_t n = std::strcspn(dot + 1, "@");
  if (n >= sizeof codeset) return false;
  std::memcpy(codeset, dot + 1, n);
  return isUtf8Name(codeset);
}

}  // namespace

bool terminalSpeaksUtf8(int fd) {
  if (isatty(fd) == 0) return false;  // a file or a pipe keeps the bytes
  // The user's character set is only read here; the program goes on in the
  // locale it had, so nothing else in it changes with the environment.
  char saved[LOCALE_NAME_LIMIT] = "C";
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  if (current != nullptr && std::strlen(current) < sizeof saved) std::strcpy(saved, current);
  bool loaded = std::setlocale(LC_CTYPE, "") != nullptr;
  bool utf8 = loaded && isUtf8Name(nl_langinfo(CODESET));
  std::setlocale(LC_CTYPE, saved);
  // A locale named but not installed (LANG=en_US.UTF-8 in many containers)
  // still tells what the terminal speaks.
  if (!loaded) utf8 = namesUtf8(localeNamed());
  return utf8;
}

}  // namespace korap
