// SPDX-License-Identifier: MIT
// The page's side of KORAP: an 80 x 25 xterm.js terminal with the line
// discipline a terminal in line mode has (echo, backspace, Ctrl-U, Enter,
// Ctrl-D at the start of a line for the end of input, Ctrl-C to interrupt),
// one instance of the program per run (createKorap, from korap.js), and the
// two reports, kept between runs in the page and put back into each new run's
// file system before it starts, so a run replaces them exactly as it replaces
// files on disk: whole, or not at all. A text file chosen or dropped on the
// page is the standard input of a run, as with korap < file. Around it: the
// ways in for those who cannot use the terminal itself (a line field and keys
// on screen for touch screens, Esc and Tab out of the terminal for the
// keyboard, the terminal's lines as a log for screen readers, the result in
// words on the status line), the reports to read in the page, and a question
// before the page is left with reports not downloaded.
'use strict';

(function () {
  const REPORTS = ['matrice.dae', 'matrice.tri'];
  const LINE_LIMIT = 4095;  // what a terminal in line mode holds of one line
  const SPOKEN_KEPT = 60;   // lines of the log a screen reader may go back over
  const LAST_LINES = 4;     // lines of the screen repeated in large type
  const PAUSE_REFUSED = 'nessun interprete dei comandi: comando non eseguito';
  const encoder = new TextEncoder();
  const $ = (id) => document.getElementById(id);

  const statusLine = $('status');
  if (location.protocol === 'file:') {
    // Browsers fetch no WebAssembly from the disk: say what to do instead.
    statusLine.textContent = 'Questa pagina va aperta da un server web, non dal disco. Nella sua cartella ' +
      'eseguire per esempio «python3 -m http.server 8000» e aprire http://127.0.0.1:8000/ ' +
      '(dai sorgenti: «bash scripts/web.sh»).';
    return;
  }

  Terminal.strings.promptLabel = 'Ingresso del terminale';
  const term = new Terminal({
    cols: 80,
    rows: 25,
    scrollback: 25000,  // every line of a typed order-99 run, about 20,300
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", monospace',
    fontSize: 16,
    cursorBlink: true,
    convertEol: false,
  });
  const terminalBox = $('terminal');
  term.open(terminalBox);
  term.textarea.setAttribute('inputmode', 'decimal');
  term.textarea.setAttribute('autocapitalize', 'off');

  const restartButton = $('restart');
  const interruptButton = $('interrupt');
  const lineForm = $('line-form');
  const lineField = $('line');
  const lastLines = $('last-lines');
  const spokenLog = $('spoken');
  const notice = $('notice');
  const reportsRun = $('reports-run');
  const reportList = $('report-list');
  const viewer = $('viewer');
  const viewerTitle = $('viewer-title');
  const viewerText = $('viewer-text');
  const fileInput = $('input-file');
  const fileName = $('file-name');

  // The 80 columns fit the window's width: a narrow screen gets a smaller
  // font, and the last lines and the line field below stay large.
  function fitFont() {
    const room = Math.min(window.innerWidth, document.documentElement.clientWidth) - 60;
    const size = Math.max(4, Math.min(16, Math.floor(room / 80 / 0.61)));
    if (term.options.fontSize !== size) term.options.fontSize = size;
  }
  fitFont();
  window.addEventListener('resize', fitFont);

  // Tab and Shift+Tab go to the controls as anywhere else, and Esc leaves
  // for the line field: the terminal never holds the keyboard.
  term.attachCustomKeyEventHandler((e) => {
    if (e.key === 'Tab') return false;
    if (e.key === 'Escape') {
      if (e.type === 'keydown') lineField.focus();
      return false;
    }
    return true;
  });

  // name -> {bytes, mode, run, ino, downloaded}: the reports as the last run
  // left them, the run that wrote each, and whether it was downloaded since.
  const kept = new Map();
  let run = null;          // the run going on, or the last one
  let transcript = '';     // everything shown since the run started: the result in words, the tests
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
      number: runsStarted,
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
        finish(r, null);  // the screen reader hears the status line say so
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

  // The line field is typing at the terminal, a line at a time: what a
  // phone's keypad gives, with Invio for Enter and Interrompi for Ctrl-C.
  lineForm.addEventListener('submit', (e) => {
    e.preventDefault();
    typed(`${lineField.value}\r`);
    lineField.value = '';
    lineField.focus();  // a phone's keypad stays up for the next value
  });
  interruptButton.addEventListener('click', () => typed('\x03'));
  // Some phones' decimal keypads have no minus sign and no letter for an
  // exponent: the full keyboard, on request.
  const keypadButton = $('keypad');
  keypadButton.addEventListener('click', () => {
    const full = keypadButton.getAttribute('aria-pressed') !== 'true';
    keypadButton.setAttribute('aria-pressed', String(full));
    lineField.inputMode = full ? 'text' : 'decimal';
    lineField.focus();
  });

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

  /* {=== what the eye gets in large type and the ear as a log */

  // Whole lines of what was shown go to the log (a live region) without the
  // frames' strokes; the line not yet ended waits for its end.
  let heardLine = '';
  let heardPending = [];
  let heardTimer = 0;
  function heard(text) {
    const lines = (heardLine + text).split('\n');
    heardLine = lines.pop();
    for (const line of lines) {
      const words = onGlass(line).replace(/[\u2500-\u257f]/g, ' ').replace(/\s+/g, ' ').trim();
      const titleArt = /^[KORAP ]+$/.test(words) && /([KORAP])\1/.test(words);  // the title's large letters
      if (words && !titleArt) heardPending.push(words);
    }
    if (text.includes(PAUSE_REFUSED) || transcript.slice(-PAUSE_REFUSED.length - 4).includes(PAUSE_REFUSED)) {
      pauseRefused();
    }
    if (!heardTimer) heardTimer = setTimeout(flushHeard, 50);
  }

  // A line as it stands on the screen: a backspace moves back (an erased
  // character is written over) and a carriage return to the start.
  function onGlass(line) {
    const cells = [];
    let x = 0;
    for (const c of line) {
      if (c === '\b') x = Math.max(0, x - 1);
      else if (c === '\r') x = 0;
      else if (c >= ' ' || c === '\t') cells[x++] = c;
    }
    return cells.join('');
  }

  function flushHeard() {
    clearTimeout(heardTimer);
    heardTimer = 0;
    const lines = heardPending.slice(-SPOKEN_KEPT);
    heardPending = [];
    for (const line of lines) {
      const item = document.createElement('p');
      item.textContent = line;
      spokenLog.appendChild(item);
    }
    while (spokenLog.childElementCount > SPOKEN_KEPT) spokenLog.firstElementChild.remove();
    showLastLines();
  }

  function showLastLines() {
    const buffer = term.buffer.active;
    const lines = [];
    for (let k = buffer.length - 1; k >= 0 && lines.length < LAST_LINES; --k) {
      const line = buffer.getLine(k).translateToString(true).replace(/ +$/, '');
      if (line) lines.unshift(line);
    }
    lastLines.firstElementChild.textContent = lines.join('\n');
  }
  term.onWriteParsed(() => {
    if (!heardTimer) heardTimer = setTimeout(flushHeard, 50);
  });

  // The program's answer to a command at the pause is scrolled away by its
  // next screen at once; the page keeps it in view until the next run.
  function pauseRefused() {
    if (!notice.hidden) return;
    notice.textContent = `Alla pausa «Premere INVIO»: ${PAUSE_REFUSED}. La pagina non ha un interprete dei ` +
      'comandi; il programma è andato avanti come dopo Invio.';
    notice.hidden = false;
  }

  /* }=== */

  /* {=== the host of the program (src/os/web/host_page.js) */

  function show(text) {
    term.write(text);
    transcript += text;
    heard(text);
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
        const text = r.decoder.decode(bytes, {stream: true});
        transcript += text;
        heard(text);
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
    runsStarted += 1;
    const r = newRun(inputBytes);
    run = r;
    term.reset();
    transcript = '';
    heardLine = '';
    heardPending = [];
    spokenLog.textContent = '';
    lastLines.firstElementChild.textContent = '';
    notice.hidden = true;
    restartButton.hidden = true;
    interruptButton.disabled = false;
    statusLine.textContent = r.fromFile ? 'In esecuzione con i dati del file.' : 'In esecuzione.';
    showReportLinks(r);
    if (!terminalBox.contains(document.activeElement) && document.activeElement !== lineField) {
      if (matchMedia('(pointer: coarse)').matches) lineField.focus();
      else term.focus();
    }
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
  // Each file put back is a new node: a report the run replaces (a new file
  // renamed over it) has another, which tells which run wrote which report.
  function putReports(fs) {
    for (const [name, report] of kept) {
      fs.writeFile(name, report.bytes);
      fs.chmod(name, report.mode);
      report.ino = fs.stat(name).ino;
    }
  }

  function takeReports(r, fs) {
    for (const name of REPORTS) {
      try {
        const stat = fs.stat(name);
        const before = kept.get(name);
        if (before && before.ino === stat.ino) continue;  // left as it was
        kept.set(name, {bytes: fs.readFile(name), mode: stat.mode & 0o7777, run: r.number, downloaded: false});
      } catch (e) {
        kept.delete(name);  // none there: a run that never wrote it, and none before
      }
    }
  }

  // While a run goes on its reports are not there yet, so the list is
  // empty; at its end each report says which run wrote it.
  let linkUrls = [];
  function showReportLinks(r) {
    for (const url of linkUrls) URL.revokeObjectURL(url);
    linkUrls = [];
    reportList.textContent = '';
    closeViewer(false);
    if (!r.ended) {
      reportsRun.textContent = `Esecuzione n. ${r.number} in corso: i suoi rapporti compaiono alla fine.`;
      return;
    }
    for (const name of REPORTS) {
      const report = kept.get(name);
      if (!report) continue;
      const url = URL.createObjectURL(new Blob([report.bytes], {type: 'application/octet-stream'}));
      linkUrls.push(url);
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.href = url;
      link.download = name;
      link.textContent = `${name} (${report.bytes.length} byte)`;
      link.addEventListener('click', () => {
        report.downloaded = true;
      });
      const read = document.createElement('button');
      read.type = 'button';
      read.textContent = `Leggere ${name}`;
      read.addEventListener('click', () => openViewer(name, report, read));
      const origin = document.createElement('span');
      if (report.run === r.number) {
        origin.textContent = ' scritto da questa esecuzione';
      } else {
        origin.className = 'old';
        origin.textContent = ` non sostituito: è dell'esecuzione n. ${report.run}`;
      }
      item.append(link, read, origin);
      item.dataset.run = String(report.run);
      reportList.appendChild(item);
    }
    reportsRun.textContent = linkUrls.length === 0
      ? `Nessun rapporto dopo l'esecuzione n. ${r.number}.`
      : `Dopo l'esecuzione n. ${r.number}:`;
  }

  // A report in the page, each byte its code page 437 glyph; the download
  // beside it stays the bytes themselves.
  let viewerOpener = null;
  function openViewer(name, report, opener) {
    viewerTitle.textContent = `${name}, dell'esecuzione n. ${report.run}`;
    viewerText.textContent = korapCp437.decode(report.bytes).replace(/\r\n/g, '\n');
    viewer.hidden = false;
    viewerOpener = opener;
    viewerText.focus();
  }

  function closeViewer(giveFocusBack) {
    viewer.hidden = true;
    if (giveFocusBack && viewerOpener && viewerOpener.isConnected) viewerOpener.focus();
    viewerOpener = null;
  }
  $('viewer-close').addEventListener('click', () => closeViewer(true));
  viewer.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') closeViewer(true);
  });

  // Leaving or reloading the page throws its reports away: ask first while
  // one of them was never downloaded.
  window.addEventListener('beforeunload', (e) => {
    for (const report of kept.values()) {
      if (!report.downloaded) {
        e.preventDefault();
        e.returnValue = '';
        return;
      }
    }
  });

  // status: the exit status; null when the user interrupted the run, -1 when
  // the program itself broke down.
  function finish(r, status) {
    if (r.ended) return;
    r.ended = true;
    r.status = status;
    if (r.waiting) r.waiting = null;
    const fs = r.module && r.module.FS;
    if (fs) takeReports(r, fs);
    showReportLinks(r);
    interruptButton.disabled = true;
    if (status === null) statusLine.textContent = 'Programma interrotto (Ctrl-C o «Interrompi»).';
    else if (status === -1) statusLine.textContent = 'Il programma si è fermato per un errore interno.';
    else {
      const result = korapResultWords.describe(transcript);
      statusLine.textContent = `Programma terminato, stato di uscita ${status}.${result ? ` ${result}` : ''}`;
    }
    restartButton.hidden = false;
    restartButton.focus();
  }

  restartButton.addEventListener('click', () => start(null));

  /* }=== */

  /* {=== a file as standard input */

  function startFromFile(file) {
    file.arrayBuffer().then((buffer) => start(new Uint8Array(buffer)));
  }

  $('choose-file').addEventListener('click', () => fileInput.click());
  fileInput.addEventListener('change', () => {
    if (fileInput.files.length > 0) {
      fileName.textContent = fileInput.files[0].name;
      startFromFile(fileInput.files[0]);
    }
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
    if (e.dataTransfer.files.length > 0) {
      fileName.textContent = e.dataTransfer.files[0].name;
      startFromFile(e.dataTransfer.files[0]);
    }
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
    // (xterm.js parses its input in slices, between the browser's frames),
    // and the log and the last lines have caught up with it.
    drawn: () => new Promise((resolve) => term.write('', () => {
      flushHeard();
      resolve();
    })),
    runsStarted: () => runsStarted,
    ended: () => run !== null && run.ended,
    status: () => (run ? run.status : undefined),
    waitingForKeyboard: () => run !== null && run.waiting !== null,
    // Resolves once a service worker controls the page: it then opens offline.
    offlineReady: () => navigator.serviceWorker.ready.then(() => navigator.serviceWorker.controller !== null),
  };

  // Offline after the first visit: the worker keeps every file of the page.
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn(`no service worker: ${e}`));
  }

  start(null);
})();
