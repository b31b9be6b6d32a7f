/*
 * Keeps a picture as the bytes of an enhanced metafile together with its parsed header, and plays
 * them when drawn. Every way in, from a path, a CFile, a serialized stream or the clipboard, ends
 * in CreateFromBytes, which parses before it replaces anything. Empty m_bytes means no picture,
 * and the members that use the content test that first.
 */
#include "platform/image/CMetafileImage.h"

#include "platform/gdi/CDC.h"
#include "platform/image/DxfPicture.h"
#include "platform/image/ImageIO.h"
#include "platform/image/WmfPicture.h"
#include "platform/io/CFile.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <algorithm>
#include <cstring>

namespace {

// Other programs on this desktop name the format either way.
constexpr const char* kOtherClipboardFormat = "image/x-emf";

QClipboard* Clipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

BOOL CMetafileImage::CreateFromBytes(const void* data, size_t size)
{
    EmfHeader header;
    const auto* bytes = static_cast<const BYTE*>(data);
    if (!Emf::Parse(bytes, size, header))
        return FALSE;
    // The length comes from the parsed header, not from size, so whatever follows the metafile in
    // the buffer is dropped. Bytes and header are replaced together, because Draw hands both to
    // the player.
    m_bytes.assign(bytes, bytes + header.bytes);
    m_header = header;
    return TRUE;
}

BOOL CMetafileImage::Read(const char* path)
{
    std::vector<BYTE> bytes;
    if (!ImageIO::ReadWholeFile(path, bytes))
        return FALSE;
    return CreateFromFileBytes(bytes.data(), bytes.size());
}

BOOL CMetafileImage::CreateFromFileBytes(const void* data, size_t size)
{
    // Whatever the file is named: the content tells the format. Windows
    // metafiles and drawing-exchange files are kept as the enhanced metafile
    // made of them, so that a document needs neither the file nor its reader.
    const auto* bytes = static_cast<const BYTE*>(data);
    if (ImageIO::Sniff(bytes, size) == ImageIO::Format::Emf)
        return CreateFromBytes(bytes, size);
    std::vector<uint8_t> converted;
    if (Wmf::LooksLikeWmf(bytes, size))
        converted = Wmf::ToMetafile(bytes, size);
    else if (Dxf::LooksLikeDxf(bytes, size))
        converted = Dxf::ToMetafile(bytes, size);
    // Empty covers both content that no test recognised and a conversion that produced nothing.
    // The temporary may go afterwards, since CreateFromBytes copies it.
    return !converted.empty() && CreateFromBytes(converted.data(), converted.size());
}

BOOL CMetafileImage::Read(CFile* file, int size)
{
    // The signed comparison comes first and also stops a negative size, which would turn huge in
    // the cast to size_t.
    if (!file || size < int(Emf::kHeaderSize) || size_t(size) > ImageIO::kMaxFileSize)
        return FALSE;
    std::vector<BYTE> bytes(static_cast<size_t>(size));
    if (file->Read(bytes.data(), UINT(size)) != UINT(size))
        return FALSE;
    return CreateFromFileBytes(bytes.data(), bytes.size());
}

BOOL CMetafileImage::Write(CFile* file)
{
    if (!file || m_bytes.empty())
        return FALSE;
    file->Write(m_bytes.data(), UINT(m_bytes.size()));
    return TRUE;
}

// No length is stored in front of the bytes; ReadforSerialize finds it inside the metafile header.
BOOL CMetafileImage::WriteforSerialize(CFile* file)
{
    return Write(file);
}

BOOL CMetafileImage::ReadforSerialize(CFile* file)
{
    if (!file)
        return FALSE;
    // The header tells the whole length; it must fit in what the file holds.
    BYTE head[Emf::kHeaderSize];
    if (file->Read(head, sizeof(head)) != sizeof(head))
        return FALSE;
    uint32_t type, total;
    std::memcpy(&type, head, 4);
    // An enhanced metafile starts with its record type and states its total length in bytes at
    // offset 48.
    std::memcpy(&total, head + 48, 4);
    // Taking the smaller value keeps the unsigned subtraction from wrapping: at position 1200 of a
    // 1000-byte file, left is 0.
    ULONGLONG left = file->GetLength() - std::min(file->GetLength(), file->GetPosition());
    // The test against sizeof(head) must precede the subtraction, which would wrap for a smaller
    // total. All of this is settled before the buffer is allocated, so a damaged length cannot ask
    // for more than the file holds.
    if (type != Emf::HEADER || total < sizeof(head) || total > ImageIO::kMaxFileSize || total - sizeof(head) > left)
        return FALSE;
    std::vector<BYTE> bytes(total);
    std::memcpy(bytes.data(), head, sizeof(head));
    UINT rest = UINT(total - sizeof(head));
    // A metafile that is all header leaves rest at 0, and the second read is skipped.
    if (rest && file->Read(bytes.data() + sizeof(head), rest) != rest)
        return FALSE;
    return CreateFromBytes(bytes.data(), bytes.size());
}

CSize CMetafileImage::GetDimensions()
{
    if (m_bytes.empty())
        return CSize(0, 0);
    return CSize(Emf::PixelSize(m_header));
}

BOOL CMetafileImage::Draw(CDC* dc, CPoint point, CSize size)
{
    if (!dc || m_bytes.empty())
        return FALSE;
    // The player takes edges, not an extent: point (10, 20) with size 100 x 50 gives 10, 20, 110,
    // 70.
    RECT dest{point.x, point.y, point.x + size.cx, point.y + size.cy};
    return Emf::Play(m_bytes.data(), m_header, dc, dest) ? TRUE : FALSE;
}

CBaseImage* CMetafileImage::Clone() const
{
    auto* copy = new CMetafileImage;
    copy->m_bytes = m_bytes;
    copy->m_header = m_header;
    return copy;
}

BOOL CMetafileImage::IsClipboardFormatAvailable()
{
    QClipboard* clipboard = Clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && (data->hasFormat(kClipboardFormat) || data->hasFormat(kOtherClipboardFormat));
}

BOOL CMetafileImage::CreateFromClipboard()
{
    QClipboard* clipboard = Clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data)
        return FALSE;
    QByteArray bytes = data->data(kClipboardFormat);
    // A format that is absent gives an empty array, so the second name is tried only when the
    // first has no data.
    if (bytes.isEmpty())
        bytes = data->data(kOtherClipboardFormat);
    // Unlike file content, clipboard bytes are not converted: they must already be an enhanced
    // metafile.
    return CreateFromBytes(bytes.constData(), size_t(bytes.size()));
}

BOOL CMetafileImage::SetClipboard()
{
    QClipboard* clipboard = Clipboard();
    if (!clipboard || m_bytes.empty())
        return FALSE;
    auto* data = new QMimeData;
    // QByteArray copies here, so the clipboard's data does not depend on this picture staying
    // alive.
    data->setData(kClipboardFormat, QByteArray(reinterpret_cast<const char*>(m_bytes.data()), qsizetype(m_bytes.size())));
    CSize size = GetDimensions();
    // The bitmap is an extra for programs that cannot take metafiles; with an unsuitable size the
    // metafile is offered alone.
    if (size.cx > 0 && size.cy > 0 && ImageIO::SizeAcceptable(size.cx, size.cy)) {
        QImage rendering(size.cx, size.cy, QImage::Format_RGB32);
        // A new QImage has undefined pixels, and RGB32 has no transparency, so what the metafile
        // leaves unpainted would otherwise show garbage.
        rendering.fill(Qt::white);
        {
            // The inner scope ends the CDC that draws into rendering before the image is handed
            // on.
            CDC dc;
            dc.CreateForImage(&rendering);
            Draw(&dc, CPoint(0, 0), size);
            dc.Flush();
        }
        data->setImageData(rendering);
    }
    // The clipboard takes ownership of data, so it is not deleted here.
    clipboard->setMimeData(data);
    return TRUE;
}
