// SPDX-License-Identifier: MIT
// The description line of each input/output failure report, in the program's
// language. The first line of a report (number, statement, unit) is fixed; this
// line only tells the user in words what went wrong.
#include "base/failure.h"

namespace korap {

// Maps an I/O failure number to its fixed Italian text by one switch, with no state, allocation or
// output, so it can be called while the program is already failing, even for lack of memory. The
// views returned point at string literals, which last as long as the program, so a caller may keep
// them. Each text is a single line with no line end or "- " of its own. The line number of an
// input failure is not part of it either.
std::string_view ioFailureText(int number) {
  switch (number) {
    case IO_INTEGER_OVERFLOW: return "numero intero fuori dai limiti";
    case IO_INTEGER_SYNTAX: return "carattere non valido in un numero intero";
    case IO_REAL_SECOND_POINT: return "secondo punto decimale in un numero reale";
    case IO_REAL_SYNTAX: return "carattere non valido in un numero reale";
    case IO_REAL_OVERFLOW: return "numero reale troppo grande";
    case IO_FRACTION_ZERO_DENOMINATOR: return "denominatore nullo in una frazione";
    case IO_FORMAT_SYNTAX: return "formato non valido";
    case IO_FORMAT_NO_DESCRIPTOR: return "formato senza descrittore di dati";
    case IO_KIND_INTEGER: return "descrittore I per un dato non intero";
    case IO_KIND_REAL: return "descrittore E o D per un dato non reale";
    case IO_KIND_TEXT: return "descrittore A per un dato non testuale";
    case IO_KIND_OTHER: return "dato e descrittore di tipo diverso";
    case IO_BASE_SECOND_HASH: return "secondo '#' in un numero con base";
    // The limits are spelled out in the text, so they must be changed by hand if the accepted
    // bases change.
    case IO_BASE_RANGE: return "base fuori dai limiti 2-36";
    case IO_OPEN_INVALID: return "richiesta di apertura non valida";
    case IO_OPEN_ACCESS: return "accesso al file negato";
    // The apostrophe stands for the accent, which keeps the text plain ASCII and independent of
    // the code page.
    case IO_OPEN_EXISTS: return "il file esiste gia'";
    case IO_OPEN_NOT_FOUND: return "file o cartella non trovati";
    case IO_OPEN_TOO_MANY: return "troppi file aperti";
    case IO_LINE_TOO_LONG: return "riga troppo lunga";
    case IO_WRITE_NOT_ALLOWED: return "scrittura non permessa";
    case IO_DISK_FULL: return "disco pieno";
    case IO_KEYBOARD_FAILED: return "lettura dalla tastiera non riuscita";
    case IO_END_OF_INPUT: return "fine dei dati in ingresso";
    case IO_SCREEN_FAILED: return "scrittura sullo schermo non riuscita";
    case IO_REPEAT_ZERO: return "fattore di ripetizione nullo";
    case IO_REPEAT_TWICE: return "due fattori di ripetizione";
    case IO_QUOTED_FOR_NUMBER: return "testo o coppia tra parentesi al posto di un numero";
    case IO_LIST_FIELD_TOO_WIDE: return "campo troppo largo per la riga";
    case IO_NO_MEMORY: return "memoria insufficiente";
  }
  // Reached by a number without a case: ioFailureText(4), for example, since 4 is a failMath
  // number. A new IO_ constant left out of the switch still compiles and gets this general text.
  return "errore di ingresso/uscita";
}

}  // namespace korap
