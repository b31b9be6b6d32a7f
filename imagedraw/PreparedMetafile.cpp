/*
 * Draws a metafile through one remembered rendering, and separately reads the text of its first
 * comment record. Prepare checks the bytes and the target before an object exists; Draw then
 * renders again only when the extent changes.
 */
#include "imagedraw/PreparedMetafile.h"

#include <cstring>

namespace ostrel {

namespace {

// Larger pictures are played each time rather than kept.
constexpr qint64 kMaxKeptPixels = 4 * 1024 * 1024;

uint32_t Get32(const uint8_t* p)
{
    // Copying the bytes allows reads at addresses not aligned for a uint32_t.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

std::unique_ptr<PreparedMetafile> PreparedMetafile::Prepare(MetafilePtr metafile, const DrawTarget& target)
{
    EmfHeader header;
    if (!metafile || !target.Usable() ||
        !Emf::Parse(metafile->bytes.data(), metafile->bytes.size(), header))
        return nullptr;
    return std::unique_ptr<PreparedMetafile>(new (std::nothrow) PreparedMetafile(std::move(metafile)));
}

void PreparedMetafile::Draw(DrawTarget& target, const RECT& dest)
{
    QRect area = PixelRect(dest);
    if (area.isEmpty())
        return;
    // Widening to 64 bits before multiplying avoids overflow. A 2048 by 2048 area is exactly at
    // the limit and is still kept.
    if (qint64(area.width()) * area.height() > kMaxKeptPixels) {
        target.Play(*m_metafile, dest, true);
        return;
    }
    QSize extent(dest.right - dest.left, dest.bottom - dest.top);
    // The extent is signed, so a mirrored rectangle is rendered anew although it covers as many
    // pixels. A mere change of position reuses the picture.
    if (m_kept.isNull() || m_keptExtent != extent) {
        m_kept = Render(*m_metafile, dest, area, QImage::Format_ARGB32_Premultiplied, 0, true);
        m_keptExtent = extent;
    }
    target.DrawPicture(area.topLeft(), m_kept);
}

std::string FirstCommentText(const Metafile& metafile)
{
    const std::vector<uint8_t>& b = metafile.bytes;
    size_t at = 0;
    while (at + 8 <= b.size()) {
        uint32_t type = Get32(&b[at]), length = Get32(&b[at + 4]);
        // A length below 8 could not cover the record's own head, and 0 would keep the loop in
        // place for good.
        if (length < 8 || length > b.size() - at || type == Emf::END_OF_FILE)
            break;
        if (type == Emf::GDICOMMENT) {
            if (length < 12)
                return {};
            uint32_t dataSize = Get32(&b[at + 8]);
            // The length was found to be at least 12, so the subtraction cannot wrap. At most 259
            // bytes go into 261 zeroed ones, which leaves a terminator.
            if (dataSize < 1 || dataSize > 259 || dataSize > length - 12)
                return {};
            char text[261] = {};
            std::memcpy(text, &b[at + 12], dataSize);
            return std::string(text);
        }
        at += length;
    }
    return {};
}

} // namespace ostrel
