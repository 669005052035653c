// SPDX-License-Identifier: MIT
// Code page 437 for the eye: the reports are kept and downloaded as the bytes
// the program wrote, and this turns a copy of them into text the page can
// show, each byte its glyph. Bytes below 0x80 are ASCII; the line ends stay
// as they are (CR LF), for the caller to show as it likes.
'use strict';

window.korapCp437 = (function () {
  const HIGH =
    'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»' +
    '░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀' +
    'αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

  function decode(bytes) {
    let text = '';
    for (const b of bytes) text += b < 0x80 ? String.fromCharCode(b) : HIGH[b - 0x80];
    return text;
  }

  return {decode};
})();
