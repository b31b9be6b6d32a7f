// Floor plans: read from *.qvt files, kept at their scale while resized,
// copied, and stored in object records, documents and the clipboard.

#include "ObjectTestSupport.h"

#include "FloorPlanFixture.h"
#include "RunTool.h"
#include "drawing/model/kvoRecordWords.h"
#include "drawing/model/qelQVTObject.h"
#include "platform/gdi/CDC.h"
#include "platform/image/CMetafileImage.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

#include <cmath>
#include <memory>

using namespace objtest;

namespace {

// The factory's viewport, a document whose pool takes the pictures, and
// the palette services that make plans, for the test's life.
struct PlanScope {
    // Members are destroyed in reverse order, so the document goes first and the viewport inside
    // the factory scope outlives everything made with it.
    FactoryScope factory;
    qelFloorPlanServices services;
    kvoDocument doc;
    PlanScope()
    {
        // The address of a member is registered here, so it has to be withdrawn again before that
        // member dies.
        SetPaletteServices(&services);
        doc.Initialize();
        // The factory is pointed at this document here. Tests that open a second document have to
        // point it at that one first.
        kvoObjectFactory::GetInstance()->SetDocument(&doc);
    }
    // The body of a destructor runs before the members are destroyed, so no registered pointer to
    // dead services remains. It also lets a later test in the same process start without palettes.
    ~PlanScope() { SetPaletteServices(nullptr); }
    kvoViewport* Viewport() { return &factory.viewport; }
    kvoImagePool* Pool() { return doc.GetImagePool(); }

    // Returns the path so that the call can stand inside a LoadFile argument. The c_str() of that
    // temporary is valid until the full expression ends.
    std::string Qvt(const char* name, const Bytes& bytes)
    {
        const std::string path = TempPath(name);
        floorplan::WriteBytes(path, bytes);
        return path;
    }
    // A 12000 x 9000 mm plan, as loaded (scale 1/100).
    std::unique_ptr<qelQVTObject> Plan()
    {
        auto plan = std::make_unique<qelQVTObject>(nullptr, nullptr, nullptr, 0x311);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so
        // cannot be used in a function that returns one. After a failed load the caller still gets
        // the plan, without its picture.
        EXPECT_TRUE(plan->LoadFile(Qvt("plan.qvt", floorplan::QvtBytes(12000, 9000)).c_str(), Viewport(), Pool(), 0x311));
        return plan;
    }
};

RECT Bounds(kvoGraphicObject* o)
{
    RECT r;
    o->GetBoundRect(&r);
    return r;
}

// Tests compare denominators because 1/73 has no exact double. Rounding to the nearest integer
// takes a result such as 72.9999999 back to 73, where a plain cast would give 72.
int Denominator(double scale)
{
    return int(std::lround(1.0 / scale));
}

// The object record as an object file holds it, and the object read back.
Bytes Record(kvoGraphicObject* o)
{
    // The null second argument asks for the object-file form of the record. Documents pass their
    // file header instead, and the two forms can differ, as the dead child test shows.
    kvoMemFile file(1024);
    EXPECT_TRUE(o->Write(&file, nullptr));
    // The bytes are copied out, since the file's buffer ends with the function.
    return Bytes(file.GetData(), file.GetData() + file.GetFileSize());
}

std::unique_ptr<kvoGraphicObject> ReadRecord(const Bytes& bytes)
{
    kvoMemFile file(bytes.data(), UINT(bytes.size()), 1024);
    // The kind word leads the record and is consumed here, so the object's own Read starts just
    // behind it. The factory needs the word first to choose the class.
    const DWORD kind = DWORD(ReadInt32(&file));
    std::unique_ptr<kvoGraphicObject> o(kvoObjectFactory::GetInstance()->CreateObjectOfKind(kind));
    // An unknown kind and a failed read both end as null, so a caller cannot tell them apart. The
    // half-read object is deleted by the unique_ptr.
    if (!o || !o->Read(&file, nullptr))
        return nullptr;
    return o;
}

// Returns a bare pointer because the tests give the rectangle straight to a plan as a child and
// never delete it themselves.
kvoRect* NewRect(kvoViewport* vp, LONG l, LONG t, LONG r, LONG b)
{
    const RECT rc{l, t, r, b};
    return new kvoRect(&rc, vp, 0x311);
}

kvoText* NewText(kvoViewport* vp)
{
    const RECT rc{100, 100, 400, 300};
    return CreateDefaultText(&rc, vp);
}

// Overwrites four bytes with the lowest first, the order of the records: 0x400043 becomes 43 00 40
// 00. The value is made unsigned before the shift so that negative numbers work too. The caller
// must leave four bytes from the offset on.
void PutInt32(Bytes& b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = BYTE(uint32_t(v) >> (8 * i));
}

} // namespace

// --- loading ------------------------------------------------------------------------------------

TEST(FloorPlan, LoadedAtOneHundredthWithItsRealSize)
{
    PlanScope s;
    std::unique_ptr<qelQVTObject> plan = s.Plan();
    EXPECT_EQ(plan->GetKind(), 0x400043u);
    // Sizes are held in tenths of a millimetre: 12000 mm is 120000.
    EXPECT_EQ(plan->GetPlanWidth(), 120000);
    EXPECT_EQ(plan->GetPlanHeight(), 90000);
    EXPECT_DOUBLE_EQ(plan->GetScale(), 0.01);
    ASSERT_EQ(plan->GetChildCount(), 1);
    EXPECT_EQ(plan->GetPictureIndex(), 0);
    auto* picture = dynamic_cast<kvoImage*>(plan->GetPicture());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetKind(), 0x103u);
    // The picture covers the real size times the scale: 120000 x 0.01 = 1200 wide and 90000 x 0.01
    // = 900 high.
    const RECT r = Bounds(picture);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1200);
    EXPECT_EQ(r.bottom, 900);
    // A null pen, so the picture gets no border of its own that could pass for a wall.
    EXPECT_EQ(picture->GetLineDraw()->GetStyle(), PS_NULL);
    CBaseImage* image = picture->GetImageDraw()->GetImage();
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->IsKindOf(CMetafileImage::GetThisClass()));
    EXPECT_EQ(s.Pool()->GetCount(), 1) << "the picture lives in the document's pool";
}

TEST(FloorPlan, OnlyFloorPlanFilesWithAReadablePictureLoad)
{
    PlanScope s;
    const Bytes good = floorplan::QvtBytes(12000, 9000);
    Bytes wrongMagic[4] = {good, good, good, good};
    // Flipping bit 0x20 changes the case of a letter, so 'q' becomes 'Q'. The check therefore has
    // to be case-sensitive, and the fourth byte has to be zero.
    for (int i = 0; i < 4; ++i)
        wrongMagic[i][size_t(i)] ^= 0x20;
    // These two lengths lie on either side of the shortest header accepted: 25 bytes pass and 24
    // do not.
    const Bytes header25(good.begin(), good.begin() + 25);
    const Bytes header24(good.begin(), good.begin() + 24);
    struct Case {
        const char* what;
        Bytes bytes;
        bool headerPasses;
        bool loads;
    };
    // The two flags differ on purpose. The header check looks at neither sizes nor picture, so a
    // zero, negative, huge or NaN size passes it and is refused only by the full load.
    const Case cases[] = {
        {"the rooms", good, true, true},
        {"24 bytes", header24, false, false},
        {"25 bytes pass the header but hold no picture", header25, true, false},
        {"q changed", wrongMagic[0], false, false},
        {"v changed", wrongMagic[1], false, false},
        {"t changed", wrongMagic[2], false, false},
        {"the zero byte changed", wrongMagic[3], false, false},
        {"a damaged picture", floorplan::QvtBytes(12000, 9000, Bytes(200, 0x55)), true, false},
        {"no width", floorplan::QvtBytes(0, 9000), true, false},
        {"a negative height", floorplan::QvtBytes(12000, -1), true, false},
        {"a width past any page", floorplan::QvtBytes(1e300, 9000), true, false},
        {"a width of NaN", floorplan::QvtBytes(std::nan(""), 9000), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(qelQVTObject::ReadFileHeader(c.bytes.data(), c.bytes.size(), nullptr), BOOL(c.headerPasses));
        // A new plan for each case, so that the child count below comes from this load alone.
        qelQVTObject plan(nullptr, nullptr, nullptr, 0x311);
        EXPECT_EQ(plan.LoadFile(s.Qvt("case.qvt", c.bytes).c_str(), s.Viewport(), s.Pool(), 0x311), BOOL(c.loads));
        EXPECT_EQ(plan.GetChildCount(), c.loads ? 1 : 0);
        // The pool is shared by all turns, yet a refused file expects 0 even after the good one
        // loaded. That holds because the plan dies at the end of its turn and its picture leaves
        // the pool with it.
        EXPECT_EQ(s.Pool()->GetCount(), c.loads ? 1 : 0) << "a refused file leaves nothing in the pool";
    }
    qelQVTObject plan(nullptr, nullptr, nullptr, 0x311);
    // A file known to load, so that the last refusal below can only come from the missing pool.
    const std::string path = s.Qvt("good.qvt", good);
    EXPECT_FALSE(plan.LoadFile(TempPath("missing.qvt").c_str(), s.Viewport(), s.Pool(), 0x311));
    EXPECT_FALSE(plan.LoadFile(nullptr, s.Viewport(), s.Pool(), 0x311));
    EXPECT_FALSE(plan.LoadFile(path.c_str(), s.Viewport(), nullptr, 0x311)) << "no pool, no plan";
}

TEST(FloorPlan, CreateFromFileGivesThePlanAtTheAskedScale)
{
    PlanScope s;
    const std::string path = s.Qvt("plan.qvt", floorplan::QvtBytes(12000, 9000));
    // The last argument is the denominator, not the scale: 50 means 1/50. The caller owns the plan
    // returned.
    std::unique_ptr<qelQVTObject> plan(qelQVTObject::CreateFromFile(path.c_str(), s.Viewport(), s.Pool(), 50));
    ASSERT_TRUE(plan);
    EXPECT_EQ(Denominator(plan->GetScale()), 50);
    // 120000 / 50 = 2400 for the whole plan, whose only child is the picture.
    EXPECT_EQ(Bounds(plan.get()).right, 2400);
    EXPECT_EQ(plan->GetOwnerViewport(), s.Viewport());
    EXPECT_FALSE(qelQVTObject::CreateFromFile(TempPath("missing.qvt").c_str(), s.Viewport(), s.Pool(), 100));
}

// --- scale --------------------------------------------------------------------------------------

TEST(FloorPlan, AScaleSetIsStoredAsDrawnAndAResizeLandsOnAMultipleOfTen)
{
    PlanScope s;
    struct Case {
        int asked;
        // Expected sizes are cut, not rounded: 120000 / 73 = 1643.8 gives 1643, and 90000 / 104 =
        // 865.4 gives 865.
        int pictureWidth;
        int pictureHeight;
        int stored;
    };
    // 1/75 used to be stored as 1/80 while the picture showed 1/75.
    const Case cases[] = {{100, 1200, 900, 100}, {75, 1600, 1200, 75},  {73, 1643, 1232, 73},
                          {50, 2400, 1800, 50},  {104, 1153, 865, 104}, {10, 12000, 9000, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // Each case starts from a plan at 1/100, so no scale carries over from the case before.
        std::unique_ptr<qelQVTObject> plan = s.Plan();
        plan->SetScale(1.0 / c.asked);
        const RECT r = Bounds(plan->GetPicture());
        EXPECT_EQ(r.right - r.left, c.pictureWidth);
        EXPECT_EQ(r.bottom - r.top, c.pictureHeight);
        // A scale that was set is exempt from the rounding to tens, so 73 and 104 stay as they
        // are.
        EXPECT_EQ(Denominator(plan->GetScale()), c.stored);
        // And stays so through the recalculations that follow any edit.
        plan->Recalc();
        // The same must hold after a round trip: a recalculation of the object read back must not
        // turn 73 into 70.
        std::unique_ptr<kvoGraphicObject> back = ReadRecord(Record(plan.get()));
        ASSERT_TRUE(back);
        AsFloorPlan(back.get())->Recalc();
        EXPECT_EQ(Denominator(AsFloorPlan(back.get())->GetScale()), c.stored);
    }
    // Resized rather than set: the picture's width alone decides.
    std::unique_ptr<qelQVTObject> plan = s.Plan();
    // The integer division gives 1643, the same width the case of 73 has above. The height stays
    // at 900, which taken alone would mean 1/100.
    const RECT r{0, 0, 120000 / 73, 900};
    // Setting the rectangle on the picture goes round the plan's SetScale, so the plan learns of
    // the new size only when it recalculates.
    static_cast<kvoRect*>(plan->GetPicture())->SetRect(&r, s.Viewport(), 0x311);
    plan->Recalc();
    // 120000 / 1643 = 73.04, and the nearest multiple of ten is 70.
    EXPECT_EQ(Denominator(plan->GetScale()), 70);
}

TEST(FloorPlan, AScaleWithoutAnAnswerKeepsTheLastOne)
{
    PlanScope s;
    std::unique_ptr<qelQVTObject> plan = s.Plan();
    // Wider than a fifth of the plan: N would be 0.
    plan->SetScale(0.5);
    // 1/2 rounded to a multiple of ten would be 1/0, so the value asked for stays.
    EXPECT_DOUBLE_EQ(plan->GetScale(), 0.5);
    // Back to a known scale, so that the check after the children are gone can tell a kept value
    // from a changed one.
    plan->SetScale(0.01);
    // No picture left: nothing to measure.
    plan->RemoveAllChildren();
    // Removing the children also resets the index, so it cannot point at a child that no longer
    // exists.
    EXPECT_EQ(plan->GetPictureIndex(), -1);
    plan->UpdateScale();
    EXPECT_DOUBLE_EQ(plan->GetScale(), 0.01);

    // A record of a plan without a width reads, and keeps its scale.
    std::unique_ptr<qelQVTObject> flat = s.Plan();
    // StoreScale changes the number alone and leaves the picture at its 1/100 size. If the scale
    // were measured again, the result would differ from 300 and show.
    flat->StoreScale(1.0 / 300);
    Bytes record = Record(flat.get());
    // The record ends with width, height and picture index, four bytes each, so the width starts
    // 12 bytes before the end.
    PutInt32(record, record.size() - 12, 0);
    std::unique_ptr<kvoGraphicObject> back = ReadRecord(record);
    ASSERT_TRUE(back);
    auto* read = AsFloorPlan(back.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetPlanWidth(), 0);
    // With a width of 0 there is no ratio to take from the picture, so the recalculation has to
    // leave the stored scale alone.
    read->Recalc();
    EXPECT_EQ(Denominator(read->GetScale()), 300);
}

TEST(FloorPlan, ACloneKeepsItsSourcesScale)
{
    PlanScope s;
    std::unique_ptr<qelQVTObject> plan = s.Plan();
    // A second child, so that the test sees the whole list copied and not just the picture.
    plan->AddChild(NewText(s.Viewport()));
    // Stored and not set, so that the number and the picture disagree. A clone that measured its
    // picture would come out at 1/100.
    plan->StoreScale(1.0 / 75);
    std::unique_ptr<kvoGraphicObject> copy(plan->Clone());
    auto* clone = AsFloorPlan(copy.get());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetKind(), 0x400043u);
    EXPECT_DOUBLE_EQ(clone->GetScale(), 1.0 / 75) << "not the 1/100 its picture would give";
    EXPECT_EQ(clone->GetPlanWidth(), 120000);
    EXPECT_EQ(clone->GetPlanHeight(), 90000);
    EXPECT_EQ(clone->GetPictureIndex(), 0);
    ASSERT_EQ(clone->GetChildCount(), 2);
    // The children are copied too. Sharing them would leave two plans holding the same object.
    EXPECT_NE(clone->GetChild(0), plan->GetChild(0));
    // The copied children must name the clone as parent, not the plan they were copied from.
    EXPECT_EQ(clone->GetChild(1)->GetParent(), clone);
}

TEST(FloorPlan, ACornerDragKeepsTheProportionsUnlessShift)
{
    PlanScope s;
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift);
        std::unique_ptr<qelQVTObject> plan = s.Plan();
        // Free resizing, which would swap what Shift does for a rectangle.
        plan->SetFreeResize(TRUE);
        // Handle 4 is the bottom right corner here, which is why the drag below starts at (1200,
        // 900), the far corner of a plan at 1/100.
        kvoHandle* corner = plan->GetFrameHandle(4);
        ASSERT_TRUE(corner);
        plan->BeginTrack(5, corner);
        // The end point breaks the 4 : 3 shape on purpose: 600 to the right but only 100 down.
        const POINT start{1200, 900}, end{1800, 1000};
        // The flags are those of a Windows mouse message: 0x1 is the left button and 0x4 is Shift,
        // so 0x5 is a drag with Shift held.
        plan->Track(&start, &end, shift ? 0x5u : 0x1u, corner, nullptr);
        plan->EndTrack(5, corner);
        const RECT r = Bounds(plan.get());
        if (shift) {
            EXPECT_EQ(r.right, 1800);
            EXPECT_EQ(r.bottom, 1000);
        } else {
            EXPECT_EQ(r.right, 1800);
            // The width leads: 1800 x 900 / 1200 = 1350, and the dragged height of 1000 is
            // dropped.
            EXPECT_EQ(r.bottom, 1350) << "3 : 4 kept";
        }
        // Both turns expect the same scale because only the width is measured. With Shift the
        // height of 1000 alone would give 1/90.
        EXPECT_EQ(Denominator(plan->GetScale()), 70) << "1800 of 120000 is 1/66.7";
    }
}

TEST(FloorPlan, ItDrawsItsWalls)
{
    PlanScope s;
    std::unique_ptr<qelQVTObject> plan = s.Plan();
    // Larger than the plan's 1200 x 900, so that there is a strip outside it to look at.
    QImage image(1300, 1000, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the device context before the pixels are read, so the image is no
        // longer being painted on.
        CDC dc;
        dc.CreateForImage(&image);
        plan->OnDraw(&dc);
        dc.Flush();
    }
    // The picture is 12 units a metafile pixel: walls at 5 and 50 (60, 600).
    EXPECT_LT(qGray(image.pixel(60, 450)), 80) << "outer wall";
    // Limits of 80 and 200 in place of exact colours leave room for lines that are blended at
    // their edges.
    EXPECT_LT(qGray(image.pixel(600, 300)), 80) << "inner wall";
    EXPECT_GT(qGray(image.pixel(300, 300)), 200) << "inside a room";
    EXPECT_GT(qGray(image.pixel(1250, 950)), 200) << "beyond the plan";
}

// --- records ------------------------------------------------------------------------------------

TEST(FloorPlan, TheObjectRecordKeepsSizeScaleAndPicture)
{
    PlanScope s;
    std::unique_ptr<qelQVTObject> plan = s.Plan();
    // Index -1 puts the rectangle in front of the picture, which makes the picture child 1. The
    // index is set to match on the next line.
    plan->InsertChild(-1, NewRect(s.Viewport(), 10, 10, 200, 200));
    plan->SetPictureIndex(1);
    // A scale the picture does not show, so that it can only come back from the record itself.
    plan->StoreScale(1.0 / 75);
    const Bytes record = Record(plan.get());
    // The tail after the children: scale, width, height, picture index.
    const size_t tail = record.size() - 20;
    // The kind 0x400043 with its lowest byte first.
    EXPECT_EQ(Bytes(record.begin(), record.begin() + 4), (Bytes{0x43, 0, 0x40, 0}));
    // Starts 8 bytes into the tail, behind the scale, and holds just the three integers.
    kvoMemFile tailFile(record.data() + tail + 8, 12, 16);
    EXPECT_EQ(ReadInt32(&tailFile), 120000);
    EXPECT_EQ(ReadInt32(&tailFile), 90000);
    EXPECT_EQ(ReadInt32(&tailFile), 1);

    std::unique_ptr<kvoGraphicObject> back = ReadRecord(record);
    ASSERT_TRUE(back);
    auto* read = AsFloorPlan(back.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetChildCount(), 2);
    EXPECT_EQ(read->GetPictureIndex(), 1);
    EXPECT_DOUBLE_EQ(read->GetScale(), 1.0 / 75);
    EXPECT_EQ(read->GetPlanWidth(), 120000);
    EXPECT_EQ(read->GetPlanHeight(), 90000);
    // Writing the object read back must give the same bytes, which also covers the fields not
    // compared one by one above.
    EXPECT_EQ(Record(read), record);
}

TEST(FloorPlan, DamagedRecordsFailWhole)
{
    PlanScope s;
    std::unique_ptr<qelQVTObject> plan = s.Plan();
    auto* odd = NewRect(s.Viewport(), 10, 10, 200, 200);
    plan->AddChild(odd);
    // Taken before anything is damaged, as the source of the cuts below.
    const Bytes good = Record(plan.get());

    // A child of a kind no class answers to.
    odd->SetKind(0x80000000);
    const Bytes unknownChild = Record(plan.get());
    // The kind is put back so that the records written further down fail or pass for their own
    // reason.
    odd->SetKind(0x3);
    // One unreadable child makes the whole plan fail; it is not dropped in silence.
    EXPECT_FALSE(ReadRecord(unknownChild));

    // A picture index that names no child reads as none.
    plan->SetPictureIndex(7);
    // The plan has two children, so 7 is out of range. Unlike the damage above, this costs only
    // the index and the plan still loads.
    std::unique_ptr<kvoGraphicObject> back = ReadRecord(Record(plan.get()));
    ASSERT_TRUE(back);
    EXPECT_EQ(AsFloorPlan(back.get())->GetPictureIndex(), -1);

    // Cut anywhere in the tail or the children: no object.
    for (size_t cut : {good.size() - 1, good.size() - 4, good.size() - 12, good.size() - 20, good.size() / 2}) {
        SCOPED_TRACE(cut);
        // The cuts drop the last byte, the index, everything from the width on, the whole tail,
        // and half of the record.
        EXPECT_FALSE(ReadRecord(Bytes(good.begin(), good.begin() + long(cut))));
    }
    plan->SetPictureIndex(0);
    // The uncut bytes still load, so the refusals above came from the cuts and not from the state
    // of the scope.
    EXPECT_TRUE(ReadRecord(good));
}

// --- documents and the clipboard -----------------------------------------------------------------

TEST(FloorPlan, ADocumentKeepsThePlan)
{
    const std::string path = TempPath("plan.kzb");
    {
        // The block closes the first document and its pool, so what is loaded afterwards can come
        // only from the file.
        PlanScope s;
        std::unique_ptr<qelQVTObject> plan = s.Plan();
        plan->AddChild(NewText(s.Viewport()));
        plan->SetScale(1.0 / 50);
        // Moved off the origin, so that a lost position would show.
        SIZE move{300, 200};
        plan->MoveBy(&move);
        // The page takes over the plan, hence the release.
        s.doc.GetCanvas()->GetPage(0)->AddChild(plan.release());
        ASSERT_TRUE(s.doc.OnSaveDocument(path.c_str())) << s.doc.GetErrorMessage().GetString();
    }
    PlanScope s;
    kvoDocument doc;
    // Reading creates objects through the factory, so it must know the document being opened and
    // not the one inside the scope.
    kvoObjectFactory::GetInstance()->SetDocument(&doc);
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str())) << doc.GetErrorMessage().GetString();
    kvoPaper* page = doc.GetCanvas()->GetPage(0);
    ASSERT_EQ(page->GetChildCount(), 1);
    auto* plan = AsFloorPlan(page->GetChild(0));
    ASSERT_TRUE(plan);
    EXPECT_EQ(Denominator(plan->GetScale()), 50);
    EXPECT_EQ(plan->GetPlanWidth(), 120000);
    EXPECT_EQ(plan->GetPlanHeight(), 90000);
    EXPECT_EQ(plan->GetPictureIndex(), 0);
    ASSERT_EQ(plan->GetChildCount(), 2);
    // The move carried the picture along: left is 300, and the width is still 120000 / 50 = 2400.
    const RECT r = Bounds(plan->GetPicture());
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.right - r.left, 2400);
    auto* picture = dynamic_cast<kvoImage*>(plan->GetPicture());
    ASSERT_TRUE(picture && picture->GetImageDraw() && picture->GetImageDraw()->GetImage());
    // The picture is still a metafile after the trip, not turned into a bitmap.
    EXPECT_TRUE(picture->GetImageDraw()->GetImage()->IsKindOf(CMetafileImage::GetThisClass()));
}

TEST(FloorPlan, DocumentsBeforeThePictureIndexTakeTheLastPicture)
{
    struct Case {
        int version;
        int expected;
    };
    // The two versions lie on either side of the change. A file of 91500 has no index, so the last
    // picture is taken. A file of 91510 brings its own index, 0.
    for (const Case c : {Case{91500, 2}, Case{91510, 0}}) {
        SCOPED_TRACE(c.version);
        const std::string path = TempPath("old_plan.kzb");
        {
            PlanScope s;
            std::unique_ptr<qelQVTObject> plan = s.Plan();
            // The rectangle lies between the two pictures, so the expected 2 is a place among all
            // children. Counted among pictures alone it would be 1.
            plan->AddChild(NewRect(s.Viewport(), 10, 10, 200, 200));
            auto* second = new kvoImage(s.Pool(), nullptr, s.Viewport());
            second->SetImage(s.Pool(), MakePicture(8, 6), FALSE);
            const RECT small{0, 0, 80, 60};
            second->SetRect(&small, s.Viewport(), 0x311);
            plan->AddChild(second);
            s.doc.GetCanvas()->GetPage(0)->AddChild(plan.release());
            // The version in the header decides which form is written, so it has to be set before
            // the save.
            s.doc.GetFileHeader()->SetVersion(c.version);
            ASSERT_TRUE(s.doc.OnSaveDocument(path.c_str())) << s.doc.GetErrorMessage().GetString();
        }
        PlanScope s;
        kvoDocument doc;
        kvoObjectFactory::GetInstance()->SetDocument(&doc);
        ASSERT_TRUE(doc.OnOpenDocument(path.c_str())) << doc.GetErrorMessage().GetString();
        auto* plan = AsFloorPlan(doc.GetCanvas()->GetPage(0)->GetChild(0));
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->GetChildCount(), 3);
        EXPECT_EQ(plan->GetPictureIndex(), c.expected);
    }
}

TEST(FloorPlan, ADeadChildIsLeftOutOfTheDocumentOnly)
{
    const std::string path = TempPath("dead_child.kzb");
    // Declared outside the block because the objects counted in it are gone when the check is
    // made.
    size_t recordChildren = 0;
    {
        PlanScope s;
        std::unique_ptr<qelQVTObject> plan = s.Plan();
        auto* dead = NewRect(s.Viewport(), 10, 10, 200, 200);
        // Below the picture, so that the picture's place changes.
        plan->InsertChild(-1, dead);
        plan->SetPictureIndex(1);
        plan->AddChild(NewRect(s.Viewport(), 20, 20, 300, 300));
        // The flag is cleared after the insertion, so the child is in the list but not live when
        // the plan is written.
        dead->SetFlags(dead->GetFlags() & ~KVO_LIVE);
        // An object record keeps the dead child, so three children come back here and two from the
        // document.
        std::unique_ptr<kvoGraphicObject> fromRecord = ReadRecord(Record(plan.get()));
        ASSERT_TRUE(fromRecord);
        recordChildren = size_t(AsFloorPlan(fromRecord.get())->GetChildCount());
        s.doc.GetCanvas()->GetPage(0)->AddChild(plan.release());
        ASSERT_TRUE(s.doc.OnSaveDocument(path.c_str()));
    }
    PlanScope s;
    kvoDocument doc;
    kvoObjectFactory::GetInstance()->SetDocument(&doc);
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str())) << doc.GetErrorMessage().GetString();
    auto* plan = AsFloorPlan(doc.GetCanvas()->GetPage(0)->GetChild(0));
    ASSERT_TRUE(plan);
    EXPECT_EQ(recordChildren, 3u);
    EXPECT_EQ(plan->GetChildCount(), 2);
    // The index was 1. One child in front of the picture was not stored, so 1 - 1 = 0. Written
    // unchanged, it would name the second rectangle.
    EXPECT_EQ(plan->GetPictureIndex(), 0) << "still the picture, at its place among the stored";
    EXPECT_EQ(plan->GetPicture()->GetKind(), 0x103u);
}

TEST(FloorPlan, ADocumentWithAnUnknownChildIsRefusedNotMisread)
{
    const std::string path = TempPath("unknown_child.kzb");
    {
        PlanScope s;
        std::unique_ptr<qelQVTObject> plan = s.Plan();
        auto* odd = NewRect(s.Viewport(), 10, 10, 200, 200);
        plan->AddChild(odd);
        // The kind is changed after the rectangle is in the plan. The save still succeeds, and
        // only the reading finds out.
        odd->SetKind(0x80000000);
        s.doc.GetCanvas()->GetPage(0)->AddChild(plan.release());
        ASSERT_TRUE(s.doc.OnSaveDocument(path.c_str()));
    }
    PlanScope s;
    kvoDocument doc;
    EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
    // The refusal must also leave a message for the user.
    EXPECT_FALSE(doc.GetErrorMessage().IsEmpty());
}

TEST(FloorPlan, WithoutThePalettesADocumentHoldingAPlanIsRefused)
{
    const std::string path = TempPath("plan_no_palettes.kzb");
    {
        PlanScope s;
        s.doc.GetCanvas()->GetPage(0)->AddChild(s.Plan().release());
        ASSERT_TRUE(s.doc.OnSaveDocument(path.c_str()));
    }
    // Only the factory this time. The scope above withdrew its palette services when it closed, so
    // nothing can build a plan.
    FactoryScope factory;
    kvoDocument doc;
    EXPECT_FALSE(doc.OnOpenDocument(path.c_str())) << "the stand-in makes no plan";
}

TEST(FloorPlan, TheClipboardCarriesThePlan)
{
    PlanScope s;
    // Collects message boxes, so that an unexpected one shows up as a failed check further down.
    MessageCatcher messages;
    // TRUE makes the array own its objects, so the plan can be released into it.
    qelOwnedPtrArray<kvoGraphicObject> objects(TRUE);
    std::unique_ptr<qelQVTObject> plan = s.Plan();
    plan->InsertChild(-1, NewRect(s.Viewport(), 10, 10, 200, 200));
    plan->SetPictureIndex(1);
    plan->SetScale(1.0 / 60);
    objects.Add(plan.release());
    // Emptied first, so that the paste cannot succeed on something an earlier test left there.
    QGuiApplication::clipboard()->clear();
    s.doc.CopyToClipboard(objects);
    qelOwnedPtrArray<kvoGraphicObject> pasted(TRUE);
    s.doc.PasteFromClipboard(pasted);
    ASSERT_EQ(pasted.GetCount(), 1);
    EXPECT_TRUE(messages.texts.empty());
    auto* back = AsFloorPlan(pasted.GetAt(0));
    ASSERT_TRUE(back);
    EXPECT_EQ(Denominator(back->GetScale()), 60);
    EXPECT_EQ(back->GetPlanWidth(), 120000);
    EXPECT_EQ(back->GetPlanHeight(), 90000);
    // The rectangle in front of the picture makes the right answer 1, which a default of 0 would
    // miss.
    EXPECT_EQ(back->GetPictureIndex(), 1);
    auto* picture = dynamic_cast<kvoImage*>(back->GetPicture());
    ASSERT_TRUE(picture && picture->GetImageDraw()->GetImage());
    EXPECT_TRUE(picture->GetImageDraw()->GetImage()->IsKindOf(CMetafileImage::GetThisClass()));
}

// --- the palette services -----------------------------------------------------------------------

TEST(FloorPlan, ThePaletteServicesAnswerForPlansOnly)
{
    PlanScope s;
    std::unique_ptr<qelQVTObject> plan = s.Plan();
    kvoPaletteServices* services = GetPaletteServices();
    // Goes through the factory and not to the services directly, so the way from kind to plan is
    // tested too.
    std::unique_ptr<kvoGraphicObject> made(kvoObjectFactory::GetInstance()->CreateObjectOfKind(0x400043));
    ASSERT_TRUE(AsFloorPlan(made.get()));
    EXPECT_EQ(made->GetOwnerViewport(), s.Viewport());
    int w = 0, h = 0;
    EXPECT_TRUE(services->GetFloorPlanSize(plan.get(), &w, &h));
    EXPECT_EQ(w, 120000);
    EXPECT_EQ(h, 90000);
    // The current floor is the picture child itself, not a copy.
    EXPECT_EQ(services->GetFloorPlanCurrentFloor(plan.get()), plan->GetPicture());
    const RECT small{0, 0, 10, 10};
    kvoRect rect(&small, s.Viewport(), 0x311);
    // Any other object gets a refusal, so callers can ask without checking the kind first.
    EXPECT_FALSE(services->GetFloorPlanSize(&rect, &w, &h));
    EXPECT_EQ(services->GetFloorPlanCurrentFloor(&rect), nullptr);
    services->SetPendingFloorPlanCategory("3LDK");
    // Set through the interface and read from the scope's own object, which shows that both are
    // the same services.
    EXPECT_STREQ(s.services.GetPendingFloorPlanCategory().GetString(), "3LDK");
}

// An outside reader takes the fixture's picture bytes as a metafile too.
TEST(FloorPlan, TheFixturePictureIsAMetafileToOtherReaders)
{
    const Bytes emf = floorplan::RoomsMetafile();
    const std::string in = TempPath("rooms.emf"), out = TempPath("rooms.svg");
    floorplan::WriteBytes(in, emf);
    bool ok = false;
    // The tool's output is kept so that a failed run can say why.
    const QString said =
        RunTool("emf2svg-conv", {"-i", QString::fromStdString(in), "-o", QString::fromStdString(out)}, &ok);
    ASSERT_TRUE(ok) << said.toStdString();
    QFile svg(QString::fromStdString(out));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("<svg"));
}
