// SPDX-License-Identifier: MIT
// The command line. A run takes no arguments and ignores any it is given, except
// the four that ask for the program's usage or version instead of a run.
#pragma once

namespace korap {

// "--help" or "-h": the usage; "--version" or "-V": "korap VERSION". The first
// of them among the arguments is answered on standard output and the program
// ends, before the console is opened: no dialogue, no terminal mode, no report.
// Status 0, or 1 when standard output cannot take the text. Without any of them
// it returns and the run goes on as if there were no arguments.
void answerCommandLine(int argc, char* const* argv);

}  // namespace korap
