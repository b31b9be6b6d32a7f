#include "drawing/model/kvoDocument.h"

#include "drawing/model/kvoClipboard.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoMemFile.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoRecordWords.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextDraw.h"
#include "platform/base/qelOwnedPtrArray.h"
#include "platform/gdi/CDC.h"
#include "platform/image/CDibImage.h"
#include "platform/image/CMetafileImage.h"
#include "platform/image/ImageIO.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <algorithm>
#include <memory>

namespace {

constexpr const char* kCopyFailed = "クリップボードへのコピーに失敗しました。";
constexpr const char* kOpenFailed = "クリップボードのオープンに失敗しました。";
constexpr const char* kPasteFailed =
    "クリップボード内のデータが破損しているか、メモリが不足しているため、データを貼り付けることができません。";
// The smallest record: its kind word.
constexpr ULONGLONG kMinRecordBytes = 4;
// Plain text arrives in a frame of this size before it is fitted.
constexpr RECT kPastedTextFrame{0, 0, 800, 3000};
constexpr int kPastedCharSize = 100;

QClipboard* Clipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

void Tell(const char* utf8)
{
    AfxMessageBox(CStringFromUtf8(utf8), MB_OK | MB_ICONEXCLAMATION);
}

// Records are written and read as in a file of the clipboard's version;
// banners keep the current form, which is the only one that holds them whole.
int RecordVersion(DWORD kind)
{
    return kind == KVO_KIND_BANNER ? KVO_VERSION_CURRENT : KVO_VERSION_CLIPBOARD;
}

// The picture's own image beside the records, as a bitmap or a metafile
// with a rendering, so that other programs can paste it.
void AddPicture(kvoImage* picture, QMimeData* data)
{
    kvoImageDraw* draw = picture->GetImageDraw();
    CBaseImage* image = draw ? draw->GetImage() : nullptr;
    if (!image)
        return;
    if (auto* metafile = dynamic_cast<CMetafileImage*>(image)) {
        const std::vector<BYTE>& bytes = metafile->GetBytes();
        data->setData(KVO_CLIPBOARD_EMF_MIME,
                      QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
        const CSize size = metafile->GetDimensions();
        if (size.cx <= 0 || size.cy <= 0 || !ImageIO::SizeAcceptable(size.cx, size.cy))
            return;
        QImage rendering(size.cx, size.cy, QImage::Format_RGB32);
        rendering.fill(Qt::white);
        {
            CDC dc;
            dc.CreateForImage(&rendering);
            metafile->Draw(&dc, CPoint(0, 0), size);
            dc.Flush();
        }
        data->setImageData(rendering);
    } else if (CDib* dib = image->GetDib(); dib && !dib->IsEmpty()) {
        data->setImageData(dib->ToImage());
    }
}

// The object records of the clipboard; FALSE with damaged data, so that
// nothing of it is pasted.
BOOL ReadRecords(CFile* file, kvoFileHeader* header, qelOwnedPtrArray<kvoGraphicObject>& made)
{
    try {
        const int32_t count = ReadInt32(file);
        if (count < 0 || ULONGLONG(count) > BytesLeft(file) / kMinRecordBytes)
            return FALSE;
        kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
        for (int32_t i = 0; i < count; ++i) {
            const DWORD kind = DWORD(ReadInt32(file));
            // A kind no class answers to has a body of unknown length:
            // reading on would take it for the next record.
            std::unique_ptr<kvoGraphicObject> object(factory->CreateObjectOfKind(kind));
            if (!object)
                return FALSE;
            kvoScopedHeaderVersion version(header, RecordVersion(kind));
            if (!object->Read(file, header))
                return FALSE;
            object->Recalc();
            made.Add(object.release());
        }
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}

// The paper of the page a paste goes to; none without a canvas.
CSize PageSizeOf(kvoCanvas* canvas)
{
    kvoPaper* page = canvas ? canvas->GetCurrentPage() : nullptr;
    return page ? page->GetPaperSize() : CSize(0, 0);
}

// A pasted picture takes the size a picture file of it would (200 dpi when
// it states no resolution), not its pixels at the view's zoom; one larger
// than the page is fitted into the page with its ratio kept.
void SizePastedPicture(kvoImage* picture, const CSize& page)
{
    kvoImageDraw* draw = picture->GetImageDraw();
    kvoViewport* viewport = picture->GetOwnerViewport();
    CSize size = kvoImage::GetPictureSize(draw ? draw->GetImage() : nullptr, viewport);
    if (size.cx <= 0 || size.cy <= 0 || !viewport)
        return;
    if (page.cx > 0 && page.cy > 0 && (size.cx > page.cx || size.cy > page.cy)) {
        RECT r{0, 0, size.cx, size.cy};
        kvoLibrary::FitRectKeepAspect(r, RECT{0, 0, page.cx, page.cy});
        size = CSize(std::max<LONG>(1, r.right - r.left), std::max<LONG>(1, r.bottom - r.top));
    }
    RECT bounds;
    picture->GetBoundRect(&bounds);
    const RECT r{bounds.left, bounds.top, bounds.left + size.cx, bounds.top + size.cy};
    const kvoLineDraw line(*picture->GetLineDraw());
    picture->SetRect(&r, viewport, 0x311);
    picture->GetLineDraw()->CopyFrom(line);
}

} // namespace

BOOL kvoDocument::CanPaste()
{
    QClipboard* clipboard = Clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data)
        return FALSE;
    return data->hasFormat(KVO_CLIPBOARD_MIME) || data->hasImage() || data->hasFormat(KVO_CLIPBOARD_EMF_MIME) ||
           data->hasText();
}

void kvoDocument::CopyToClipboard(qelOwnedPtrArray<kvoGraphicObject>& objects)
{
    QClipboard* clipboard = Clipboard();
    if (objects.GetCount() == 0 || !clipboard)
        return;
    CWaitCursor wait;
    kvoFileHeader spare;
    kvoFileHeader* header = m_pHeader ? m_pHeader : &spare;
    auto data = std::make_unique<QMimeData>();
    try {
        kvoMemFile file(1024);
        WriteInt32(&file, objects.GetCount());
        BOOL pictureGiven = FALSE;
        for (kvoGraphicObject* object : objects) {
            if (!pictureGiven && (object->GetKind() & KVO_KIND_PICTURE_BIT)) {
                AddPicture(static_cast<kvoImage*>(object), data.get());
                pictureGiven = TRUE;
            }
            kvoScopedHeaderVersion version(header, RecordVersion(object->GetKind()));
            // A record cut short would make the rest unreadable.
            if (!object->Write(&file, header))
                throw CArchiveException(CArchiveException::genericException);
        }
        data->setData(KVO_CLIPBOARD_MIME,
                      QByteArray(reinterpret_cast<const char*>(file.GetData()), qsizetype(file.GetFileSize())));
    } catch (CException&) {
        Tell(kCopyFailed);
        return;
    }
    clipboard->setMimeData(data.release());
}

void kvoDocument::PasteFromClipboard(qelOwnedPtrArray<kvoGraphicObject>& out, const POINT* centre)
{
    QClipboard* clipboard = Clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data) {
        Tell(kOpenFailed);
        return;
    }
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    // Asked for by name: another program's offer may not list the type
    // among its formats the way Qt looks for it.
    if (const QByteArray bytes = data->data(KVO_CLIPBOARD_MIME); !bytes.isEmpty()) {
        kvoMemFile file(reinterpret_cast<const BYTE*>(bytes.constData()), UINT(bytes.size()), 1024);
        kvoFileHeader spare;
        kvoFileHeader* header = m_pHeader ? m_pHeader : &spare;
        qelOwnedPtrArray<kvoGraphicObject> made(TRUE);
        if (!ReadRecords(&file, header, made)) {
            Tell(kPasteFailed);
            return;
        }
        for (kvoGraphicObject* object : made)
            out.Add(object);
        made.Clear();
        return;
    }

    std::unique_ptr<CBaseImage> image;
    if (data->hasImage())
        image = std::make_unique<CDibImage>();
    else if (data->hasFormat(KVO_CLIPBOARD_EMF_MIME))
        image = std::make_unique<CMetafileImage>();
    if (image) {
        std::unique_ptr<kvoGraphicObject> made(factory->CreateObjectOfKind(KVO_KIND_RECT | KVO_KIND_PICTURE_BIT));
        auto* picture = dynamic_cast<kvoImage*>(made.get());
        if (!picture || !image->CreateFromClipboard() || !picture->SetImage(GetImagePool(), image.release(), TRUE)) {
            Tell(kPasteFailed);
            return;
        }
        SizePastedPicture(picture, PageSizeOf(GetCanvas()));
        picture->Recalc();
        if (centre)
            picture->MoveTo(centre, 1);
        out.Add(made.release());
        SetModifiedFlag();
        return;
    }

    if (data->hasText()) {
        auto* text = dynamic_cast<kvoText*>(factory->CreateObject(KVO_KIND_TEXT, &kPastedTextFrame));
        if (!text)
            return;
        if (kvoTextDraw* painter = text->GetTextDraw()) {
            painter->GetParams()->charWidth = kPastedCharSize;
            painter->GetParams()->charHeight = kPastedCharSize;
        }
        text->SetOwnerViewport(factory->GetOwnerViewport());
        text->SetText(FromQString(data->text()));
        text->AutoSize(TRUE);
        out.Add(text);
        SetModifiedFlag();
    }
}
