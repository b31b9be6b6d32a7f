// The picture editor's engine: turns, crop, erase, the one-step history in
// temporary PNG files, and the view rendered into the back buffer.
#include "PictureTestSupport.h"

#include "output/CPictureEditEngine.h"
#include "output/PictureConvert.h"
#include "platform/system/FileSystem.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <QColor>
#include <QImage>

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

const cv::Vec3b kWhite(255, 255, 255);

// The tests share one way to get a loaded engine. The engines are locals of the test bodies, so
// they are destroyed while root, a member of the fixture, still stands.
class PictureEngineTest : public testing::Test {
protected:
    // A fresh engine on a 200 x 150 work space, loaded with picture.
    std::unique_ptr<CPictureEditEngine> Load(const cv::Mat& picture)
    {
        const std::string file = root.path("picture.png");
        // EXPECT_ and not ASSERT_: the ASSERT_ macros return without a value, which does not
        // compile in a function that returns an engine. A failed load is reported and the test
        // body still runs on.
        EXPECT_TRUE(WritePicture(file, picture));
        auto engine = std::make_unique<CPictureEditEngine>();
        // The positions in the tests rest on this size: a 60 x 40 picture at zoom 100 starts at
        // ((200 - 60) / 2, (150 - 40) / 2) = (70, 55).
        engine->AttachWorkSpace(RECT{0, 0, 200, 150});
        EXPECT_EQ(engine->LoadPictureFile(file.c_str()), 0);
        return engine;
    }
    // Takes x before y and swaps them, since cv::Mat::at wants the row first. The template
    // argument must match the image: three channels of 8 bits, blue first.
    static cv::Vec3b At(const CPictureEditEngine& e, int x, int y) { return e.GetImage().at<cv::Vec3b>(y, x); }
    static QColor Shown(const CPictureEditEngine& e, int x, int y) { return QColor(e.GetBackBuffer().pixel(x, y)); }

    ScopedDataRoot root;
};

TEST_F(PictureEngineTest, QuarterTurnsMovePixelsAndOnlyExactQuartersTakeThatPath)
{
    // Unequal sides make a swapped size visible, and NumberedPicture gives pixel (x, y) the bytes
    // x, y and x + y, so a pixel that lands in the wrong place is noticed.
    const cv::Mat picture = NumberedPicture(40, 20);
    {
        auto e = Load(picture);
        // A negative angle turns clockwise. With height 20, pixel (13, 7) must arrive at column 20
        // - 1 - 7 = 12, row 13.
        ASSERT_EQ(e->RotatePicture(-90), 1);
        ASSERT_EQ(e->GetPictureSize(), CSize(20, 40));
        // Clockwise: row y, column x goes to row x, column height - 1 - y.
        for (int y : {0, 7, 19})
            for (int x : {0, 13, 39})
                EXPECT_EQ(At(*e, 20 - 1 - y, x), picture.at<cv::Vec3b>(y, x)) << x << "," << y;
        EXPECT_EQ(e->GetCanvasSide(), int(std::sqrt(40.0 * 40 + 20 * 20)) + 2);
    }
    {
        // A fresh engine, so that this turn starts from the picture as loaded. Pixel (13, 7) must
        // now arrive at column 7, row 40 - 1 - 13 = 26.
        auto e = Load(picture);
        ASSERT_EQ(e->RotatePicture(90), 1);
        ASSERT_EQ(e->GetPictureSize(), CSize(20, 40));
        // Counter-clockwise: it goes to row width - 1 - x, column y.
        for (int y : {0, 7, 19})
            for (int x : {0, 13, 39})
                EXPECT_EQ(At(*e, y, 40 - 1 - x), picture.at<cv::Vec3b>(y, x)) << x << "," << y;
    }
    {
        // 90.7 is a turn like any other: the box of its bounds, white corners.
        auto e = Load(picture);
        ASSERT_EQ(e->RotatePicture(90.7), 1);
        // The expected size comes from the engine's own bounds, so this checks that the turn and
        // GetRotatedBounds agree; a size other than 20 x 40 shows that 90.7 was not taken for a
        // quarter.
        const RECT b = CPictureEditEngine::GetRotatedBounds(90.7, 0, 0, 40, 20);
        EXPECT_EQ(e->GetPictureSize(), CSize(b.right, b.bottom));
        EXPECT_NE(e->GetPictureSize(), CSize(20, 40));
        EXPECT_EQ(At(*e, 0, 0), kWhite);
    }
}

TEST_F(PictureEngineTest, TurnByAnyAngleHasTheSizeOfItsBoundsAndWhiteCorners)
{
    auto e = Load(SolidPicture(100, 50, cv::Scalar(200, 40, 10)));
    ASSERT_EQ(e->RotatePicture(30), 1);
    // The halves 50 and 25 turned by 30 degrees, two pixels added.
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    // Width: 50 * 0.866 + 25 * 0.5 = 55.8, doubled and two added is 113.6, cut to 113. Height: 50
    // * 0.5 + 25 * 0.866 = 46.65, which gives 95.3, cut to 95.
    const int w = int(2 * (50 * c + 25 * s) + 2), h = int(2 * (50 * s + 25 * c) + 2);
    ASSERT_EQ(e->GetPictureSize(), CSize(w, h));
    EXPECT_EQ(CSize(w, h), CSize(113, 95));
    for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
        EXPECT_EQ(At(*e, x, y), kWhite) << x << "," << y;
    EXPECT_EQ(At(*e, w / 2, h / 2), cv::Vec3b(200, 40, 10));
    // Turning again is limited by the canvas side of the loaded picture.
    ASSERT_EQ(e->RotatePicture(45), 1);
    // The root of 12500 is 111.8, so the side is 113. The 113 x 95 picture turned by 45 degrees
    // would need more than 140 pixels either way; it is held to 113, because the canvas side stays
    // that of the 100 x 50 picture.
    const int side = int(std::sqrt(100.0 * 100 + 50 * 50)) + 2;
    EXPECT_EQ(e->GetCanvasSide(), side);
    EXPECT_EQ(e->GetPictureSize(), CSize(side, side));
}

TEST_F(PictureEngineTest, RotatedBoundsKeepTheSizeOfQuarterTurnsOfEvenPictures)
{
    struct Case {
        double degrees;
        int w, h;
        LONG bw, bh;
    };
    // Even sides come back exact at quarter turns, without the two added pixels. The picture with
    // the odd side 101 gets the padded size: 102 x 52 agrees with halves cut to 50 and 25,
    // doubled, plus two.
    for (const Case& c : {Case{90, 100, 50, 50, 100}, Case{180, 100, 50, 100, 50}, Case{-90, 64, 32, 32, 64},
                          Case{180, 101, 50, 102, 52}, Case{30, 100, 50, 113, 95}}) {
        const RECT r = CPictureEditEngine::GetRotatedBounds(c.degrees, 0, 0, c.w, c.h);
        EXPECT_EQ(CSize(r.right, r.bottom), CSize(c.bw, c.bh)) << c.degrees << " " << c.w << "x" << c.h;
    }
    // The tolerance lies between 5e-6 and 2e-5. The last pair differs by more than a float can
    // hold and must still count as different.
    EXPECT_TRUE(CPictureEditEngine::NearlyEqual(1.0, 1.0 + 5e-6));
    EXPECT_FALSE(CPictureEditEngine::NearlyEqual(1.0, 1.0 + 2e-5));
    EXPECT_FALSE(CPictureEditEngine::NearlyEqual(0, 1e300));
}

TEST_F(PictureEngineTest, HistoryKeepsOneUndoAndOneRedoStep)
{
    auto e = Load(SolidPicture(30, 20, cv::Scalar(10, 20, 30)));
    // A turn by 0 records nothing.
    ASSERT_EQ(e->RotatePicture(0), 1);
    EXPECT_EQ(e->GetUndoFiles().size(), 1u);
    const CString loaded = e->GetCurrentStepFile();

    ASSERT_EQ(e->RotatePicture(90), 1);
    const CString turned = e->GetCurrentStepFile();
    // The turned picture is 20 wide and centred in 200, so it begins at x = 90. The range starts
    // there and runs past the other edges, which means that the erase covers the whole picture.
    e->SetSelection(RECT{e->GetBackBuffer().width() / 2 - 10, 0, 300, 300});
    ASSERT_TRUE(e->EraseSelection());
    // The load and the first turn filled the two places, the erase pushed out the loaded step, and
    // this turn pushes out the first turn. What stays is the erased picture at index 0 and the
    // newest at index 1.
    ASSERT_EQ(e->RotatePicture(-90), 1);
    // Three edits: two files, the loaded one gone from disk.
    EXPECT_EQ(e->GetUndoFiles().size(), 2u);
    EXPECT_EQ(TempFilesStartingWith(CPictureEditEngine::kHistoryPrefix).size(), 2u);
    EXPECT_FALSE(FileExists(loaded));
    EXPECT_FALSE(FileExists(turned));
    EXPECT_EQ(e->GetUndoIndex(), 1);

    const CString last = e->GetCurrentStepFile();
    e->StepBack();
    e->StepBack();
    EXPECT_EQ(e->GetUndoIndex(), 0);
    // Step 0 is the erased picture, still 20 x 30 because the last turn came after it. Zero means
    // success here, as it does for LoadPictureFile.
    ASSERT_EQ(e->ReloadCurrentStep(), 0);
    EXPECT_EQ(e->GetPictureSize(), CSize(20, 30));
    e->StepForward();
    e->StepForward();
    EXPECT_EQ(e->GetCurrentStepFile(), last);
    e->StepBack();
    ASSERT_EQ(e->ReloadCurrentStep(), 0);

    // An edit after an undo loses the redo step, file and all.
    ASSERT_EQ(e->RotatePicture(90), 1);
    EXPECT_FALSE(FileExists(last));
    EXPECT_EQ(e->GetUndoFiles().size(), 2u);
    for (const CString& f : e->GetUndoFiles())
        EXPECT_TRUE(FileExists(f));

    e->DeleteTempFiles();
    EXPECT_TRUE(TempFilesStartingWith(CPictureEditEngine::kHistoryPrefix).empty());
}

// Unlike DeleteTempFiles, which clears the history from disk, the destructor spares the current
// step, so its file can still be used after the engine is gone.
TEST_F(PictureEngineTest, TheEngineLeavesOnlyItsResultBehindWhenDeleted)
{
    auto e = Load(SolidPicture(30, 20, cv::Scalar(10, 20, 30)));
    ASSERT_EQ(e->RotatePicture(90), 1);
    const CString result = e->GetCurrentStepFile();
    e.reset();
    EXPECT_EQ(TempFilesStartingWith(CPictureEditEngine::kHistoryPrefix).size(), 1u);
    EXPECT_TRUE(FileExists(result));
}

TEST_F(PictureEngineTest, HistoryFilesAreEightBitColourPngsOfThePicture)
{
    auto e = Load(SolidPicture(37, 21, cv::Scalar(0, 128, 255)));
    ASSERT_EQ(e->RotatePicture(90), 1);
    ASSERT_EQ(e->GetUndoFiles().size(), 2u);
    // Identify's text is width, height, colour space and bits per channel. Step 0 is the loaded
    // picture, step 1 the turned one with its sides swapped.
    EXPECT_EQ(Identify(NativePath(e->GetUndoFiles()[0])), "37 21 sRGB 8");
    EXPECT_EQ(Identify(NativePath(e->GetUndoFiles()[1])), "21 37 sRGB 8");
}

TEST_F(PictureEngineTest, AHistoryFileThatCannotBeWrittenIsReportedAndChangesNothing)
{
    auto e = Load(SolidPicture(30, 20, cv::Scalar(10, 20, 30)));
    const CString current = e->GetCurrentStepFile();
    const std::string other = root.path("other.png");
    // Written while the root still works, so that the load below fails for lack of a history file
    // and not for lack of a picture.
    ASSERT_TRUE(WritePicture(other, SolidPicture(8, 6, cv::Scalar(1, 2, 3))));
    {
        // A data root below a plain file leaves no temporary folder.
        ASSERT_TRUE(WriteFile(root.path("plain"), "x"));
        ScopedDataRoot unusable(root.path("plain") + "/below");
        // A load writes its step's file behind the first paint, but takes its
        // name first: a folder that takes no file refuses the picture at once.
        EXPECT_EQ(e->LoadPictureFile(other.c_str()), 1);
        // Success is told differently by the methods: a load returns 0, a turn returns 1, and
        // crop, erase and SaveHistoryStep return true. These are the failure values.
        EXPECT_EQ(e->RotatePicture(90), 0);
        e->SetSelection(RECT{0, 0, 200, 150});
        EXPECT_FALSE(e->CropToSelection());
        EXPECT_FALSE(e->EraseSelection());
        EXPECT_FALSE(e->SaveHistoryStep());
    }
    EXPECT_EQ(e->GetPictureSize(), CSize(30, 20));
    EXPECT_EQ(At(*e, 0, 0), cv::Vec3b(10, 20, 30));
    EXPECT_EQ(e->GetUndoFiles().size(), 1u);
    EXPECT_EQ(e->GetCurrentStepFile(), current);
    EXPECT_TRUE(FileExists(current));
}

TEST_F(PictureEngineTest, CropAndEraseStayInsideThePicture)
{
    // At zoom 100 a 60 x 40 picture sits centred: offset (70, 55).
    struct Case {
        const char* what;
        RECT selection;
        CSize cropped;
    };
    // The range is cut to the picture's place, 70 to 130 by 55 to 95, and at least one pixel is
    // kept either way. For {100, 60, 199, 149} columns 30 to 59 and rows 5 to 39 remain, so 30 x
    // 35. Reversed corners give 120 - 80 by 90 - 60.
    for (const Case& c : {Case{"equal points", {100, 80, 100, 80}, {1, 1}},
                          Case{"inside, reversed", {120, 90, 80, 60}, {40, 30}},
                          Case{"beyond every edge", {-50, -50, 500, 500}, {60, 40}},
                          Case{"beyond the right edge only", {100, 60, 199, 149}, {30, 35}},
                          Case{"entirely beyond the corner", {190, 140, 199, 149}, {1, 1}}}) {
        auto e = Load(NumberedPicture(60, 40));
        e->SetSelection(c.selection);
        ASSERT_TRUE(e->CropToSelection()) << c.what;
        EXPECT_EQ(e->GetPictureSize(), c.cropped) << c.what;
        EXPECT_EQ(e->GetLoadedSize(), c.cropped) << c.what;
        const RECT s = e->GetSelection();
        for (LONG x : {s.left, s.right})
            EXPECT_TRUE(x >= 70 && x <= 130) << c.what;
        for (LONG y : {s.top, s.bottom})
            EXPECT_TRUE(y >= 55 && y <= 95) << c.what;
    }
    auto e = Load(NumberedPicture(60, 40));
    // (100, 60) is pixel (30, 5), the first one erased. Its neighbours one column to the left and
    // one row up must keep their numbers.
    e->SetSelection(RECT{100, 60, 400, 400});
    ASSERT_TRUE(e->EraseSelection());
    EXPECT_EQ(At(*e, 30, 5), kWhite);
    EXPECT_EQ(At(*e, 59, 39), kWhite);
    EXPECT_EQ(At(*e, 29, 5), cv::Vec3b(29, 5, 34));
    EXPECT_EQ(At(*e, 30, 4), cv::Vec3b(30, 4, 34));
}

TEST_F(PictureEngineTest, SelectionMapsThroughZoomAndScrollOrigin)
{
    auto e = Load(NumberedPicture(400, 300));
    e->SetZoomPercent(50);
    // 200 x 150 shown on a 200 x 150 space: margins of 5 on every side.
    e->SetSelectionOrigin(POINT{0, 0});
    // At half size a shown pixel stands for two: (105 - 5) * 2 = 200 and (55 - 5) * 2 = 100.
    e->SetSelection(RECT{5, 5, 105, 55});
    POINT a, b;
    e->MapSelectionToPicture(&a, &b);
    EXPECT_EQ(CPoint(a), CPoint(0, 0));
    EXPECT_EQ(CPoint(b), CPoint(200, 100));
    e->SetZoomPercent(100);
    e->SetScrollOrigin(100, 50);
    e->SetSelectionOrigin(POINT{100, 50});
    // Take the margin off and add the scroll: 15 - 5 + 100 = 110 and 25 - 5 + 50 = 70. The second
    // point lies in the margin and counts as the first shown pixel, (100, 50). The points come
    // back in the order given, not sorted.
    e->SetSelection(RECT{15, 25, 0, 0});
    e->MapSelectionToPicture(&a, &b);
    EXPECT_EQ(CPoint(a), CPoint(110, 70));
    EXPECT_EQ(CPoint(b), CPoint(100, 50));
}

TEST_F(PictureEngineTest, ViewCentresTheSmallPictureAndFitFillsTheSpaceLessMargins)
{
    auto e = Load(SolidPicture(20, 10, cv::Scalar(0, 0, 255)));
    const QColor grey(80, 80, 80), red(255, 0, 0);
    // At zoom 100: centred at (90, 70), 20 x 10.
    EXPECT_EQ(Shown(*e, 90, 70), red);
    EXPECT_EQ(Shown(*e, 109, 79), red);
    EXPECT_EQ(Shown(*e, 89, 70), grey);
    EXPECT_EQ(Shown(*e, 110, 79), grey);
    EXPECT_EQ(Shown(*e, 90, 80), grey);
    EXPECT_EQ(Shown(*e, 0, 0), QColor(0, 0, 0));

    e->SetFitMode(true);
    // 190 / 20 against 140 / 10: 950 percent, 190 x 95 at (5, 28).
    EXPECT_EQ(e->FitToWorkSpace(), 950);
    // The smaller ratio wins: 190 / 20 is 9.5 and 140 / 10 is 14, so the picture spans the width.
    // Its top is (150 - 95) / 2 = 27.5, shown at 28, and its last row is 28 + 95 - 1 = 122.
    EXPECT_EQ(e->GetShownSize(), CSize(190, 95));
    for (auto [x, y] : {std::pair{5, 28}, {194, 28}, {5, 122}, {194, 122}, {100, 75}})
        EXPECT_EQ(Shown(*e, x, y), red) << x << "," << y;
    for (auto [x, y] : {std::pair{4, 75}, {195, 75}, {100, 27}, {100, 123}})
        EXPECT_EQ(Shown(*e, x, y), grey) << x << "," << y;
}

TEST_F(PictureEngineTest, UnreadableFilesAndHugeTurnsLeaveTheEngineAsItWas)
{
    auto e = Load(SolidPicture(30, 20, cv::Scalar(1, 2, 3)));
    // The first eight bytes are a valid PNG signature and what follows is no chunk, so going by
    // the signature alone would not be enough to refuse the file.
    ASSERT_TRUE(WriteFile(root.path("broken.png"), "\x89PNG\r\n\x1a\nnot really"));
    WritePicture(root.path("grey.png"), cv::Mat(5, 5, CV_8UC1, cv::Scalar(9)));
    for (const std::string name : {"broken.png", "grey.png", "missing.png"}) {
        EXPECT_EQ(e->LoadPictureFile(root.path(name).c_str()), 1) << name;
        EXPECT_EQ(e->GetPictureSize(), CSize(30, 20)) << name;
        EXPECT_EQ(e->GetUndoFiles().size(), 1u) << name;
    }
    // A sliver whose turning canvas would hold more pixels than a picture may.
    auto sliver = Load(SolidPicture(12000, 1, cv::Scalar(1, 2, 3)));
    // The canvas would be a square of side 12002, about 144 million pixels, though the picture
    // itself has 12000. The turn is refused and no step is recorded.
    EXPECT_EQ(sliver->RotatePicture(30), 0);
    EXPECT_EQ(sliver->GetPictureSize(), CSize(12000, 1));
    EXPECT_EQ(sliver->GetUndoFiles().size(), 1u);
}

TEST(PictureConvert, BitmapsAndImagesCarryTheSamePixels)
{
    // A row of 7 pixels is 21 bytes, which a DIB pads to 24, so a copy that ignored the padding
    // would shear the picture.
    const cv::Mat picture = NumberedPicture(7, 5);
    CBitmap bitmap;
    ASSERT_TRUE(IplImageToDibSection(picture, bitmap));
    EXPECT_EQ(bitmap.GetSize(), CSize(7, 5));
    EXPECT_EQ(QColor(bitmap.Bitmap()->image.pixel(6, 4)), QColor(6 + 4, 4, 6));
    const cv::Mat back = DibToIplImage(bitmap);
    ASSERT_TRUE(IsBgr8(back));
    // NORM_INF is the largest single difference, so 0 means that no byte differs.
    EXPECT_EQ(cv::norm(back, picture, cv::NORM_INF), 0);

    // Nothing to convert leaves the bitmap as it was.
    EXPECT_FALSE(IplImageToDibSection(cv::Mat(), bitmap));
    EXPECT_FALSE(IplImageToDibSection(cv::Mat(3, 3, CV_8UC1), bitmap));
    EXPECT_EQ(bitmap.GetSize(), CSize(7, 5));
    EXPECT_TRUE(DibToIplImage(nullptr).empty());
}

// Each layout a file may store arrives as stored: grey as one channel, 16
// bits as 16, alpha as a fourth channel, colour blue first.
TEST(PictureConvert, FilesAreReadWithTheirDepthAndChannelsAsStored)
{
    ScopedDataRoot root;
    const cv::Mat colour = NumberedPicture(7, 5);
    cv::Mat grey(5, 7, CV_8UC1), deep(5, 7, CV_16UC3), deepGrey(5, 7, CV_16UC1), alpha(5, 7, CV_8UC4);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            grey.at<uchar>(y, x) = uchar(10 * x + y);
            // The values use low and high bytes alike, so a detour through 8 bits would lose the 1
            // in 1000 * x + 1 and be seen.
            deep.at<cv::Vec3w>(y, x) = cv::Vec3w(ushort(1000 * x + 1), ushort(300 * y + 2), ushort(65535 - x));
            deepGrey.at<ushort>(y, x) = ushort(4000 * x + y);
            // At x = 0 the pixel is fully transparent and its colour must still come back, which
            // premultiplying by alpha would destroy.
            alpha.at<cv::Vec4b>(y, x) = cv::Vec4b(uchar(x), uchar(y), uchar(200), uchar(30 * x));
        }
    // A bitmap stored top down (its height negative), made from a bottom-up one.
    std::vector<uchar> bmp;
    ASSERT_TRUE(EncodeBmp(colour, bmp));
    std::vector<uchar> topDown(bmp.begin(), bmp.begin() + 54);
    const int32_t negative = -5;
    // The height lies at byte 22: 14 bytes of file header, then the info header's size and width.
    // A negative height means that the top row is stored first.
    std::memcpy(topDown.data() + 22, &negative, 4);
    const size_t stride = (7 * 3 + 3) & ~3;
    // The bottom-up file holds the picture's top row last, as row 4, so copying from row 4 down to
    // row 0 puts the top row first.
    for (int row = 4; row >= 0; --row)
        topDown.insert(topDown.end(), bmp.begin() + 54 + row * stride, bmp.begin() + 54 + (row + 1) * stride);
    ASSERT_TRUE(WriteFile(root.path("topdown.bmp"), std::string(topDown.begin(), topDown.end())));
    // A palette of greys is grey; one of colours is colour.
    QImage greys(7, 5, QImage::Format_Indexed8), colours(7, 5, QImage::Format_Indexed8);
    greys.setColorTable({qRgb(0, 0, 0), qRgb(90, 90, 90)});
    colours.setColorTable({qRgb(0, 0, 255), qRgb(90, 90, 90)});
    for (QImage* palette : {&greys, &colours}) {
        palette->fill(0);
        palette->setPixel(3, 2, 1);
    }
    ASSERT_TRUE(greys.save(QString::fromStdString(root.path("greys.png"))));
    ASSERT_TRUE(colours.save(QString::fromStdString(root.path("colours.png"))));
    cv::Mat greysAsStored(5, 7, CV_8UC1, cv::Scalar(0)), coloursAsStored(5, 7, CV_8UC3, cv::Scalar(255, 0, 0));
    greysAsStored.at<uchar>(2, 3) = 90;
    coloursAsStored.at<cv::Vec3b>(2, 3) = cv::Vec3b(90, 90, 90);

    struct Case {
        const char* name;
        cv::Mat written; // empty: the file is made above
        cv::Mat expected;
    };
    const Case cases[] = {
        {"colour.png", colour, colour},
        {"colour.bmp", colour, colour},
        {"colour.tif", colour, colour},
        {"topdown.bmp", cv::Mat(), colour},
        {"grey.png", grey, grey},
        {"grey.tif", grey, grey},
        {"deep.png", deep, deep},
        {"deep.tif", deep, deep},
        {"deepgrey.png", deepGrey, deepGrey},
        {"deepgrey.tif", deepGrey, deepGrey},
        {"alpha.png", alpha, alpha},
        {"alpha.tif", alpha, alpha},
        {"greys.png", cv::Mat(), greysAsStored},
        {"colours.png", cv::Mat(), coloursAsStored},
    };
    for (const Case& k : cases) {
        const std::string file = root.path(k.name);
        if (!k.written.empty())
            ASSERT_TRUE(WritePicture(file, k.written)) << k.name;
        const cv::Mat read = ReadPictureAsStored(CString(file.c_str()));
        ASSERT_EQ(read.type(), k.expected.type()) << k.name;
        ASSERT_EQ(read.size(), k.expected.size()) << k.name;
        EXPECT_EQ(cv::norm(read, k.expected, cv::NORM_INF), 0) << k.name;
    }
    // JPEG keeps grey apart from colour.
    ASSERT_TRUE(WritePicture(root.path("grey.jpg"), grey));
    ASSERT_TRUE(WritePicture(root.path("colour.jpg"), colour));
    // JPEG changes pixel values, so the type alone is compared.
    EXPECT_EQ(ReadPictureAsStored(CString(root.path("grey.jpg").c_str())).type(), CV_8UC1);
    EXPECT_EQ(ReadPictureAsStored(CString(root.path("colour.jpg").c_str())).type(), CV_8UC3);
}

// Pictures of several megabytes are read into memory of their own; they
// hold, share and copy their pixels as small ones do, whichever reader made them.
TEST(PictureConvert, LargePicturesHoldTheirPixelsAsSmallOnes)
{
    ScopedDataRoot root;
    for (const cv::Size size : {cv::Size(3, 2), cv::Size(1700, 1100), cv::Size(2049, 1031)}) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        // Rows come before columns here, while cv::Size has the width first.
        cv::Mat made = NewLargePicture(size.height, size.width, CV_16UC3);
        ASSERT_EQ(made.size(), size);
        ASSERT_TRUE(made.isContinuous());
        cv::randu(made, 0, 65536);
        const cv::Mat copy = made.clone();
        // The clone has pixels of its own, while this is a second header on the same ones. Once
        // made lets go, the memory must live on through shared.
        const cv::Mat shared = made;
        made.release();
        EXPECT_EQ(cv::norm(shared, copy, cv::NORM_INF), 0);
    }
    const cv::Mat colour = NumberedPicture(1700, 1100);
    cv::Mat grey, alpha;
    cv::extractChannel(colour, grey, 0);
    cv::cvtColor(colour, alpha, cv::COLOR_BGR2BGRA);
    for (const char* name : {"large.png", "large.tif", "large.bmp"}) {
        const std::string file = root.path(name);
        ASSERT_TRUE(WritePicture(file, colour)) << name;
        const cv::Mat read = ReadPictureAsStored(CString(file.c_str()));
        ASSERT_EQ(read.size(), colour.size()) << name;
        EXPECT_EQ(cv::norm(read, colour, cv::NORM_INF), 0) << name;
    }
    for (const cv::Mat& picture : {grey, alpha}) {
        ASSERT_TRUE(WritePicture(root.path("other.png"), picture));
        const cv::Mat read = ReadPictureAsStored(CString(root.path("other.png").c_str()));
        ASSERT_EQ(read.type(), picture.type());
        EXPECT_EQ(cv::norm(read, picture, cv::NORM_INF), 0);
    }
}

// The editor's history PNG becomes the picture placed in the document, and
// the hand-over bitmap the corrector's result: both keep the bytes files of
// earlier versions had (their sizes and CRC-32s are those files'), and read
// back as the picture.
TEST(PictureConvert, HistoryPngsAndHandOverBitmapsKeepTheirBytes)
{
    ScopedDataRoot root;
    struct Case {
        int width, height;
        bool png;
        size_t size;
        uLong crc;
    };
    const Case cases[] = {
        {33, 17, true, 382, 0x46db2ef5},    {33, 17, false, 1754, 0x0d198c7d}, {1, 1, true, 67, 0x52077e16},
        {1, 1, false, 58, 0xd07b21d4},      {300, 200, true, 30590, 0xfda88e7f},
        {300, 200, false, 180054, 0x60e5e093},
    };
    for (const Case& k : cases) {
        const cv::Mat picture = NumberedPicture(k.width, k.height);
        std::vector<uchar> bytes;
        // The bitmap sizes follow from the layout: 33 pixels are 99 bytes, padded to 100, times 17
        // rows plus 54 is 1754. For PNG the size and CRC also pin the filter and compression
        // choices, which reading back would not reveal.
        ASSERT_TRUE(k.png ? EncodePng(picture, bytes) : EncodeBmp(picture, bytes));
        EXPECT_EQ(bytes.size(), k.size) << k.width << (k.png ? " png" : " bmp");
        EXPECT_EQ(crc32(0, bytes.data(), uInt(bytes.size())), k.crc) << k.width << (k.png ? " png" : " bmp");
        const std::string file = root.path(k.png ? "back.png" : "back.bmp");
        ASSERT_TRUE(WriteFile(file, std::string(bytes.begin(), bytes.end())));
        EXPECT_EQ(cv::norm(ReadPictureAsStored(CString(file.c_str())), picture, cv::NORM_INF), 0);
    }
    // Only the editor's own layout is written.
    std::vector<uchar> bytes{1, 2, 3};
    EXPECT_FALSE(EncodePng(cv::Mat(3, 3, CV_8UC1), bytes));
    // The vector held three bytes before the call, so this shows that a refused picture leaves no
    // stale bytes behind.
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(EncodeBmp(cv::Mat(), bytes));
}

} // namespace
