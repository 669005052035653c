// SPDX-License-Identifier: MIT
// What a whole run must produce, built from the program's rules rather than from
// its code: the lines a redirected run shows on standard output and the records
// of the two reports. A redirected run echoes nothing and sends no line end for
// a read, so its standard output is the shown lines, each record's carriage
// control dropped, joined by CR LF, with one CR LF at the end of the program;
// the pause adds its message line and the empty line its answer leaves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korap::test {

using Lines = std::vector<std::string>;

inline const std::string CRLF = "\r\n";
inline const std::string HLINE = "\xC4";  // ─ in code page 437

inline std::string repeat(const std::string& s, int n) {
  std::string r;
  for (int k = 0; k < n; ++k) r += s;
  return r;
}

inline void add(Lines& to, const Lines& more) { to.insert(to.end(), more.begin(), more.end()); }

// Standard output of a redirected run that showed these lines.
inline std::string screenBytes(const Lines& lines) {
  std::string r;
  for (size_t k = 0; k < lines.size(); ++k) r += (k ? CRLF : "") + lines[k];
  return r + CRLF;
}

// A report file holding these records.
inline std::string fileBytes(const Lines& records) {
  std::string r;
  for (const auto& rec : records) r += rec + CRLF;
  return r;
}

// A text right-aligned in w columns.
inline std::string right(const std::string& text, size_t w) {
  return text.size() >= w ? text : std::string(w - text.size(), ' ') + text;
}

// A list-directed integer: 11 columns.
inline std::string list11(std::int32_t v) { return right(std::to_string(v), 11); }

// A small whole number k (|k| <= 9) in E8.1 and in D26.18.
inline std::string e81(int k) {
  if (k == 0) return "  .0E+00";
  return right(std::string(k < 0 ? "-" : "") + "." + std::to_string(k < 0 ? -k : k) + "E+01", 8);
}
inline std::string d2618(int k) {
  if (k == 0) return "   .000000000000000000D+00";
  return right(std::string(k < 0 ? "-" : "") + "." + std::to_string(k < 0 ? -k : k) +
                   "00000000000000000D+01", 26);
}

// ---- the screen ----------------------------------------------------------------

inline Lines titleLines() {
  const std::string spacer(14, ' ');
  const std::string pad(20, ' ');
  return {spacer,
          spacer,
          spacer,
          "                KK     KK    OO O OO    RR R RR       AA A AA    PP P PP",
          "               KK   KK      OO   OO    RR    RR      AA   AA    PP   PP",
          "              KK KK        OO   OO    RR  RR        AA A AA    PP P PP",
          "             KK   KK      OO   OO    RR    RR      AA   AA    PP",
          "            KK     KK    OO O OO    RR      RR    AA   AA    PP",
          spacer,
          spacer,
          spacer,
          pad + "\xDA" + repeat(HLINE, 35) + "\xBF",
          pad + "\xB3" + std::string(35, ' ') + "\xB3",
          pad + "\xB3" + std::string(13, ' ') + "K O R A P" + std::string(13, ' ') + "\xB3",
          pad + "\xB3" + std::string(35, ' ') + "\xB3",
          pad + "\xB3    Determinante di una matrice    \xB3",
          pad + "\xB3" + std::string(35, ' ') + "\xB3",
          pad + "\xB3    quadrata fino all'ordine 99    \xB3",
          pad + "\xB3" + std::string(35, ' ') + "\xB3",
          pad + "\xC0" + repeat(HLINE, 35) + "\xD9",
          spacer,
          spacer,
          spacer};
}

inline Lines orderLines() {
  return {"Digitare il numero di colonne (e/o righe) della matrice", "seguita da 'invio'",
          "(numero colonne e righe minore di         99)", "----->"};
}

inline Lines tooLargeLines() {
  return {"       ", "ATTENZIONE!!!", "Dimensione non supportata.",
          "Diminuire il numero di righe (e/o colonne) \xF3         99", "         "};
}

inline Lines invalidLines() { return {"       ", "ATTENZIONE!!!", "Dimensione non valida.", "       "}; }

// The column headers and the N element prompts of every column.
inline Lines entryLines(int N) {
  Lines r;
  for (int J = 1; J <= N; ++J) {
    add(r, {"     ", "Digitare gli elementi della" + list11(J) + "\xA6  colonna", "a11,a21,......",
            "premere 'invio' dopo ogni valore"});
    for (int I = 1; I <= N; ++I) r.push_back("---->");
  }
  return r;
}

inline Lines clearLines() { return Lines(26, ""); }

// The entered matrix: rows of E8.1 fields parted by one blank.
inline Lines echoInputLines(int N, const Lines& rows) {
  Lines r = clearLines();
  add(r, {"         MATRICE DA ELABORARE  " + list11(N) + "         x" + list11(N), "      "});
  for (const auto& row : rows) add(r, {row, "    "});
  add(r, {"       ", "       ", "       ", "Premere INVIO", ""});
  return r;
}

inline Lines echoTriangleLines(int N, const Lines& rows) {
  Lines r = clearLines();
  r.push_back("          MATRICE TRIANGOLARIZZATA" + list11(N) + "         x" + list11(N));
  for (const auto& row : rows) add(r, {"   ", row});
  return r;
}

// det and tol: the 24-column list-directed fields.
inline Lines resultBoxLines(const std::string& det, const std::string& tol, bool warning) {
  const std::string pad(16, ' ');
  Lines r = {pad + "\xDA" + repeat(HLINE, 39) + "\xBF", pad + "\xB3 DETERMINANTE=" + det + " \xB3",
             pad + "\xC0" + repeat(HLINE, 39) + "\xD9", "             Tolleranza di calcolo  =" + tol};
  if (warning) add(r, {"  ", "                        VALORE NON STABILE !"});
  return r;
}

// ---- the reports -----------------------------------------------------------------

inline std::string separatorRecord(int N) { return repeat(repeat(HLINE, 28) + "\xC5", N); }

// A row record from its D26.18 fields.
inline std::string rowRecord(const Lines& fields) {
  std::string r;
  for (const auto& f : fields) r += " " + f + " \xB3";
  return r;
}

inline Lines reportHead(const std::string& title, int N) {
  Lines r = {" vux", "", "", " FILE PRODOTTO DAL PROGRAMMA KORAP", "", "", "", "", ""};
  r.push_back(title + right(std::to_string(N), 9) + "       X" + right(std::to_string(N), 9));
  add(r, {"", "", "", "", separatorRecord(N)});
  return r;
}

// "matrice.dae" from the rows' D26.18 fields.
inline std::string inputReport(int N, const std::vector<Lines>& rows) {
  Lines r = reportHead(" MATRICE DA ELABORARE  ", N);
  for (const auto& row : rows) add(r, {rowRecord(row), separatorRecord(N)});
  return fileBytes(r);
}

// "matrice.tri" from the triangle's rows and the D26.18 fields of DET and TOL.
// The last records of matrice.tri: the determinant's box, the tolerance, the warning.
inline Lines triangularClosing(const std::string& det, const std::string& tol, bool warning) {
  Lines r = {"    \xDA" + repeat(HLINE, 41) + "\xBF", "    \xB3 DETERMINANTE=" + det + " \xB3",
             "    \xC0" + repeat(HLINE, 41) + "\xD9", " Tolleranza di calcolo  =" + tol};
  if (warning) add(r, {"", "", "              VALORE NON STABILE !"});
  return r;
}

inline std::string triangularReport(int N, const std::vector<Lines>& rows, const std::string& det,
                                    const std::string& tol, bool warning) {
  Lines r = reportHead(" MATRICE TRIANGOLARIZZATA  ", N);
  for (const auto& row : rows) add(r, {rowRecord(row), separatorRecord(N)});
  add(r, {"", "", "", ""});
  add(r, triangularClosing(det, tol, warning));
  return fileBytes(r);
}

}  // namespace korap::test
