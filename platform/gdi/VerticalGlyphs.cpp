/*
 * Finds the glyph a face puts in place of a character in vertical text by shaping that single
 * character top to bottom and comparing the result with the face's plain mapping. VerticalGlyphOf
 * looks up a Shaper by family and style name and creates it on first use. The Shaper holds the
 * copied tables, the HarfBuzz objects and the answers so far, and lives until the process ends.
 * One mutex guards both the lookup and the shaping.
 */
#include "platform/gdi/VerticalGlyphs.h"

#include <QFontDatabase>
#include <QHash>

#include <hb-ot.h>
#include <hb.h>

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

// The tables shaping one character needs, copied out of the face once:
// HarfBuzz asks for them lazily, and the face may belong to another thread.
using Tables = std::map<hb_tag_t, QByteArray>;

hb_blob_t* TableOf(hb_face_t*, hb_tag_t tag, void* user)
{
    // The blob only points into the map's byte array and copies nothing, so the tables must
    // outlive the face and stay unchanged while it exists.
    const auto* tables = static_cast<const Tables*>(user);
    const auto it = tables->find(tag);
    if (it == tables->end() || it->second.isEmpty())
        return nullptr;
    return hb_blob_create(it->second.constData(), unsigned(it->second.size()), HB_MEMORY_MODE_READONLY, nullptr,
                          nullptr);
}

struct Shaper {
    Tables tables;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    // Answers by character, with 0 stored as well, so a character without a vertical form is
    // shaped only once.
    std::map<char32_t, quint32> known;

    explicit Shaper(const QRawFont& raw)
    {
        for (const char* name : {"cmap", "head", "maxp", "GSUB", "GDEF"}) {
            const hb_tag_t tag = hb_tag_from_string(name, 4);
            tables[tag] = raw.fontTable(name);
        }
        face = hb_face_create_for_tables(TableOf, &tables, nullptr);
        hb_face_set_upem(face, unsigned(raw.unitsPerEm()));
        font = hb_font_create(face);
    }
    ~Shaper()
    {
        // The tables are destroyed after this body has run, so the memory the blobs point to is
        // still there while font and face are released.
        hb_font_destroy(font);
        hb_face_destroy(face);
    }
    Shaper(const Shaper&) = delete;
    Shaper& operator=(const Shaper&) = delete;

    quint32 Vertical(char32_t c)
    {
        if (auto it = known.find(c); it != known.end())
            return it->second;
        hb_codepoint_t nominal = 0;
        quint32 found = 0;
        if (hb_font_get_nominal_glyph(font, c, &nominal)) {
            hb_buffer_t* buffer = hb_buffer_create();
            hb_buffer_add_codepoints(buffer, reinterpret_cast<const hb_codepoint_t*>(&c), 1, 0, 1);
            hb_buffer_guess_segment_properties(buffer);
            // Top to bottom: the shaper applies the face's vertical alternates.
            hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
            hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
            hb_shape(font, buffer, nullptr, 0);
            unsigned n = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
            // After shaping, codepoint holds a glyph number, not a character. A result of several
            // glyphs, the missing glyph 0 or the plain glyph itself counts as no vertical form.
            if (n == 1 && info[0].codepoint != 0 && info[0].codepoint != nominal)
                found = info[0].codepoint;
            hb_buffer_destroy(buffer);
        }
        known.emplace(c, found);
        return found;
    }
};

} // namespace

QRawFont JapaneseRawFont(const QFont& font)
{
    return JapaneseRawFont(font, QRawFont::fromFont(font));
}

QRawFont JapaneseRawFont(const QFont& font, const QRawFont& own)
{
    if (own.isValid() && own.supportedWritingSystems().contains(QFontDatabase::Japanese))
        return own;
    return QRawFont::fromFont(font, QFontDatabase::Japanese);
}

quint32 VerticalGlyphOf(const QRawFont& face, char32_t c)
{
    if (!face.isValid())
        return 0;
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<Shaper>> shapers;
    // Glyph numbers belong to the face's file, whatever its size.
    const QString key = face.familyName() + QLatin1Char('|') + face.styleName();
    // Held through Vertical too, since that call adds to the shaper's answers.
    std::lock_guard lock(mutex);
    auto it = shapers.find(key);
    if (it == shapers.end())
        it = shapers.insert(key, std::make_shared<Shaper>(face));
    return (*it)->Vertical(c);
}
