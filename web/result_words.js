// SPDX-License-Identifier: MIT
// What a finished run comes to, in a sentence for the status line, taken from
// what the program showed (its result box, its warning, a failure report or a
// rejected order), never from its internals: a screen reader then hears the
// determinant once more, in words, where a sighted user reads the box.
//   "DETERMINANTE=      -2.000000000000000" -> "il determinante è meno 2,000000000000000"
//   "9.000000000000000E+012"                -> "9,000000000000000 per dieci alla 12"
'use strict';

window.korapResultWords = (function () {
  const NUMBER = '([-+]?\\d*\\.\\d+(?:E[-+]\\d+)?)';

  // One of the program's numbers, spoken: the sign as a word, the decimal
  // comma, a power of ten spelt out.
  function spoken(text) {
    const m = /^([-+]?)(\d*)\.(\d+)(?:E([-+])(\d+))?$/.exec(text);
    if (!m) return text;
    let words = `${m[1] === '-' ? 'meno ' : ''}${m[2] || '0'},${m[3]}`;
    if (m[4] !== undefined && Number(m[5]) !== 0) words += ` per dieci alla ${m[4] === '-' ? 'meno ' : ''}${Number(m[5])}`;
    return words;
  }

  function lastMatch(text, pattern) {
    let found = null;
    for (const m of text.matchAll(pattern)) found = m;
    return found;
  }

  // shown: the run's screen text (line ends as CR LF or LF).
  function describe(shown) {
    const parts = [];
    const det = lastMatch(shown, new RegExp(`DETERMINANTE=\\s*${NUMBER}`, 'g'));
    if (det) {
      parts.push(`Il determinante è ${spoken(det[1])}`);
      const tol = lastMatch(shown, new RegExp(`Tolleranza di calcolo\\s*=\\s*${NUMBER}`, 'g'));
      if (tol) parts.push(`tolleranza di calcolo ${spoken(tol[1])}`);
      parts.push(/VALORE NON STABILE !/.test(shown.slice(det.index))
        ? 'attenzione: valore non stabile, da non usare come determinante'
        : 'nessun avviso');
    }
    const rejected = /ATTENZIONE!!!\r?\n(.*)\r?\n/.exec(shown);
    if (rejected && !det) parts.push(`Ordine rifiutato: ${rejected[1].trim().replace(/\.$/, '')}`);
    const failure = lastMatch(shown, /run-time error ([FM]\d{4}): ([^\r\n]*)\r?\n- ([^\r\n]*)/g);
    if (failure) parts.push(`Errore ${failure[1]} (${failure[2]}): ${failure[3]}`);
    return parts.length > 0 ? `${parts.join('; ')}.` : '';
  }

  return {describe, spoken};
})();
