#pragma once

// An enhanced metafile, kept as its bytes and played by our own player.
// Windows metafiles and drawing-exchange files are read into one.
// Its byte form is the metafile itself, which states its own length, so
// ReadforSerialize needs no size in front of it.

#include "platform/image/CBaseImage.h"
#include "platform/image/EmfPlayer.h"

#include <vector>

class CMetafileImage : public CBaseImage {
    DECLARE_IMAGE_CLASS(CMetafileImage, CBaseImage)
public:
    BOOL Read(const char* path) override;
    BOOL Read(CFile* file, int size) override;
    BOOL Write(CFile* file) override;
    long GetSize() override { return long(m_bytes.size()); }
    CSize GetDimensions() override;
    BOOL HasBits() const override { return !m_bytes.empty(); }
    BOOL Draw(CDC* dc, CPoint point, CSize size) override;
    using CBaseImage::Draw;
    BOOL CreateFromClipboard() override;
    // The metafile, and a rendering of it for programs that take bitmaps.
    BOOL SetClipboard() override;
    CBaseImage* Clone() const override;

    BOOL WriteforSerialize(CFile* file);
    BOOL ReadforSerialize(CFile* file);

    // A copy of a metafile's bytes, checked; FALSE leaves the picture as it was.
    BOOL CreateFromBytes(const void* data, size_t size);
    // The bytes of a picture file: an enhanced metafile, or a Windows
    // metafile or drawing-exchange file turned into one.
    BOOL CreateFromFileBytes(const void* data, size_t size);
    const std::vector<BYTE>& GetBytes() const { return m_bytes; }
    const EmfHeader& GetHeader() const { return m_header; }

    // Whether the clipboard holds a metafile.
    static BOOL IsClipboardFormatAvailable();
    static constexpr const char* kClipboardFormat = "image/emf";

private:
    std::vector<BYTE> m_bytes;
    EmfHeader m_header;
};
