#pragma once

// The EPS device's last step: the one page of a PDF that our job DC drew
// becomes an EPS file, through poppler's PostScript output.

class QByteArray;
class QIODevice;
class QString;

// Writes the PDF's only page to out as EPS with the page's own size. False
// when the PDF cannot be read, has not exactly one page, or a write fails.
// A large page without transparency is converted in pieces side by side:
// as many as the cores and its content warrant (pieces 0), or at most so
// many (1: whole).
bool WriteEpsFromPdf(const QByteArray& pdf, QIODevice* out, const QString& title, int pieces = 0);

// Whether the PDF may draw with transparency, soft masks or image masks:
// only then does poppler have to look the page through first to decide
// whether to rasterise it. Qt's PDF writer leaves every dictionary
// uncompressed, so a look at the bytes answers; anything it cannot rule out
// counts as yes.
bool PdfMayNeedRasterising(const QByteArray& pdf);
