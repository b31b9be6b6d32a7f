// Documents with damaged numbers: angles and coordinates at the limits of
// int, and pictures stored in another layout than the program writes.
#include "DocumentTestHelpers.h"

#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/model/kvoTextureDraw.h"
#include "platform/image/CDib.h"
#include "platform/image/CDibImage.h"
#include "platform/io/CMemFile.h"

#include <QImage>

#include <algorithm>
#include <climits>

using namespace docfiles;

namespace {

// Catches the log lines of the drawing library.
class LogSpy : public kvoForwardingShellServices {
public:
    // The spy registers itself, so it has to outlive whatever logs through it; the destructor puts
    // null back so that no later call reaches a dead object.
    LogSpy() { SetShellServices(this); }
    ~LogSpy() override { SetShellServices(nullptr); }
    void WriteLog(const char* text) override { m_lines.push_back(text); }
    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};

// Replaces the first run of `what` (with the 32-bit size just before it) by
// `with`, and sets that size to the new length.
bool ReplaceSized(Bytes& bytes, const Bytes& what, const Bytes& with)
{
    auto at = std::search(bytes.begin(), bytes.end(), what.begin(), what.end());
    // Fewer than four bytes in front means there is no size to rewrite. An empty `what` matches at
    // the very start and ends here too.
    if (at == bytes.end() || at - bytes.begin() < 4)
        return false;
    // An index is kept because the erase and the insert below invalidate iterators into the
    // vector.
    const size_t pos = size_t(at - bytes.begin());
    bytes.erase(bytes.begin() + long(pos), bytes.begin() + long(pos + what.size()));
    bytes.insert(bytes.begin() + long(pos), with.begin(), with.end());
    // The size lies before pos, so neither edit moved it. It is written low byte first: a length
    // of 300 (0x12C) becomes 2C 01 00 00.
    const uint32_t n = uint32_t(with.size());
    for (int i = 0; i < 4; ++i)
        bytes[pos - 4 + size_t(i)] = BYTE(n >> (8 * i));
    return true;
}

// The bytes CDib::Write gives for a picture, used as the pattern to find that picture in the saved
// contents.
Bytes Packed(const CDib& dib)
{
    CMemFile f;
    dib.Write(&f);
    return Bytes(f.GetData(), f.GetData() + f.GetLength());
}

// The same picture as a BMP file, file header included.
Bytes BmpFile(const CDib& dib)
{
    // Each call overwrites the same temporary file, which is harmless because its bytes are read
    // back before returning.
    const std::string path = TempPath("as-file.bmp");
    EXPECT_TRUE(dib.SaveBMP(QString::fromStdString(path)));
    return FileBytes(path);
}

} // namespace

TEST(DocumentLimits, AnglesAndCoordinatesAtTheIntLimitsNeverOverflow)
{
    // All six shapes take rect and turn, but start and end go only to the chord, the pie and the
    // arc.
    struct Case {
        const char* what;
        RECT rect;
        int start, end, turn;
    };
    // The widest outline spans INT_MAX - INT_MIN = 4294967295, more than a 32-bit int holds, so a
    // plain width or height would overflow.
    const Case cases[] = {
        {"widest outline", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 0, 90, 0},
        {"angles at the limits", {100, 100, 900, 700}, INT_MIN, INT_MAX, 0},
        {"angles reversed", {100, 100, 900, 700}, INT_MAX, INT_MIN, 0},
        {"turn at the lower limit", {100, 100, 900, 700}, 30, 200, INT_MIN},
        {"turn at the upper limit", {100, 100, 900, 700}, 30, 200, INT_MAX},
        {"everything at once", {INT_MIN, 0, INT_MAX, 10}, INT_MIN, INT_MIN, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kvoDocument doc;
        doc.Initialize();
        kvoPaper* page = doc.GetCanvas()->GetPage(0);
        std::vector<kvoGraphicObject*> objects{
            new kvoRect(&c.rect, nullptr, 0x311),     new kvoRoundRect(&c.rect, nullptr, 0x311),
            new kvoEllipse(&c.rect, nullptr, 0x311),  new kvoChord(&c.rect, nullptr, 0x311, c.start, c.end),
            new kvoPie(&c.rect, nullptr, 0x311, c.start, c.end), new kvoArc(&c.rect, nullptr, 0x151, c.start, c.end)};
        for (kvoGraphicObject* o : objects) {
            page->AddChild(o);
            // The turn goes first so that the next one starts from an extreme: after INT_MAX, a
            // plain sum with 45 would no longer fit an int.
            if (c.turn)
                o->Rotate(c.turn);
            o->Rotate(45);
            o->Flip(1);
            o->Flip(2);
        }
        const std::string path = TempPath("limits.kzb");
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
        kvoDocument again;
        // Either outcome passes: the file opens with all six objects and can be drawn, or it is
        // refused with a report for the user.
        if (again.OnOpenDocument(path.c_str())) {
            EXPECT_EQ(again.GetCanvas()->GetPage(0)->GetChildCount(), int(objects.size()));
            std::unique_ptr<CDib> picture(again.MakeThumbnail(again.GetCanvas()->GetPage(0), 64, 64));
            EXPECT_TRUE(picture);
        } else {
            EXPECT_FALSE(again.GetErrorReport().IsEmpty());
        }
    }
}

TEST(DocumentLimits, PicturesInAnotherLayoutAreLostAloneAndTheRefusalIsLogged)
{
    // Declared before the documents, so it is destroyed after them and is still registered while
    // they work.
    LogSpy log;
    kvoDocument doc;
    doc.Initialize();
    kvoPaper* page = doc.GetCanvas()->GetPage(0);
    QImage tile(6, 5, QImage::Format_RGB32);
    tile.fill(0xFF3366CC);
    CDib own;
    ASSERT_TRUE(own.CreateFromImage(tile, 24));
    ASSERT_TRUE(own.SaveBMP(QString::fromStdString(TempPath("own.bmp"))));
    const RECT r{100, 100, 900, 700};
    auto* textured = new kvoRect(&r, nullptr, 0x311);
    auto* texture = new kvoTextureDraw(TempPath("own.bmp").c_str());
    // Without this check the later test for a missing image would also pass if the texture had
    // never loaded.
    ASSERT_TRUE(texture->GetImage());
    textured->SetFillDraw(texture);
    page->AddChild(textured);
    // This object follows the textured one in the page, so finding it with its fill after opening
    // shows that reading went on past the refused picture.
    const RECT r2{1000, 100, 1500, 400};
    auto* plain = new kvoEllipse(&r2, nullptr, 0x311);
    plain->SetFillDraw(new kvoBrushDraw(RGB(200, 0, 0)));
    page->AddChild(plain);
    const std::string path = TempPath("layouts.kzb");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));

    // Both patterns come from the document just saved, and ReplaceSized returning true proves that
    // each was found. It also corrects the stored length, so the data after a picture can still be
    // located.
    Bytes contents = ReadContents(path);
    ASSERT_TRUE(ReplaceSized(contents, Packed(*doc.GetThumbnail()), BmpFile(*doc.GetThumbnail())));
    ASSERT_TRUE(ReplaceSized(contents, Packed(*texture->GetImage()->GetDib()), BmpFile(*texture->GetImage()->GetDib())));
    WriteContents(path, contents);

    kvoDocument opened;
    ASSERT_TRUE(opened.OnOpenDocument(path.c_str())) << opened.GetErrorMessage().GetString();
    kvoPaper* back = opened.GetCanvas()->GetPage(0);
    ASSERT_EQ(back->GetChildCount(), 2);
    EXPECT_FALSE(opened.GetThumbnail());
    auto* fill = dynamic_cast<kvoTextureDraw*>(back->GetChild(0)->GetFillDraw());
    ASSERT_TRUE(fill);
    EXPECT_FALSE(fill->GetImage()) << "only that picture is lost";
    ASSERT_TRUE(back->GetChild(1)->GetFillDraw());
    // The next save writes a fresh thumbnail.
    ASSERT_TRUE(opened.OnSaveDocument(path.c_str()));
    kvoDocument resaved;
    ASSERT_TRUE(resaved.OnOpenDocument(path.c_str()));
    ASSERT_TRUE(resaved.GetThumbnail());
    EXPECT_EQ(resaved.GetThumbnail()->GetWidth(), kvoDocument::kThumbnailSize);

    // A damaged record: the user's report is the plain one, the log says where.
    Bytes damaged = ReadContents(path);
    // Cutting 40 bytes off the end leaves the contents incomplete, which must refuse the whole
    // document, unlike the swapped pictures above.
    damaged.resize(damaged.size() - 40);
    WriteContents(path, damaged);
    kvoDocument refused;
    EXPECT_FALSE(refused.OnOpenDocument(path.c_str()));
    EXPECT_EQ(refused.GetErrorReport(), "ファイルの形式が正しくありません。"_sj);
    auto line = std::find_if(log.Lines().begin(), log.Lines().end(),
                             [](const std::string& l) { return l.find("document refused") != std::string::npos; });
    // This has to be an ASSERT: the checks below dereference line, which must not be the end
    // iterator.
    ASSERT_NE(line, log.Lines().end());
    EXPECT_NE(line->find("offset "), std::string::npos) << *line;
    EXPECT_NE(line->find("record kvo"), std::string::npos) << *line;
    EXPECT_NE(line->find("field "), std::string::npos) << *line;
}
