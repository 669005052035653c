// SPDX-License-Identifier: MIT
// The page's side of KORAP: an 80 x 25 xterm.js terminal with the line
// discipline a terminal in line mode has (echo, backspace, Ctrl-U, Enter,
// Ctrl-D at the start of a line for the end of input, Ctrl-C to interrupt),
// one instance of the program per run (createKorap, from korap.js), and the
// two reports, kept between runs in the page and put back into each new run's
// file system before it starts, so a run replaces them exactly as it replaces
// files on disk: whole, or not at all. A text file chosen or dropped on the
// page is the standard input of a run, as with korap < file.
'use strict';

(function () {
  const REPORTS = ['matrice.dae', 'matrice.tri'];
  const LINE_LIMIT = 4095;  // what a terminal in line mode holds of one line
  const encoder = new TextEncoder();

  const term = new Terminal({
    cols: 80,
    rows: 25,
    scrollback: 25000,  // every line of a typed order-99 run, about 20,300
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", monospace',
    fontSize: 16,
    cursorBlink: true,
    convertEol: false,
  });
  term.open(document.getElementById('terminal'));

  const statusLine = document.getElementById('status');
  const restartButton = document.getElementById('restart');
  const reportLinks = document.getElementById('report-links');
  const fileInput = document.getElementById('input-file');

  const kept = new Map();  // report name -> {bytes, mode}, as the last run left it
  let run = null;          // the run going on, or the last one
  let transcript = '';     // everything shown since the run started, for the tests
  let runsStarted = 0;

  function newRun(inputBytes) {
    return {
      fromFile: inputBytes !== null,
      input: inputBytes,       // a file's bytes, read from the start
      inputAt: 0,
      line: [],                // the characters of the line being typed
      lines: [],               // finished lines not read yet (an empty one is Ctrl-D)
      waiting: null,           // the read waiting for a line: {size, resolve}
      ended: false,
      module: null,
      decoder: new TextDecoder(),
    };
  }

  /* {=== the terminal's line discipline */

  function deliver(r, bytes) {
    r.lines.push(bytes);
    if (r.waiting) {
      const w = r.waiting;
      r.waiting = null;
      w.resolve(takeLine(r, w.size));
    }
  }

  // At most size bytes of the first finished line; a longer line is taken by
  // the next reads, as a terminal hands it out.
  function takeLine(r, size) {
    const first = r.lines[0];
    if (first.length <= size) {
      r.lines.shift();
      return first;
    }
    r.lines[0] = first.subarray(size);
    return first.subarray(0, size);
  }

  function typed(data) {
    const r = run;
    if (!r || r.ended) return;
    if (data.charCodeAt(0) === 0x1b) return;  // cursor and function keys: no meaning here
    for (const c of data) {
      if (c === '\x03') {  // Ctrl-C: the run is interrupted, as a terminal's signal ends it
        show('^C\r\n');
        finish(r, null);
        return;
      }
      if (r.fromFile) continue;  // the input is the file's: typing reaches nobody
      if (c === '\r' || c === '\n') {
        show('\r\n');
        deliver(r, encoder.encode(r.line.join('') + '\n'));
        r.line = [];
      } else if (c === '\x7f' || c === '\b') {
        if (r.line.length > 0) {
          r.line.pop();
          show('\b \b');
        }
      } else if (c === '\x15') {  // Ctrl-U: the line typed so far goes
        show('\b \b'.repeat(r.line.length));
        r.line = [];
      } else if (c === '\x04') {  // Ctrl-D: the line as it is, and at its start the end of input
        deliver(r, encoder.encode(r.line.join('')));
        r.line = [];
      } else if ((c >= ' ' || c === '\t') && r.line.length < LINE_LIMIT) {
        r.line.push(c);
        show(c);
      }
    }
  }

  term.onData(typed);

  // The program's end reaches the browser as emscripten's ExitStatus, thrown
  // out of the last wake-up of a waiting read once onExit has had the status:
  // the normal way a run ends here, not an error of the page.
  const isExit = (e) => e && e.name === 'ExitStatus';
  window.addEventListener('error', (event) => {
    if (isExit(event.error)) event.preventDefault();
  });
  window.addEventListener('unhandledrejection', (event) => {
    if (isExit(event.reason)) event.preventDefault();
  });

  /* }=== */

  /* {=== the host of the program (src/os/web/host_page.js) */

  function show(text) {
    term.write(text);
    transcript += text;
  }

  function hostFor(r) {
    return {
      isTerminal: (fd) => fd !== 0 || !r.fromFile,
      speaksUtf8: (fd) => fd === 1 || fd === 2,
      read: (fd, size) => {
        if (r.ended || fd !== 0) return new Promise(() => {});  // an abandoned run waits for ever
        if (r.fromFile) {
          const piece = r.input.subarray(r.inputAt, r.inputAt + size);
          r.inputAt += piece.length;
          return Promise.resolve(piece);
        }
        if (r.lines.length > 0) return Promise.resolve(takeLine(r, size));
        statusLine.textContent = 'In attesa dei dati dalla tastiera.';
        return new Promise((resolve) => {
          r.waiting = {size, resolve};
        });
      },
      write: (fd, bytes) => {
        if (r.ended) return;
        term.write(bytes);
        transcript += r.decoder.decode(bytes, {stream: true});
      },
      discardInput: () => {
        r.lines = [];
        r.line = [];
      },
    };
  }

  /* }=== */

  /* {=== runs and their reports */

  function start(inputBytes) {
    if (run && !run.ended) finish(run, null);
    const r = newRun(inputBytes);
    run = r;
    runsStarted += 1;
    term.reset();
    transcript = '';
    restartButton.hidden = true;
    statusLine.textContent = r.fromFile ? 'In esecuzione con i dati del file.' : 'In esecuzione.';
    term.focus();
    const options = {
      korapHost: hostFor(r),
      arguments: [],
      print: () => {},
      printErr: (text) => console.warn(text),
      preRun: [() => putReports(options.FS)],
      onExit: (status) => finish(r, status),
      onAbort: () => finish(r, -1),
    };
    r.module = options;  // the module is this object, filled in as it starts
    createKorap(options).catch((e) => {
      if (r.ended) return;
      r.ended = true;
      statusLine.textContent = `Impossibile avviare il programma: ${e}`;
      restartButton.hidden = false;
    });
  }

  // The reports of the last run, back where the new run will find them.
  function putReports(fs) {
    for (const [name, report] of kept) {
      fs.writeFile(name, report.bytes);
      fs.chmod(name, report.mode);
    }
  }

  function takeReports(fs) {
    for (const name of REPORTS) {
      try {
        const stat = fs.stat(name);
        kept.set(name, {bytes: fs.readFile(name), mode: stat.mode & 0o7777});
      } catch (e) {
        kept.delete(name);  // none there: a run that never wrote it, and none before
      }
    }
  }

  let linkUrls = [];
  function showReportLinks() {
    for (const url of linkUrls) URL.revokeObjectURL(url);
    linkUrls = [];
    reportLinks.textContent = '';
    for (const name of REPORTS) {
      const report = kept.get(name);
      if (!report) continue;
      const url = URL.createObjectURL(new Blob([report.bytes], {type: 'application/octet-stream'}));
      linkUrls.push(url);
      const link = document.createElement('a');
      link.href = url;
      link.download = name;
      link.textContent = `${name} (${report.bytes.length} byte)`;
      reportLinks.appendChild(link);
    }
    if (linkUrls.length === 0) reportLinks.textContent = 'nessuno ancora';
  }

  // status: the exit status; null when the user interrupted the run, -1 when
  // the program itself broke down.
  function finish(r, status) {
    if (r.ended) return;
    r.ended = true;
    r.status = status;
    if (r.waiting) r.waiting = null;
    const fs = r.module && r.module.FS;
    if (fs) takeReports(fs);
    showReportLinks();
    if (status === null) statusLine.textContent = 'Programma interrotto (Ctrl-C).';
    else if (status === -1) statusLine.textContent = 'Il programma si è fermato per un errore interno.';
    else statusLine.textContent = `Programma terminato, stato di uscita ${status}.`;
    restartButton.hidden = false;
    restartButton.focus();
  }

  restartButton.addEventListener('click', () => start(null));

  /* }=== */

  /* {=== a file as standard input */

  function startFromFile(file) {
    file.arrayBuffer().then((buffer) => start(new Uint8Array(buffer)));
  }

  fileInput.addEventListener('change', () => {
    if (fileInput.files.length > 0) startFromFile(fileInput.files[0]);
    fileInput.value = '';
  });
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    if (e.dataTransfer.files.length > 0) startFromFile(e.dataTransfer.files[0]);
  });

  /* }=== */

  // What the browser test reads: the terminal's lines (scrolled off and on
  // screen, blanks at their ends dropped, whether written or never touched),
  // what was shown, and how the last run ended.
  window.korapPage = {
    lines: () => {
      const buffer = term.buffer.active;
      const lines = [];
      for (let k = 0; k < buffer.length; ++k) lines.push(buffer.getLine(k).translateToString(true).replace(/ +$/, ''));
      return lines;
    },
    transcript: () => transcript,
    // Resolves once the terminal has drawn everything written to it so far
    // (xterm.js parses its input in slices, between the browser's frames).
    drawn: () => new Promise((resolve) => term.write('', resolve)),
    runsStarted: () => runsStarted,
    ended: () => run !== null && run.ended,
    status: () => (run ? run.status : undefined),
    waitingForKeyboard: () => run !== null && run.waiting !== null,
  };

  start(null);
})();
