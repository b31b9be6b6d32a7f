#include "LeaderBalloonTestSupport.h"

#include "drawing/model/kvoBalloon.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoEllipse.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoRoundRect.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include <functional>
#include <memory>

using namespace leaderballoon;
using docfiles::TempPath;

namespace {

constexpr DWORD kNew = 0x311;

// The line record: style, pen width x and y, colour, raster-operation flag.
void LineRecord(Bytes& b, uint32_t style, uint32_t width, uint32_t colour)
{
    for (uint32_t v : {style, width, 0u, colour, 0u})
        Le32(b, v);
}

void PointList(Bytes& b, std::initializer_list<POINT> points)
{
    Le32(b, uint32_t(points.size()));
    for (const POINT& p : points) {
        Le32(b, uint32_t(p.x));
        Le32(b, uint32_t(p.y));
    }
}

// A text's record under the kind word given.
Bytes TextRecord(uint32_t kind)
{
    const TextDrawParams params = docfiles::SampleTextParams();
    const RECT r{0, 0, 400, 100};
    kvoText text(&r, nullptr, &params, kNew);
    Bytes b = RecordOf(text);
    for (int i = 0; i < 4; ++i)
        b[size_t(i)] = BYTE(kind >> (8 * i));
    return b;
}

// A leader-line text record, field by field; the parts' kind words and the
// count can be spoiled.
struct LeaderFields {
    uint32_t count = 2;
    uint32_t lineKind = 5;
    uint32_t textKind = 0x403;
    uint32_t fillKind = 0;
};

Bytes LeaderRecord(const LeaderFields& f = {})
{
    Bytes b;
    Le32(b, 0x40043);
    Le32(b, kNew);
    PointList(b, {{100, 100}, {100, 200}, {1300, 200}, {1300, 100}});
    LineRecord(b, 0, 3, 0x0000FF);
    Le32(b, f.fillKind);
    LeDouble(b, 0.0);
    Le32(b, f.count);
    Le32(b, f.lineKind);
    Le32(b, 0x351);
    PointList(b, {{100, 100}, {300, 200}, {500, 150}});
    LineRecord(b, 0, 1, 0);
    Le32(b, 0);
    LeDouble(b, 0.0);
    Le32(b, 0); // first line end
    Le32(b, 2); // last line end
    Append(b, TextRecord(f.textKind));
    return b;
}

struct BalloonFields {
    uint32_t bodyKind = 3;
    uint32_t textKind = 0x403;
    int32_t tailCount = 3;
};

Bytes BalloonRecord(const BalloonFields& f = {})
{
    Bytes b;
    Le32(b, 0x80005);
    Le32(b, kNew);
    // Stale own points: the outline is rebuilt from body and tail.
    PointList(b, {{1, 1}, {2, 2}, {3, 3}});
    LineRecord(b, 0, 2, 0x00FF00);
    Le32(b, 0);
    LeDouble(b, 0.0);
    Le32(b, f.bodyKind);
    Le32(b, kNew);
    PointList(b, {{100, 100}, {100, 300}, {500, 300}, {500, 100}});
    LineRecord(b, 0, 1, 0);
    Le32(b, 0);
    LeDouble(b, 0.0);
    Append(b, TextRecord(f.textKind));
    Le32(b, uint32_t(f.tailCount));
    const POINT tail[3] = {{600, 450}, {350, 300}, {450, 300}};
    for (int i = 0; i < std::min(f.tailCount, 3); ++i) {
        Le32(b, uint32_t(tail[i].x));
        Le32(b, uint32_t(tail[i].y));
    }
    // A vast count has nothing behind it.
    if (f.tailCount > 3 && f.tailCount < 16)
        for (int i = 3; i < f.tailCount; ++i) {
            Le32(b, 7);
            Le32(b, 7);
        }
    return b;
}

// What is left of an object whose read failed must still be safe to use.
void UseAfterFailure(kvoGraphicObject& o)
{
    o.Recalc();
    std::unique_ptr<kvoGraphicObject> copy(o.Clone());
    const SIZE d{10, 10};
    o.MoveBy(&d);
    QImage image = WhiteImage(64, 64);
    CDC dc;
    ASSERT_TRUE(dc.CreateForImage(&image));
    o.SetFlags(o.GetFlags() | KVO_SELECTED);
    o.OnDraw(&dc);
    const POINT p{5, 5};
    o.HitTest(&p);
    o.SetToolMode(KVO_TOOL_VERTEX);
}

int LineEndId(kvoDrawLineEnd* end)
{
    CMemFile f;
    end->Write(&f);
    return f.GetLength() == 4 ? int(f.GetData()[0]) : -1;
}

std::unique_ptr<kvoGraphicObject> FreshOfKind(DWORD kind)
{
    return std::unique_ptr<kvoGraphicObject>(kvoObjectFactory::GetInstance()->CreateObjectOfKind(kind));
}

} // namespace

TEST(LeaderBalloonRecords, ALeaderRecordAssembledFieldByFieldReadsBack)
{
    auto o = FreshOfKind(kvoLineText::KIND);
    ASSERT_TRUE(ReadRecord(*o, LeaderRecord()));
    auto* leader = static_cast<kvoLineText*>(o.get());
    ASSERT_TRUE(leader->GetLine() && leader->GetText());
    EXPECT_EQ(leader->GetLineDraw()->GetWidth(), 3);
    EXPECT_EQ(leader->GetLineDraw()->GetColor(), 0x0000FFu);
    EXPECT_EQ(leader->GetLine()->GetPointCount(), 3);
    EXPECT_EQ(LineEndId(leader->GetLine()->GetLastLineEnd()), 2);
    EXPECT_EQ(leader->GetVertexHandleCount(), 3);
    EXPECT_EQ(leader->GetFrameHandleCount(), 8);
    EXPECT_EQ(Show(CentreOf(leader->GetVertexHandle(2))), "(500,150)");
    EXPECT_EQ(leader->GetText()->GetText(), "見本"_sj);
    // The text's white fill does not survive: the box shows the group's.
    EXPECT_EQ(leader->GetText()->GetFillDraw(), nullptr);
    RECT box;
    leader->GetText()->GetOutline()->GetBoundRect(&box);
    EXPECT_EQ(box.left, 500);
    EXPECT_EQ((box.top + box.bottom) / 2, 150);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(leader->GetLine()->GetVertexHandle(i)->GetFlags() & KVO_VISIBLE, 0u);
}

TEST(LeaderBalloonRecords, ABalloonRecordAssembledFieldByFieldReadsBack)
{
    auto o = FreshOfKind(kvoBalloon::KIND);
    ASSERT_TRUE(ReadRecord(*o, BalloonRecord()));
    auto* b = static_cast<kvoBalloon*>(o.get());
    ASSERT_TRUE(b->GetBody() && b->GetText());
    EXPECT_EQ(b->GetBody()->GetKind(), DWORD(KVO_KIND_RECT));
    EXPECT_EQ(b->GetLineDraw()->GetWidth(), 2);
    EXPECT_EQ(Show(CentreOf(b->GetTipHandle())), "(600,450)");
    EXPECT_EQ(Show(CentreOf(b->GetBaseHandle1())), "(350,300)");
    EXPECT_EQ(Show(CentreOf(b->GetBaseHandle2())), "(450,300)");
    // Read handles show until the next tool mode.
    EXPECT_NE(b->GetTipHandle()->GetFlags() & KVO_VISIBLE, 0u);
    EXPECT_EQ(b->GetPointCount(), 8 + 3);
    POINT tip;
    EXPECT_EQ(Show(*b->GetPoint(&tip, b->GetTipIndex())), "(600,450)");
    RECT text;
    b->GetText()->GetGeometry()->GetBoundRect(&text);
    EXPECT_EQ(Show(POINT{text.left, text.top}) + Show(POINT{text.right, text.bottom}), "(100,100)(500,300)");
}

TEST(LeaderBalloonRecords, WrittenReadAndWrittenAgainAloneAndInAGroup)
{
    std::vector<std::unique_ptr<kvoGraphicObject>> objects;
    {
        auto leader = std::make_unique<kvoLineText>();
        const POINT pts[3] = {{900, 500}, {400, 200}, {300, 600}};
        leader->SetPoints(pts, 3, nullptr, kNew);
        leader->SetFillDraw(new kvoBrushDraw(RGB(200, 220, 0)));
        leader->GetLine()->GetLastLineEnd()->Assign(kvoDrawLineEnd(kvoDrawLineEnd::FindLineEndRecord(3)));
        objects.push_back(std::move(leader));
    }
    for (DWORD kind : {DWORD(KVO_KIND_RECT), kvoRoundRect::KIND, kvoEllipse::KIND}) {
        auto b = std::make_unique<kvoBalloon>(nullptr);
        const RECT r{200, 200, 900, 600};
        kvoGraphicObject* body = kind == KVO_KIND_RECT       ? static_cast<kvoGraphicObject*>(new kvoRect(&r, nullptr, kNew))
                                 : kind == kvoRoundRect::KIND ? static_cast<kvoGraphicObject*>(new kvoRoundRect(&r, nullptr, kNew))
                                                              : new kvoEllipse(&r, nullptr, kNew);
        b->SetBody(body, nullptr, kNew);
        b->SetFillDraw(new kvoBrushDraw(RGB(255, 255, 200)));
        objects.push_back(std::move(b));
    }
    for (auto& o : objects) {
        SCOPED_TRACE(o->GetKind());
        const Bytes first = RecordOf(*o);
        auto fresh = FreshOfKind(o->GetKind());
        ASSERT_TRUE(ReadRecord(*fresh, first));
        EXPECT_EQ(RecordOf(*fresh), first);
    }
    const RECT r{0, 0, 10, 10};
    kvoGroup group(&r, nullptr, kNew);
    for (auto& o : objects)
        group.AddChild(o->Clone());
    const Bytes first = RecordOf(group);
    kvoGroup again;
    ASSERT_TRUE(ReadRecord(again, first));
    EXPECT_EQ(RecordOf(again), first);
    EXPECT_EQ(again.GetChildCount(), 4);
}

TEST(LeaderBalloonRecords, DamagedRecordsFailAndLeaveNothingDangling)
{
    struct Case {
        const char* what;
        DWORD kind;
        Bytes record;
    };
    std::vector<Case> cases = {
        {"one part", 0x40043, LeaderRecord({1})},
        {"three parts", 0x40043, LeaderRecord({3})},
        {"a vast count", 0x40043, LeaderRecord({0x7FFFFFFF})},
        {"a negative count", 0x40043, LeaderRecord({0xFFFFFFFF})},
        {"text first", 0x40043, LeaderRecord({2, 0x403, 0x403})},
        {"a rectangle for the line", 0x40043, LeaderRecord({2, 3})},
        {"a polygon for the text", 0x40043, LeaderRecord({2, 5, 5})},
        {"an unknown fill", 0x40043, LeaderRecord({2, 5, 0x403, 0x12345678})},
        {"a text body", 0x80005, BalloonRecord({0x403})},
        {"a polygon body", 0x80005, BalloonRecord({5})},
        {"a balloon body", 0x80005, BalloonRecord({0x80005})},
        {"a chord body", 0x80005, BalloonRecord({0x12003})},
        {"a group body", 0x80005, BalloonRecord({0x43})},
        {"a rectangle for the text", 0x80005, BalloonRecord({3, 3})},
        {"a banner for the text", 0x80005, BalloonRecord({3, 0x100003})},
        {"a tail of two", 0x80005, BalloonRecord({3, 0x403, 2})},
        {"a tail of four", 0x80005, BalloonRecord({3, 0x403, 4})},
        {"an empty tail", 0x80005, BalloonRecord({3, 0x403, 0})},
        {"a negative tail", 0x80005, BalloonRecord({3, 0x403, -1})},
        {"a vast tail", 0x80005, BalloonRecord({3, 0x403, 0x7FFFFFFF})},
    };
    for (DWORD kind : {DWORD(0x40043), DWORD(0x80005)}) {
        const Bytes whole = kind == 0x40043 ? LeaderRecord() : BalloonRecord();
        for (size_t keep : {size_t(8), size_t(60), whole.size() / 2, whole.size() - 30, whole.size() - 1})
            cases.push_back({"cut short", kind, Bytes(whole.begin(), whole.begin() + long(keep))});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " (" + std::to_string(c.record.size()) + " bytes)");
        auto o = FreshOfKind(c.kind);
        EXPECT_FALSE(ReadRecord(*o, c.record));
        if (c.kind == 0x40043) {
            auto* leader = static_cast<kvoLineText*>(o.get());
            EXPECT_TRUE(!leader->GetLine() && !leader->GetText());
        }
        UseAfterFailure(*o);
    }
}

TEST(LeaderBalloonRecords, DocumentsKeepThemByteForByteAndOpenDamagedOnesWithAMessage)
{
    kvoDocument doc;
    doc.Initialize();
    kvoFileHeader* header = doc.GetFileHeader();
    auto* leader = new kvoLineText;
    const POINT pts[2] = {{1500, 800}, {1000, 600}};
    leader->SetPoints(pts, 2, nullptr, kNew);
    auto* balloon = static_cast<kvoBalloon*>(kvoObjectFactory::GetInstance()->CreateObjectOfKind(kvoBalloon::KIND));
    const RECT r{200, 200, 900, 600};
    balloon->SetBody(new kvoEllipse(&r, nullptr, kNew), nullptr, kNew);

    doc.GetCanvas()->GetPage(0)->AddChild(leader);
    doc.GetCanvas()->GetPage(0)->AddChild(balloon);
    const std::string path = TempPath("leader-balloon.kzb");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    const Bytes saved = docfiles::ReadContents(path);
    // Saving draws the thumbnail, which lays the texts out: the records as
    // they were saved.
    const Bytes leaderRecord = RecordOf(*leader, header);
    const Bytes balloonRecord = RecordOf(*balloon, header);
    {
        kvoDocument reader;
        ASSERT_TRUE(reader.OnOpenDocument(path.c_str())) << reader.GetErrorMessage().GetString();
        kvoPaper* page = reader.GetCanvas()->GetPage(0);
        ASSERT_EQ(page->GetChildCount(), 2);
        EXPECT_EQ(page->GetChild(0)->GetKind(), kvoLineText::KIND);
        EXPECT_EQ(page->GetChild(1)->GetKind(), kvoBalloon::KIND);
        ASSERT_TRUE(reader.OnSaveDocument(TempPath("leader-balloon2.kzb").c_str()));
        EXPECT_EQ(docfiles::ReadContents(TempPath("leader-balloon2.kzb")), saved);
    }

    QProcess python;
    python.start("/usr/bin/python3", {"-c", "import olefile,sys\nprint(olefile.OleFileIO(sys.argv[1]).listdir())\n",
                                      QString::fromStdString(path)});
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed().toStdString(), "[['Contents']]");
    QProcess gsf;
    gsf.start("gsf", {"list", QString::fromStdString(path)});
    ASSERT_TRUE(gsf.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(gsf.readAllStandardOutput())
                    .contains(QRegularExpression("f\\s+" + QString::number(saved.size()) + "\\s+Contents")));

    // A leader of three parts, and a balloon with a text body.
    struct Spoil {
        const Bytes& record;
        size_t offset;
        uint32_t value;
    };
    const size_t leaderCount = leaderRecord.size() - [&] {
        Bytes parts;
        Append(parts, RecordOf(*leader->GetLine(), header));
        Append(parts, RecordOf(*leader->GetText(), header));
        return parts.size();
    }() - 4;
    const size_t balloonBody = balloonRecord.size() - RecordOf(*balloon->GetText(), header).size() - 28 -
                               RecordOf(*balloon->GetBody(), header).size();
    for (const Spoil s : {Spoil{leaderRecord, leaderCount, 3}, Spoil{balloonRecord, balloonBody, 0x403}}) {
        SCOPED_TRACE(s.offset);
        auto at = std::search(saved.begin(), saved.end(), s.record.begin(), s.record.end());
        ASSERT_NE(at, saved.end());
        Bytes bad = saved;
        const size_t offset = size_t(at - saved.begin()) + s.offset;
        for (int i = 0; i < 4; ++i)
            bad[offset + size_t(i)] = BYTE(s.value >> (8 * i));
        docfiles::WriteContents(TempPath("spoilt.kzb"), bad);
        kvoDocument reader;
        EXPECT_FALSE(reader.OnOpenDocument(TempPath("spoilt.kzb").c_str()));
        EXPECT_FALSE(reader.GetErrorMessage().IsEmpty());
    }
}

TEST(LeaderBalloonRecords, TheFactoryMakesBothAndKeepsTheirPrototypes)
{
    kvoObjectFactory f;
    f.CreateDefaultPrototypes(0);
    struct Case {
        DWORD kind;
        const char* line;
    };
    for (const Case c : {Case{kvoLineText::KIND, "実線"}, Case{kvoBalloon::KIND, "実線"}}) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<kvoGraphicObject> made(f.CreateObjectOfKind(c.kind));
        ASSERT_TRUE(made);
        EXPECT_EQ(made->GetKind(), c.kind);
        kvoGraphicObject* p = f.FindPrototype(c.kind);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->GetFlags(), kNew);
        EXPECT_EQ(p->GetFillDraw(), nullptr);
        EXPECT_EQ(p->GetLineDraw()->GetName(), CStringFromUtf8(c.line));
    }
    // Indices 12 and 13 of the fifteen.
    EXPECT_EQ(f.GetPrototype(12)->GetKind(), kvoLineText::KIND);
    EXPECT_EQ(f.GetPrototype(13)->GetKind(), kvoBalloon::KIND);

    // A leader takes the prototype's line ends and a copy of its text, without a fill.
    auto* proto = static_cast<kvoLineText*>(f.FindPrototype(kvoLineText::KIND));
    proto->GetLine()->GetLastLineEnd()->Assign(kvoDrawLineEnd(kvoDrawLineEnd::FindLineEndRecord(4)));
    proto->GetText()->SetText("既定");
    proto->GetText()->SetFillDraw(new kvoBrushDraw(RGB(255, 0, 0)));
    kvoLineText leader;
    const POINT pts[2] = {{0, 0}, {500, 300}};
    leader.SetPoints(pts, 2, nullptr, kNew);
    ASSERT_TRUE(f.ApplyPrototype(&leader));
    EXPECT_EQ(LineEndId(leader.GetLine()->GetLastLineEnd()), 4);
    EXPECT_EQ(leader.GetText()->GetText(), CString("既定"));
    EXPECT_NE(leader.GetText(), proto->GetText());
    EXPECT_EQ(leader.GetChild(1), leader.GetText());
    EXPECT_EQ(leader.GetText()->GetFillDraw(), nullptr);
    RECT box;
    leader.GetText()->GetOutline()->GetBoundRect(&box);
    EXPECT_EQ(box.left, 500);
}
