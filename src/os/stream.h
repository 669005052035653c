// SPDX-License-Identifier: MIT
// The standard streams and the console device behind them, by descriptor
// (0, 1 and 2 for the program; pipes, files or a pseudo-terminal in tests).
// Telling a terminal from a file or a pipe, reading what it holds, writing to
// it, and keeping the standard outputs open for the whole run.
#pragma once

namespace korap {

// Prepares the standard streams once the console channel opens: a standard
// output or error that the program was started without is held open on the
// null device, so no file opened later takes its descriptor and receives
// screen text or a failure report; writing to a reader that went away must
// fail rather than end the program; the program's bytes go out unchanged
// (no text-mode line end translation). Safe to call again.
void prepareStandardStreams();

// The first step of prepareStandardStreams alone: a standard output or error
// that the program was started without is held open on the null device, which
// takes whatever is written there. The answers to --help and --version need
// only this, so that they end as a run does with standard output closed, and
// keep the C library's own line ends. Safe to call again.
void holdStandardOutputs();

// True when fd is a terminal (a console), false for a file, a pipe, a device
// or a descriptor that is not open.
bool isTerminal(int fd);

// Reads what fd has, at most size bytes, waiting for at least one (also on a
// descriptor left non-blocking): the count read, 0 at the end of input, -1 when
// the read failed. A terminal in line mode gives at most one line per read.
int readStream(int fd, char* bytes, int size);

// Writes all count bytes to fd: false when a write failed or took nothing (a
// full device, a reader that went away, a terminal that hung up), and the rest
// is given up. On a terminal whose glyphs are sent as UTF-8 (charset.h) the
// bytes are UTF-8 text; a sequence cut by the end of one call is completed by
// the next.
bool writeStream(int fd, const char* bytes, int count);

}  // namespace korap
