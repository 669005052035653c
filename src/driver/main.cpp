// SPDX-License-Identifier: MIT
// The program: the state of one run and its fixed sequence of steps, from the
// title screen to the result box. All run state is static, at full size, from
// the start, so nothing is allocated while the run proceeds; every step works on
// the leading N x N block only. Every normal end, a rejected order included, is
// endProgram(0); the only other ends are the failures of the layers below. A run
// takes no arguments: the only ones answered, before anything else, ask for the
// usage or the version, and every other is ignored.
#include <cstdint>

#include "base/failure.h"
#include "driver/command_line.h"
#include "driver/dialogue.h"
#include "driver/echo.h"
#include "driver/result_box.h"
#include "driver/title_screen.h"
#include "numeric/square_matrix.h"
#include "numeric/two_passes.h"
#include "numeric/typed_matrix.h"
#include "reports/input_report.h"
#include "reports/separator.h"
#include "reports/triangular_report.h"
#include "textio/console.h"
#include "textio/report_file.h"

namespace korap {
namespace {

std::int32_t N = 0;         // order, read once; checked on its full 32-bit value
SquareMatrix A;             // as typed; then the first pass's triangle, for "matrice.tri"
SquareMatrix B;             // copy of A's block; then the second pass's triangle, for the screen
TypedMatrix T;              // A's elements as typed, for the exact decision of the warning
double EPS = 0.0;           // precision unit of the extended arithmetic
double TOL = 0.0;           // EPS for the first pass, the tolerance rule's value for the second
double DET = 0.0;           // first pass's value feeds the rule only; the second's is the result
bool unstableFlag = false;  // set by a pass; only the second pass's value is reported
char rowFormat[ROW_FORMAT_LENGTH] = {};
SeparatorCell separatorCell[MAX_ORDER] = {};

}  // namespace
}  // namespace korap

int main(int argc, char** argv) {
  using namespace korap;
  answerCommandLine(argc, argv);                                       // --help, --version: answer and end
  openConsole();                                                       // standard input and output
  fillSeparatorCells(separatorCell);                                   // 1: the report separators
  unstableFlag = false;                                                // 2: no pass has run
  showTitleScreen();                                                   // 3: banner and credits
  askOrder(N);                                                         // 4: four prompts, one read
  if (N > MAX_ORDER) { reportOrderTooLarge(); endProgram(0); }         // 5: order too large?
  if (N < 1) { reportOrderInvalid(); endProgram(0); }                  //    zero or negative?
  enterElements(A, T, N);                                              // 6: column by column
  if (N <= ECHO_LIMIT) echoInputMatrix(A, N, rowFormat);               // 7: small enough to show?
  lockReportFolder();                                                  //    the folder's reports: this run's pair
  writeInputReport(A, N, separatorCell);                               // 8: "matrice.dae"
  twoPasses(A, B, T, N, EPS, TOL, DET, unstableFlag);                  // 9-14: copy, EPS, first pass on A,
                                                                       //   rule, second on B, the warning
  if (N <= ECHO_LIMIT) echoTriangularMatrix(B, N, rowFormat);          // 15: small enough to show?
  writeTriangularReport(A, N, separatorCell, DET, TOL, unstableFlag);  // 16: "matrice.tri"
  showResultBox(DET, TOL, unstableFlag);                               // 17: determinant and tolerance
  endProgram(0);                                                       // 18: normal end
}
