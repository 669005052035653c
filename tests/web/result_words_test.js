// SPDX-License-Identifier: MIT
// The result in words (web/result_words.js) from the native program's own
// screens: a result, one with the warning, a rejected order, a bad value and
// an overflow, each as the program shows it (SCREENS_DIR/NAME.screen, UTF-8),
// must give its sentence.
//
//   node result_words_test.js SCREENS_DIR
'use strict';
const fs = require('fs');
const path = require('path');

global.window = {};
require('../../web/result_words.js');
const {describe} = window.korapResultWords;

const CASES = [
  ['worked', 'Il determinante è meno 2,000000000000000; tolleranza di calcolo 4,336808689942018 per dieci alla ' +
             'meno 19; nessun avviso.'],
  ['unstable', 'Il determinante è 0,000000000000000; tolleranza di calcolo 8,673617379884035 per dieci alla ' +
               'meno 15; attenzione: valore non stabile, da non usare come determinante.'],
  ['large', 'Il determinante è 9,000000000000000 per dieci alla 12; tolleranza di calcolo ' +
            '8,673617379884035 per dieci alla meno 15; nessun avviso.'],
  ['rejected', 'Ordine rifiutato: Dimensione non valida.'],
  ['bad-value', 'Errore F6101 (READ(CON)): carattere non valido in un numero intero (riga 1).'],  // from a pipe: its line
  ['overflow', 'Errore M6104 (MATH): floating-point error: overflow.'],
];

let failures = 0;
for (const [name, want] of CASES) {
  const got = describe(fs.readFileSync(path.join(process.argv[2], `${name}.screen`), 'utf8'));
  if (got !== want) {
    console.error(`result_words_test: ${name}: "${got}", not "${want}"`);
    failures += 1;
  }
}
if (failures === 0) console.log(`== the result in words: ${CASES.length} native screens, each its sentence`);
process.exit(failures === 0 ? 0 : 1);
