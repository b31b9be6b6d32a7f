/*
 * Gets a thumbnail and a short text for a document file, from the cheapest source that works.
 * ReadStored looks for the header in the raw bytes and takes the picture behind it; if that fails,
 * ReadContents reads the same data through the compound file. A document too old to hold a picture
 * is only reported through needsDrawing, and the caller then opens it and draws its first page.
 * The check functions follow the same path without building a picture. Damaged input raises
 * CException, which is caught here and becomes a null or FALSE result. DrawPageThumbnail is the
 * shared drawing step, also used for live pages.
 */
#include "library/qelDocumentPreview.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoFileHeader.h"
#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoRecordWords.h"
#include "platform/image/CDibImage.h"
#include "platform/io/CArchive.h"
#include "platform/io/CFile.h"
#include "platform/io/CompoundFile.h"
#include "platform/io/FreshPages.h"
#include "propbars/qelSelectToolBar.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr char kSignature[] = "vrel";
constexpr int kSignatureSize = 4;
constexpr UINT kBlockSize = 1024;
const char kContents[] = "Contents";

// The extension must be four characters in lower case, dot included; only A to Z in the path are
// folded.
BOOL EndsWith(const char* path, const char* extension)
{
    const size_t n = path ? std::strlen(path) : 0;
    if (n < 4)
        return FALSE;
    for (int i = 0; i < 4; ++i) {
        char c = path[n - 4 + i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != extension[i])
            return FALSE;
    }
    return TRUE;
}

// Offset of the first "vrel" in the file, -1 when there is none. Blocks
// overlap by three bytes so that a signature split between two reads is
// still seen.
LONGLONG FindSignature(CFile& file)
{
    // Room for a full read behind the bytes carried over, of which there are at most three.
    std::vector<char> block(kBlockSize + kSignatureSize);
    size_t kept = 0;
    LONGLONG blockStart = 0; // file offset of block[0]
    for (;;) {
        const UINT got = file.Read(block.data() + kept, kBlockSize);
        if (got == 0)
            return -1;
        const size_t filled = kept + got;
        for (size_t i = 0; i + kSignatureSize <= filled; ++i)
            if (std::memcmp(block.data() + i, kSignature, kSignatureSize) == 0)
                return blockStart + LONGLONG(i);
        // Example: a signature at offset 1022 has two bytes in the first block. Offsets 1021 to
        // 1023 are kept, blockStart becomes 1021, and the next round finds it at i = 1, which
        // gives 1022. After a very short read everything is kept.
        kept = std::min<size_t>(filled, kSignatureSize - 1);
        // memmove, because source and target overlap when the block holds few bytes.
        std::memmove(block.data(), block.data() + filled - kept, kept);
        blockStart += LONGLONG(filled - kept);
    }
}

// After a header of a current document: whether its stored picture is
// one, read into *out unless out is NULL, when only its size and header are
// looked at (they alone decide). A size past the end throws. The bytes go
// once from the file into the picture (ReadPackedPicture then CDib::Read
// copied them three times over); what is kept is the same.
BOOL TakeStoredPicture(CFile* file, std::unique_ptr<CDibImage>* out)
{
    const int32_t size = ReadInt32(file);
    // Checked before any memory is reserved, so a damaged length cannot ask for up to 2 GB.
    if (size < 0 || ULONGLONG(size) > BytesLeft(file))
        ThrowDamaged(file);
    if (!out) {
        // A size that cannot be a picture is not damage: the answer is FALSE, and ReadStored goes
        // on to the compound file.
        if (size < int32_t(sizeof(BITMAPINFOHEADER)) || size_t(size) > CDib::kMaxPackedSize)
            return FALSE;
        BITMAPINFOHEADER head;
        if (file->Read(&head, UINT(sizeof head)) != UINT(sizeof head))
            ThrowDamaged(file);
        // A picture it accepts has a width and a height of at least one.
        return CDib::PackedBytesNeeded(&head, size_t(size)) != 0;
    }
    std::vector<BYTE> bytes;
    // The picture keeps this memory: its pages are mapped in one go.
    bytes.reserve(static_cast<size_t>(size));
    // The order matters: resize writes zeros to the memory, so the pages must be prepared before
    // it, and the earlier reserve keeps resize from moving to another block.
    PrepareFreshPages(bytes.data(), static_cast<size_t>(size));
    bytes.resize(static_cast<size_t>(size));
    if (size && file->Read(bytes.data(), UINT(size)) != UINT(size))
        ThrowDamaged(file);
    if (size < int32_t(sizeof(BITMAPINFOHEADER)) || size_t(size) > CDib::kMaxPackedSize)
        return FALSE;
    auto picture = std::make_unique<CDibImage>();
    // The buffer is handed over here; bytes must not be used afterwards.
    if (!picture->GetDib()->CreateFromPacked(std::move(bytes)) || !picture->HasBits())
        return FALSE;
    const CSize d = picture->GetDimensions();
    if (d.cx <= 0 || d.cy <= 0)
        return FALSE;
    *out = std::move(picture);
    return TRUE;
}

// From this version on a picture follows the header; for an older one TakeStoredPicture would read
// other data as a length.
BOOL IsCurrentDocument(const kvoFileHeader& header)
{
    return header.IsValidSignature() && header.GetVersion() >= KVO_VERSION_THUMBNAIL;
}

// Read-only, whatever the file is: a flat file is shown as a storage whose
// "Contents" is the whole file, and nothing is converted or committed.
std::unique_ptr<CRootStorage> OpenStorageForRead(const char* path)
{
    std::unique_ptr<CRootStorage> root;
    HRESULT hr;
    // S_FALSE means the file exists but is no compound file; other failures go to StgOpenStorage,
    // whose error then gives null.
    if (StgIsStorageFile(path) == S_FALSE)
        hr = StgCreateDocfile(path, STGM_CONVERT | STGM_TRANSACTED | STGM_SHARE_DENY_NONE | STGM_READ, root);
    else
        hr = StgOpenStorage(path, STGM_TRANSACTED | STGM_SHARE_DENY_NONE | STGM_READ, root);
    if (FAILED(hr))
        return nullptr;
    return root;
}

// The template description of an old document as the text.
void TakeDescription(const kvoDocument& doc, CString* info)
{
    const kvoFileHeader* header = doc.GetFileHeader();
    const char* description = header ? header->GetValue("ひながた説明"_sj) : nullptr;
    // Replaces the text, where BuildInfoText appends. Without a description the caller's text
    // stays as it was.
    if (info && description && *description)
        *info = description;
}

// The page belongs to the document and is valid only while doc exists.
kvoPaper* FirstPage(kvoDocument& doc)
{
    kvoCanvas* canvas = doc.GetCanvas();
    return canvas ? canvas->GetPage(0) : nullptr;
}

// The first live page of an old document drawn, and its template
// description as the text. The document is the drawing library's own: it
// is known to no window, read aside of the one being edited, and gone when
// this returns.
std::unique_ptr<CDibImage> DrawOldDocument(const char* path, CString* info)
{
    kvoDocument doc;
    if (!doc.OpenAside(path))
        return nullptr;
    kvoPaper* page = FirstPage(doc);
    if (!page)
        return nullptr;
    std::unique_ptr<CDibImage> picture(qelDocumentPreview::DrawPageThumbnail(
        page, qelDocumentPreview::kThumbnailSize, qelDocumentPreview::kThumbnailSize, RGB(255, 255, 255), FALSE));
    // The text is set only once a picture exists, so a failed call leaves it untouched.
    if (!picture)
        return nullptr;
    TakeDescription(doc, info);
    return picture;
}

} // namespace

BOOL qelDocumentPreview::IsDocumentName(const char* path)
{
    return EndsWith(path, ".kzb") || EndsWith(path, ".wqz");
}

BOOL qelDocumentPreview::IsOwnDocumentName(const char* path)
{
    return EndsWith(path, ".kzb");
}

std::unique_ptr<CDibImage> qelDocumentPreview::ReadFileThumbnail(const char* path, CString* info)
{
    BOOL needsDrawing = FALSE;
    std::unique_ptr<CDibImage> picture = ReadStoredThumbnail(path, info, &needsDrawing);
    // needsDrawing is set only when no picture was read, so nothing is lost by drawing instead.
    if (needsDrawing)
        return DrawOldThumbnail(path, info);
    return picture;
}

std::unique_ptr<CDibImage> qelDocumentPreview::DrawOldThumbnail(const char* path, CString* info)
{
    try {
        return DrawOldDocument(path, info);
    } catch (CException&) {
        return nullptr;
    }
}

// The counterpart of DrawOldThumbnail for callers that only ask whether there is something to
// draw: it still opens the whole document but skips the drawing.
BOOL qelDocumentPreview::HasOldPage(const char* path, CString* info)
{
    try {
        kvoDocument doc;
        if (!doc.OpenAside(path) || !FirstPage(doc))
            return FALSE;
        TakeDescription(doc, info);
        return TRUE;
    } catch (CException&) {
        return FALSE;
    }
}

std::unique_ptr<CDibImage> qelDocumentPreview::ReadStoredThumbnail(const char* path, CString* info,
                                                                   BOOL* needsDrawing)
{
    BOOL ignored = FALSE;
    std::unique_ptr<CDibImage> picture;
    ReadStored(path, info, needsDrawing ? needsDrawing : &ignored, &picture);
    return picture;
}

BOOL qelDocumentPreview::CheckStoredThumbnail(const char* path, CString* info, BOOL* needsDrawing)
{
    // Stands in when the caller passes no flag, since ReadStored writes to it without checking.
    BOOL ignored = FALSE;
    return ReadStored(path, info, needsDrawing ? needsDrawing : &ignored, nullptr);
}

// A null out means check only. FALSE together with needsDrawing means an old document that can
// still be drawn, so callers must look at the flag before giving up.
BOOL qelDocumentPreview::ReadStored(const char* path, CString* info, BOOL* needsDrawing,
                                    std::unique_ptr<CDibImage>* out)
{
    *needsDrawing = FALSE;
    if (!IsDocumentName(path))
        return FALSE;
    try {
        CFile file;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary))
            return FALSE;
        if (file.GetLength() < 1)
            return FALSE;
        const LONGLONG found = FindSignature(file);
        if (found < 0)
            return FALSE;
        // The raw bytes are only a shortcut: whatever they fail to give,
        // the compound file may still give.
        if (found >= 1) {
            // A compound file may scatter a stream over sectors that are not adjacent, so the
            // bytes behind the header can be wrong here although the document is sound. An
            // exception therefore ends only this attempt.
            try {
                // The header begins one byte before the signature: found at 513, it is read from
                // 512. A signature at offset 0 leaves no room for that byte and skips the
                // shortcut.
                file.Seek(found - 1, CFile::begin);
                kvoFileHeader header;
                CArchive ar(&file, CArchive::load, 4096);
                header.Serialize(ar);
                // The archive reads ahead in blocks of 4096. Flush moves the file back to the end
                // of the header, where TakeStoredPicture goes on reading from the file directly.
                ar.Flush();
                if (IsCurrentDocument(header)) {
                    if (TakeStoredPicture(&file, out)) {
                        if (info)
                            BuildInfoText(header, info);
                        return TRUE;
                    }
                }
            } catch (CException&) {
            }
        }
    } catch (CException&) {
        return FALSE;
    }
    // The file opened above is closed by now, as it was local to the try block. Old versions also
    // arrive here, and ReadContents decides about needsDrawing.
    return ReadContents(path, info, needsDrawing, out);
}

// Skips the search through the raw bytes and, unlike ReadStored, does not check the file name.
std::unique_ptr<CDibImage> qelDocumentPreview::ReadContentsThumbnail(const char* path, CString* info)
{
    BOOL needsDrawing = FALSE;
    std::unique_ptr<CDibImage> picture;
    ReadContents(path, info, &needsDrawing, &picture);
    if (needsDrawing)
        return DrawOldThumbnail(path, info);
    return picture;
}

BOOL qelDocumentPreview::ReadContents(const char* path, CString* info, BOOL* needsDrawing,
                                      std::unique_ptr<CDibImage>* out)
{
    *needsDrawing = FALSE;
    try {
        std::unique_ptr<CRootStorage> root = OpenStorageForRead(path);
        if (!root)
            return FALSE;
        std::unique_ptr<CFile> stream = root->OpenStream(kContents);
        if (!stream || stream->GetLength() == 0)
            return FALSE;
        kvoFileHeader header;
        {
            // The archive has its own block so that it is gone before the stream is read directly;
            // Flush returns what it read ahead.
            CArchive ar(stream.get(), CArchive::load, 4096);
            header.Serialize(ar);
            ar.Flush();
        }
        if (!header.IsValidSignature())
            return FALSE;
        // No picture to read, but a valid document: the flag tells the caller to draw it.
        if (header.GetVersion() < KVO_VERSION_THUMBNAIL) {
            *needsDrawing = TRUE;
            return FALSE;
        }
        const BOOL picture = TakeStoredPicture(stream.get(), out);
        if (picture && info)
            BuildInfoText(header, info);
        return picture;
    } catch (CException&) {
        return FALSE;
    }
}

CString qelDocumentPreview::PaperText(int width, int height)
{
    const CString userDefined = "ユーザー定義"_sj;
    // PaperName answers with the user-defined text when no standard size matches; only then are
    // the measures written out.
    const CString name = qelSelectToolBar::PaperName(width, height);
    if (name != userDefined)
        return name;
    char text[96];
    // Sizes are in tenths of a millimetre and the division cuts off the rest: 2000 by 1505 gives
    // 200mm×150mm.
    std::snprintf(text, sizeof text, "(%dmm×%dmm)", width / 10, height / 10);
    return "ユーザー定義用紙"_sj + CStringFromUtf8(text);
}

// Appends to the text, so the caller should start with an empty one.
void qelDocumentPreview::BuildInfoText(const kvoFileHeader& header, CString* out)
{
    if (!out)
        return;
    const char* width = header.GetValue("用紙幅"_sj);
    if (width && *width) {
        const char* height = header.GetValue("用紙高さ"_sj);
        // atoi gives 0 for text that is not a number, and a missing height also counts as 0.
        const int w = std::atoi(width);
        const int h = height ? std::atoi(height) : 0;
        *out += "用紙サイズ："_sj + PaperText(w, h);
    }
    static const char* const kLines[][2] = {
        {"物件名", "物件名："},
        {"施主名", "施主名："},
        {"営業担当者名", "営業担当者名："},
        {"プランナー担当者名", "プランナー担当者名："},
        {"備考", "備考："},
    };
    // Each line brings its own line break in front, so fields without a value leave no blank line.
    for (const auto& line : kLines) {
        const char* value = header.GetValue(CStringFromUtf8(line[0]));
        if (value && *value)
            *out += "\r\n" + CStringFromUtf8(line[1]) + value;
    }
}

CDibImage* qelDocumentPreview::DrawPageThumbnail(kvoGraphicObject* object, int cx, int cy, COLORREF background,
                                                 BOOL drawPageFill)
{
    // The cast gives null both for a null object and for one that is no page.
    auto* page = dynamic_cast<kvoPaper*>(object);
    if (!page || cx <= 0 || cy <= 0)
        return nullptr;
    RECT extent;
    page->GetDrawingExtent(&extent);
    // A damaged page's extent can span more than an int holds.
    const LONG ew = std::max<LONG>(1, SaturateToInt(int64_t(extent.right) - extent.left));
    const LONG eh = std::max<LONG>(1, SaturateToInt(int64_t(extent.bottom) - extent.top));
    RECT fitted{0, 0, ew, eh};
    const RECT frame{0, 0, cx, cy};
    kvoLibrary::FitRectKeepAspect(fitted, frame);
    // A tenth is left free as a border. An extent of 2000 by 1000 fits a 300 by 300 frame as 300
    // by 150 and is drawn 270 by 135, at offset 15, 82. At least one pixel remains for very thin
    // pages.
    const int w = std::max(1, int((fitted.right - fitted.left) * 0.9));
    const int h = std::max(1, int((fitted.bottom - fitted.top) * 0.9));

    // The fill is switched on through the page's own flags, so they are saved and put back before
    // the result is checked, and a failed drawing leaves the page unchanged too.
    const DWORD flags = page->GetFlags();
    if (drawPageFill)
        page->SetFlags(flags | KVO_DRAW_FILL);
    std::unique_ptr<CDib> drawn(kvoDocument::MakePrintedThumbnail(page, w, h));
    page->SetFlags(flags);
    if (!drawn)
        return nullptr;

    QImage image(cx, cy, QImage::Format_RGB32);
    image.fill(QColor(GetRValue(background), GetGValue(background), GetBValue(background)));
    {
        // The painter ends with this block, so drawing is finished before the image is converted
        // below.
        QPainter p(&image);
        p.drawImage((cx - w) / 2, (cy - h) / 2, drawn->ToImage());
    }
    auto picture = std::make_unique<CDibImage>();
    if (!picture->GetDib()->CreateFromImage(image, 24))
        return nullptr;
    // The caller takes ownership of the plain pointer and has to delete it.
    return picture.release();
}
