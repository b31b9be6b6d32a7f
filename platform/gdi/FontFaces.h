#pragma once

// The faces a font draws with at its pixel size, without setting each size
// up through Qt's font database.

#include <QFont>
#include <QRawFont>

struct FontFaces {
    QRawFont own;      // the font's first face: its metrics are the font's
    QRawFont japanese; // the face that draws its Japanese (own where it does)
};

// The faces of font at its pixel size. Qt sets a face up for every pixel
// size anew, matching it with fontconfig under a lock that all drawing
// threads share; these are set up once per thread for the font's other
// fields and derived at each size, sharing the FreeType face, drawing the
// same pixels and measuring the same.
FontFaces FacesOf(const QFont& font);

// Lets go of the faces this thread drew text with at each size, and of
// their glyphs. A page drawn at print resolution leaves megabytes of glyphs
// in each thread that drew it, which no screen paint uses again; the faces
// set up for each font are kept.
void ForgetSizedFaces();

// Lets go of the glyphs the threads' faces share; a face keeps those it drew.
void ForgetSharedGlyphs();
