#pragma once

// Documents for the open dialog's tests, written by the program's own
// writer: current ones with their stored picture, old ones without, and the
// odd files a folder of a real user holds.

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoFileHeader.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoRect.h"
#include "drawing/model/kvoBrushDraw.h"
#include "platform/io/CFile.h"
#include "platform/io/CompoundFile.h"
#include "platform/text/CString.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace openfixture {

// A path of Qt as the program's code-page-932 text.
inline CString Local(const QString& path)
{
    return FromOsPath(path.toUtf8().toStdString());
}

struct DocumentShape {
    int version = KVO_VERSION_CURRENT;
    int pages = 1;
    std::vector<std::pair<const char*, const char*>> values; // UTF-8 key, value
    COLORREF fill = RGB(20, 120, 220);
};

// A page of A4 with one filled rectangle on each page.
inline bool WriteDocument(const QString& path, const DocumentShape& shape = {})
{
    kvoDocument doc;
    doc.Initialize();
    kvoCanvas* canvas = doc.GetCanvas();
    for (int i = 1; i < shape.pages; ++i)
        doc.InsertPage(0);
    const RECT a4{0, 0, 2100, 2970};
    for (int i = 0; i < canvas->GetPageCount(); ++i) {
        kvoPaper* page = canvas->GetPage(i);
        page->SetPaperRect(&a4);
        const RECT body{300, 300 + 100 * i, 1800, 1500};
        auto* rect = new kvoRect(&body, nullptr, 0x311);
        rect->SetFillDraw(new kvoBrushDraw(shape.fill));
        page->AddChild(rect);
    }
    for (const auto& [key, value] : shape.values)
        doc.GetFileHeader()->SetValue(CStringFromUtf8(key), CStringFromUtf8(value));
    doc.GetFileHeader()->SetVersion(shape.version);
    return doc.OnSaveDocument(Local(path));
}

inline QByteArray ContentsOf(const QString& path)
{
    std::unique_ptr<CRootStorage> root;
    if (FAILED(StgOpenStorage(Local(path), STGM_READ | STGM_SHARE_DENY_NONE, root)) || !root)
        return {};
    std::unique_ptr<CFile> stream = root->OpenStream("Contents");
    if (!stream)
        return {};
    QByteArray bytes(int(stream->GetLength()), '\0');
    stream->Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A header whose pair count runs far past the end of the file.
inline QByteArray DamagedHeader()
{
    QByteArray bytes("\x04vrel", 5);
    auto int32 = [&bytes](int32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char(uint32_t(v) >> (8 * i)));
    };
    int32(KVO_VERSION_CURRENT);
    int32(1);
    bytes.append(QByteArray(40 + 65, '\0'));
    int32(0x10000000);
    bytes.append("\x03key\x05value", 10);
    return bytes;
}

// The folder of the listing tests: sub-folders "sub1" and "sub2", current
// documents "B.kzb", "a.kzb", "X.KZB" and "c.wqz", an old "old.kzb", the
// plain "plain.kzb" starting with the header, "damaged.kzb", "X.kzb.bak",
// a hidden ".hidden.kzb" and a "notes.txt".
inline bool BuildFolder(const QString& dir)
{
    QDir d(dir);
    if (!d.mkpath("sub1") || !d.mkpath("sub2"))
        return false;
    const DocumentShape a4{KVO_VERSION_CURRENT, 1, {{"用紙幅", "2100"}, {"用紙高さ", "2970"}, {"物件名", "緑町の家"}}};
    const DocumentShape old{91300, 1, {{"ひながた説明", "古いひながた"}}, RGB(200, 30, 30)};
    bool ok = WriteDocument(d.filePath("B.kzb"), a4) && WriteDocument(d.filePath("a.kzb"), a4)
              && WriteDocument(d.filePath("X.KZB"), a4) && WriteDocument(d.filePath("c.wqz"), a4)
              && WriteDocument(d.filePath("old.kzb"), old) && WriteDocument(d.filePath(".hidden.kzb"), a4);
    ok = ok && QFile::copy(d.filePath("a.kzb"), d.filePath("X.kzb.bak"));
    ok = ok && WriteBytes(d.filePath("plain.kzb"), ContentsOf(d.filePath("a.kzb")));
    ok = ok && WriteBytes(d.filePath("damaged.kzb"), DamagedHeader());
    ok = ok && WriteBytes(d.filePath("notes.txt"), "not a document");
    return ok;
}

} // namespace openfixture
