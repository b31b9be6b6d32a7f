/*
 * Moves byte images between memory and disk and fills a document for the tests to save.
 * ReadContents and WriteContents go through compound storage and deal with a single stream, while
 * FileBytes and WriteFile handle a file as it lies on disk. A test can save a document, take its
 * bytes out, change them and put them back under a path from TempPath. BuildEveryClass initialises
 * the document itself and takes its text settings from SampleTextParams.
 */
#pragma once

// Documents on disk for the document and factory tests: a document of one
// object of every class over two pages, and the bytes of its "Contents".

#include "drawing/model/kvo2DBannerDraw.h"
#include "drawing/model/kvoArc.h"
#include "drawing/model/kvoBanner.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoChord.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoEllipse.h"
#include "drawing/model/kvoGradientDraw.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPatternDraw.h"
#include "drawing/model/kvoPie.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/model/kvoRoundRect.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextDraw.h"
#include "platform/io/CompoundFile.h"
#include "platform/textdraw/TextDrawParams.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>
#include <string>
#include <vector>

namespace docfiles {

using Bytes = std::vector<BYTE>;

// A path under the tests' own temporary root.
inline std::string TempPath(const char* name)
{
    // BRINKELT_ROOT has to be set before the tests run: getenv gives null otherwise, and a
    // std::string cannot be built from null.
    return std::string(std::getenv("BRINKELT_ROOT")) + "/" + name;
}

// Reports trouble with EXPECT, since gtest's ASSERT macros need a function returning void. An
// empty result therefore means either a failure already reported or a stream of length 0.
inline Bytes ReadContents(const std::string& path)
{
    std::unique_ptr<CRootStorage> root;
    EXPECT_EQ(StgOpenStorage(path.c_str(), STGM_READ | STGM_SHARE_DENY_NONE, root), S_OK);
    if (!root)
        return {};
    std::unique_ptr<CFile> stream = root->OpenStream("Contents");
    EXPECT_TRUE(stream);
    if (!stream)
        return {};
    Bytes bytes(size_t(stream->GetLength()));
    stream->Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

// A failed ASSERT leaves only this helper, so the calling test carries on after it. STGM_CREATE
// replaces a file already at the path.
inline void WriteContents(const std::string& path, const Bytes& bytes)
{
    std::unique_ptr<CRootStorage> root;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, root), S_OK);
    root->CreateStream("Contents")->Write(bytes.data(), UINT(bytes.size()));
    ASSERT_EQ(root->Commit(), S_OK);
}

// A file that cannot be opened gives no bytes and does not fail the test, unlike in ReadContents.
inline Bytes FileBytes(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    return Bytes(data.begin(), data.end());
}

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

// Low byte first: 68 10 00 00 gives 0x1068, which is 4200. The position at + 3 must still lie
// inside b.
inline int32_t Int32At(const Bytes& b, size_t at)
{
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}

inline TextDrawParams SampleTextParams()
{
    // Static, so that the characters GetString points at outlive the call.
    static const CString face = "ＭＳ ゴシック"_sj;
    static const CString text = "見本"_sj;
    TextDrawParams params{};
    params.face = face.GetString();
    params.charWidth = 100;
    params.charHeight = 100;
    params.style = 1;
    params.underline = 5;
    params.charSpacing = 1;
    params.alignment = 1;
    params.lineSpacing = 1;
    params.lineBreak = 1;
    params.text = text.GetString();
    return params;
}

// Page 1: one object of every class built so far. Page 2: a group holding a
// group, with every fill painter on the way.
inline void BuildEveryClass(kvoDocument& doc)
{
    doc.Initialize();
    kvoCanvas* canvas = doc.GetCanvas();
    // 4200 by 2970 matches A3 landscape at ten units to the millimetre.
    const RECT a3{0, 0, 4200, 2970};
    auto* second = new kvoPaper(&a3, nullptr);
    canvas->InsertPage(0, second);
    // Clears this one bit and keeps the others, so the document also has a page whose flags lack
    // KVO_VISIBLE.
    second->SetFlags(second->GetFlags() & ~KVO_VISIBLE);
    kvoPaper* first = canvas->GetPage(0);

    const RECT r1{100, 100, 600, 400};
    const RECT r2{700, 100, 1300, 500};
    const TextDrawParams params = SampleTextParams();
    const kvoBannerParam banner;
    auto* rect = new kvoRect(&r1, nullptr, 0x311);
    rect->SetFillDraw(new kvoBrushDraw(RGB(10, 20, 30)));
    first->AddChild(rect);
    auto* round = new kvoRoundRect(&r2, nullptr, 0x311);
    auto* gradient = new kvoGradientDraw;
    gradient->SetGradientType(3);
    round->SetFillDraw(gradient);
    first->AddChild(round);
    auto* ellipse = new kvoEllipse(&r1, nullptr, 0x311);
    ellipse->SetFillDraw(new kvoPatternDraw(nullptr, 4, RGB(255, 255, 0), RGB(0, 0, 128)));
    first->AddChild(ellipse);
    first->AddChild(new kvoChord(&r2, nullptr, 0x311, 30, 200));
    first->AddChild(new kvoPie(&r1, nullptr, 0x311, 0, 90));
    first->AddChild(new kvoArc(&r2, nullptr, 0x151, 10, 270));
    auto* polygon = new kvoPolygon(nullptr);
    const POINT pts[4] = {{10, 10}, {300, 40}, {200, 260}, {20, 200}};
    polygon->SetPoints(pts, 4, nullptr, 0x311);
    polygon->SetFillDraw(new kvoBrushDraw(RGB(200, 0, 0)));
    first->AddChild(polygon);
    first->AddChild(new kvoText(&r1, nullptr, &params, 0x311));
    first->AddChild(new kvo2DBanner(&r2, nullptr, &banner, 0x311));

    // The text and banner painters sit two groups deep, so they are reached only through outer and
    // then inner. The brush, gradient and pattern painters are on page 1.
    auto* inner = new kvoGroup(&r1, nullptr, 0x311);
    auto* textFilled = new kvoRect(&r1, nullptr, 0x311);
    textFilled->SetFillDraw(new kvoTextDraw(&params));
    inner->AddChild(textFilled);
    auto* bannerFilled = new kvoEllipse(&r2, nullptr, 0x311);
    bannerFilled->SetFillDraw(new kvo2DBannerDraw(&banner));
    inner->AddChild(bannerFilled);
    auto* outer = new kvoGroup(&r2, nullptr, 0x311);
    outer->AddChild(new kvoRect(&r2, nullptr, 0x311));
    outer->AddChild(inner);
    second->AddChild(outer);
    // Repeats the width of a3 as text, so that the file header has an entry of its own.
    doc.GetFileHeader()->SetValue("用紙幅"_sj.GetString(), "4200");
}

} // namespace docfiles
