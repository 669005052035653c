// SPDX-License-Identifier: MIT
// The dialogue's records and reads. Every record is one list-directed write, so
// an integer takes 11 columns right after the text before it; every read is one
// list-directed read of one item, which starts the answer on the line below the
// prompt.
#include "driver/dialogue.h"

#include <cassert>

#include "textio/list_write.h"
#include "textio/reader.h"

namespace korap {

namespace {

// Written before every element, up to 9,801 times a run: laid out once.
constexpr LaidOutRecord ELEMENT_PROMPT = layOutTexts({"---->"});

}  // namespace

void askOrder(std::int32_t& N) {
  listDirectedWrite({textItem("Digitare il numero di colonne (e/o righe) della matrice")});
  listDirectedWrite({textItem("seguita da 'invio'")});
  listDirectedWrite({textItem("(numero colonne e righe minore di"), integerItem(MAX_ORDER), textItem(")")});
  listDirectedWrite({textItem("----->")});
  listDirectedRead({integerTarget(N)});
}

void reportOrderTooLarge() {
  listDirectedWrite({textItem("       ")});
  listDirectedWrite({textItem("ATTENZIONE!!!")});
  listDirectedWrite({textItem("Dimensione non supportata.")});
  listDirectedWrite({textItem("Diminuire il numero di righe (e/o colonne) \xF3"), integerItem(MAX_ORDER)});
  listDirectedWrite({textItem("         ")});
}

void reportOrderInvalid() {
  listDirectedWrite({textItem("       ")});
  listDirectedWrite({textItem("ATTENZIONE!!!")});
  listDirectedWrite({textItem("Dimensione non valida.")});
  listDirectedWrite({textItem("       ")});
}

void enterElements(SquareMatrix& A, TypedMatrix& T, const std::int32_t& N) {
  assert(N >= 1 && N <= MAX_ORDER);
  for (std::int32_t J = 1; J <= N; ++J) {
    listDirectedWrite({textItem("     ")});
    listDirectedWrite({textItem("Digitare gli elementi della"), integerItem(J), textItem("\xA6  colonna")});
    listDirectedWrite({textItem("a11,a21,......")});
    listDirectedWrite({textItem("premere 'invio' dopo ogni valore")});
    for (std::int32_t I = 1; I <= N; ++I) {
      listDirectedWrite(ELEMENT_PROMPT);
      listDirectedRead({realTarget(at(A, I, J), at(T, I, J))});
    }
  }
}

}  // namespace korap
