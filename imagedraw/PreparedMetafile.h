#pragma once

// A metafile made ready for the screen: checked once against the target it
// is first drawn on, and keeping its last rendering, so that repainting a
// cached picture at the same size costs one picture drawn.

#include "imagedraw/DrawTarget.h"
#include "imagedraw/MetafileTable.h"

#include <QImage>

#include <memory>
#include <string>

namespace ostrel {

class PreparedMetafile {
public:
    // Null when the target cannot take drawing or the bytes do not hold
    // together; the caller may try again on a later draw.
    static std::unique_ptr<PreparedMetafile> Prepare(MetafilePtr metafile, const DrawTarget& target);

    const Metafile& Source() const { return *m_metafile; }
    void Draw(DrawTarget& target, const RECT& dest);

private:
    explicit PreparedMetafile(MetafilePtr metafile) : m_metafile(std::move(metafile)) {}

    MetafilePtr m_metafile;
    QImage m_kept; // the last rendering, transparent where nothing is painted
    QSize m_keptExtent; // and the signed extent it was made for
};

// The text of the first GDI comment when it holds 1 to 259 bytes, up to its
// first zero byte; empty otherwise. Later comments are never looked at.
std::string FirstCommentText(const Metafile& metafile);

} // namespace ostrel
