// SPDX-License-Identifier: MIT
// What the web side asks of the JavaScript host it runs in: a page, whose
// terminal is an xterm.js screen with a line discipline of its own
// (host_page.js), or node, whose streams are the process's own descriptors
// (host_node.js). The build links one of the two into each form of the
// program; the C++ side is the same for both.
#pragma once

extern "C" {

// 1 when fd is a terminal: the page's screen (standard input only while no
// file feeds it), or a terminal under node; 0 for a file or a pipe.
int korap_host_is_terminal(int fd);
// 1 when the bytes written to fd must be the glyphs as UTF-8: the page's
// screen, or a terminal under node whose locale names UTF-8.
int korap_host_speaks_utf8(int fd);
// At most size bytes of fd into bytes, waiting for at least one (the page's
// terminal gives at most one line, as a terminal in line mode does): the
// count, 0 at the end of input, -1 when the read failed. In the page the wait
// hands control back to the browser (asyncify) until the user ends a line.
int korap_host_read(int fd, char* bytes, int size);
// All count bytes to fd: 1 when they all went, 0 when a write failed or took
// nothing (a full device, a reader that went away), the rest given up.
int korap_host_write(int fd, const char* bytes, int count);
// Drops what was typed on the terminal and not read yet.
void korap_host_discard_input(int fd);
}
