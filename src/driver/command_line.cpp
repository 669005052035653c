// SPDX-License-Identifier: MIT
// Usage and version on request. The texts go out through the C library's
// standard output, not the console channel: they are plain ASCII lines for a
// shell or a script, without the screen's carriage control or code page. A
// standard output the program was started without is held on the null device
// first, as for a run, so the answer is taken there and ends with status 0.
#include "driver/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "driver/version.h"
#include "os/stream.h"

namespace korap {
namespace {

constexpr char USAGE[] =
    "Uso: korap [--help | -h | --version | -V]\n"
    "\n"
    "Calcola il determinante di una matrice quadrata di ordine da 1 a 99,\n"
    "digitata alla tastiera colonna per colonna, un valore per riga, e\n"
    "scrive i rapporti matrice.dae e matrice.tri nella cartella corrente.\n"
    "Senza opzioni comincia subito il dialogo; gli altri argomenti sono ignorati.\n"
    "\n"
    "  -h, --help     mostra questo aiuto ed esce\n"
    "  -V, --version  mostra la versione ed esce\n"
    "\n"
    "Manuale: man korap\n"
    "In English: the determinant of a square matrix typed column by column; see man korap.\n";

// A text that did not reach standard output must not end with the status of
// one that did.
[[noreturn]] void answer(const char* text) {
  holdStandardOutputs();
  bool written = std::fputs(text, stdout) >= 0;
  written = std::fflush(stdout) == 0 && written;
  std::exit(written ? 0 : 1);
}

}  // namespace

void answerCommandLine(int argc, char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") answer(USAGE);
    if (arg == "--version" || arg == "-V") answer("korap " KORAP_VERSION "\n");
  }
}

}  // namespace korap
