// SPDX-License-Identifier: MIT
// The title screen, 23 list-directed records of one text each in a fixed order.
//
// The banner spells KORAP five rows high, each letter drawn with its own capital
// and strokes two wide. Every letter keeps the same columns in all five rows
// (K 1-9, O 14-20, R 25-34, A 39-45, P 50-56, counted after the indentation),
// with four blank columns after the widest row of each letter; the slant comes
// from the indentation alone, 16 blanks in the first row down to 12 in the last.
// No row ends in blanks, and the longest holds 72 characters, so none wraps.
//
//                 KK     KK    OO O OO    RR R RR       AA A AA    PP P PP
//                KK   KK      OO   OO    RR    RR      AA   AA    PP   PP
//               KK KK        OO   OO    RR  RR        AA A AA    PP P PP
//              KK   KK      OO   OO    RR    RR      AA   AA    PP
//             KK     KK    OO O OO    RR      RR    AA   AA    PP
#include "driver/title_screen.h"

#include <string_view>

#include "textio/list_write.h"

namespace korap {

namespace {

constexpr std::string_view SPACER = "              ";  // 14 blanks

constexpr std::string_view BANNER_1 = "                KK     KK    OO O OO    RR R RR       AA A AA    PP P PP";
constexpr std::string_view BANNER_2 = "               KK   KK      OO   OO    RR    RR      AA   AA    PP   PP";
constexpr std::string_view BANNER_3 = "              KK KK        OO   OO    RR  RR        AA A AA    PP P PP";
constexpr std::string_view BANNER_4 = "             KK   KK      OO   OO    RR    RR      AA   AA    PP";
constexpr std::string_view BANNER_5 = "            KK     KK    OO O OO    RR      RR    AA   AA    PP";

// 20 blanks, then the box: its two edges and an interior of 35 columns.
constexpr std::string_view BOX_TOP =
    "                    \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF";
constexpr std::string_view BOX_EMPTY = "                    \xB3                                   \xB3";
constexpr std::string_view BOX_NAME = "                    \xB3             K O R A P             \xB3";
constexpr std::string_view BOX_CREDIT_1 = "                    \xB3    Determinante di una matrice    \xB3";
constexpr std::string_view BOX_CREDIT_2 = "                    \xB3    quadrata fino all'ordine 99    \xB3";
constexpr std::string_view BOX_BOTTOM =
    "                    \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9";

// A text of LIST_LINE_COLUMNS characters or more would be cut into two records.
static_assert(BANNER_1.size() < LIST_LINE_COLUMNS && BANNER_2.size() < LIST_LINE_COLUMNS &&
                  BANNER_3.size() < LIST_LINE_COLUMNS && BANNER_4.size() < LIST_LINE_COLUMNS &&
                  BANNER_5.size() < LIST_LINE_COLUMNS,
              "a banner row would wrap");
static_assert(BOX_TOP.size() == 57 && BOX_EMPTY.size() == 57 && BOX_NAME.size() == 57 &&
                  BOX_CREDIT_1.size() == 57 && BOX_CREDIT_2.size() == 57 && BOX_BOTTOM.size() == 57,
              "the box edges would not line up");

void show(std::string_view text) { listDirectedWrite({textItem(text)}); }

}  // namespace

void showTitleScreen() {
  show(SPACER);
  show(SPACER);
  show(SPACER);
  show(BANNER_1);
  show(BANNER_2);
  show(BANNER_3);
  show(BANNER_4);
  show(BANNER_5);
  show(SPACER);
  show(SPACER);
  show(SPACER);
  show(BOX_TOP);
  show(BOX_EMPTY);
  show(BOX_NAME);
  show(BOX_EMPTY);
  show(BOX_CREDIT_1);
  show(BOX_EMPTY);
  show(BOX_CREDIT_2);
  show(BOX_EMPTY);
  show(BOX_BOTTOM);
  show(SPACER);
  show(SPACER);
  show(SPACER);
}

}  // namespace korap
