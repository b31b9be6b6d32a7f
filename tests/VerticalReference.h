#pragma once

// How a font itself sets a text in a vertical line, as the tests' yardstick:
// the text shaped top to bottom by HarfBuzz straight from the font file (so
// with the font's own vertical glyphs and places), drawn with QPainter.

#include "RunTool.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QString>

#include <hb.h>

namespace verticalreference {

// The file of an installed family, as fontconfig finds it.
inline QString FontFile(const QString& family)
{
    bool ok = false;
    const QString file = RunTool(QStringLiteral("fc-match"), {QStringLiteral("-f"), QStringLiteral("%{file}"), family}, &ok);
    return ok ? file.trimmed() : QString();
}

// Draws text as one vertical line whose column is centred on x and starts at
// top, characters em pixels high; false when the font cannot be read.
inline bool Draw(QPainter& painter, const QString& fontFile, const QString& text, double x, double top, double em)
{
    QRawFont raw(fontFile, em, QFont::PreferNoHinting);
    if (!raw.isValid())
        return false;
    const QByteArray path = fontFile.toLocal8Bit();
    hb_blob_t* blob = hb_blob_create_from_file(path.constData());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    const int scale = int(em * 64);
    hb_font_set_scale(font, scale, scale);
    hb_buffer_t* buffer = hb_buffer_create();
    const QByteArray utf8 = text.toUtf8();
    hb_buffer_add_utf8(buffer, utf8.constData(), utf8.size(), 0, utf8.size());
    hb_buffer_guess_segment_properties(buffer);
    hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
    hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
    hb_shape(font, buffer, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
    QList<quint32> glyphs;
    QList<QPointF> places;
    double penY = top;
    for (unsigned i = 0; i < n; ++i) {
        glyphs.push_back(info[i].codepoint);
        // HarfBuzz counts y upwards, from the pen to the glyph's own origin.
        places.push_back(QPointF(x + pos[i].x_offset / 64.0, penY - pos[i].y_offset / 64.0));
        penY -= pos[i].y_advance / 64.0;
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(places);
    painter.drawGlyphRun(QPointF(0, 0), run);
    return true;
}

} // namespace verticalreference
