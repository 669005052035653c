// The program: the state of one run and its fixed sequence of steps, from the
// title screen to the result box. All run state is static, at full size, from
// the start, so nothing is allocated while the run proceeds; every step works on
// the leading N x N block only. Every normal end, a rejected order included, is
// endProgram(0); the only other ends are the failures of the layers below.
#include <cstdint>

#include "driver/dialogue.h"
#include "driver/echo.h"
#include "driver/matrix_copy.h"
#include "driver/result_box.h"
#include "driver/title_screen.h"
#include "numeric/machine_epsilon.h"
#include "numeric/square_matrix.h"
#include "numeric/tolerance_rule.h"
#include "numeric/triangularize.h"
#include "reports/input_report.h"
#include "reports/separator.h"
#include "reports/triangular_report.h"
#include "textio/console.h"
#include "textio/failure.h"

namespace korap {
namespace {

std::int32_t N = 0;         // order, read once; checked on its full 32-bit value
SquareMatrix A;             // as typed; then the first pass's triangle, for "matrice.tri"
SquareMatrix B;             // copy of A's block; then the second pass's triangle, for the screen
double EPS = 0.0;           // precision unit of the extended arithmetic
double TOL = 0.0;           // EPS for the first pass, the tolerance rule's value for the second
double DET = 0.0;           // first pass's value feeds the rule only; the second's is the result
bool unstableFlag = false;  // set by a pass; only the second pass's value is reported
std::int32_t LD = 0;        // leading dimension of both matrices
char rowFormat[ROW_FORMAT_LENGTH] = {};
SeparatorCell separatorCell[MAX_ORDER] = {};

}  // namespace
}  // namespace korap

int main() {
  using namespace korap;
  openConsole();                                                       // standard input and output
  LD = MAX_ORDER;                                                      // 1: the storage of every matrix,
  fillSeparatorCells(separatorCell);                                   //    and the report separators
  unstableFlag = false;                                                // 2: no pass has run
  showTitleScreen();                                                   // 3: banner and credits
  askOrder(N);                                                         // 4: four prompts, one read
  if (N > MAX_ORDER) { reportOrderTooLarge(); endProgram(0); }         // 5: order too large?
  if (N < 1) { reportOrderInvalid(); endProgram(0); }                  //    zero or negative?
  enterElements(A, N);                                                 // 6: column by column
  if (N <= ECHO_LIMIT) echoInputMatrix(A, N, rowFormat);               // 7: small enough to show?
  writeInputReport(A, N, separatorCell);                               // 8: "matrice.dae"
  copyLeadingBlock(A, B, N);                                           // 9: B = A, block only
  machineEpsilon(EPS); TOL = EPS;                                      // 10: first tolerance
  triangularize(A, N, LD, TOL, DET, unstableFlag);                     // 11: first pass, on A
  toleranceRule(DET, N, EPS, TOL);                                     // 12: TOL from the first DET
  unstableFlag = false;                                                // 13: drop the first pass's flag
  triangularize(B, N, LD, TOL, DET, unstableFlag);                     // 14: second pass, on B
  if (N <= ECHO_LIMIT) echoTriangularMatrix(B, N, rowFormat);          // 15: small enough to show?
  writeTriangularReport(A, N, separatorCell, DET, TOL, unstableFlag);  // 16: "matrice.tri"
  showResultBox(DET, TOL, unstableFlag);                               // 17: determinant and tolerance
  endProgram(0);                                                       // 18: normal end
}
