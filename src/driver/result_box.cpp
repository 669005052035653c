// SPDX-License-Identifier: MIT
// The result box. A list-directed real always takes 24 columns, so the frame's
// right edge, written directly behind the determinant, stands below the top
// corner: every row of the frame is 57 characters.
#include "driver/result_box.h"

#include <string_view>

#include "textio/list_write.h"

namespace korap {

namespace {

constexpr std::string_view FRAME_TOP =
    "                \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF";
constexpr std::string_view FRAME_LEFT = "                \xB3 DETERMINANTE=";
constexpr std::string_view FRAME_RIGHT = " \xB3";
constexpr std::string_view FRAME_BOTTOM =
    "                \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9";
constexpr int LIST_REAL_WIDTH = 24;
static_assert(FRAME_TOP.size() == 57 && FRAME_BOTTOM.size() == 57, "frame edges misaligned");
static_assert(FRAME_LEFT.size() + LIST_REAL_WIDTH + FRAME_RIGHT.size() == 57, "right edge misaligned");

}  // namespace

void showResultBox(const double& DET, const double& TOL, const bool& unstableFlag) {
  listDirectedWrite({textItem(FRAME_TOP)});
  listDirectedWrite({textItem(FRAME_LEFT), realItem(DET), textItem(FRAME_RIGHT)});
  listDirectedWrite({textItem(FRAME_BOTTOM)});
  listDirectedWrite({textItem("             Tolleranza di calcolo  ="), realItem(TOL)});
  if (unstableFlag) {  // did the second pass meet a small pivot that was not zero?
    listDirectedWrite({textItem("  ")});
    listDirectedWrite({textItem("                        VALORE NON STABILE !")});
  }
}

}  // namespace korap
