/*
 * Runs the preview control against the real QUARRIX module and checks what it shows through its
 * size, its origin and grabbed pixels. The module's entry points are bound at run time into a
 * table of function pointers, and a copy of that table, with the page read swapped for a counting
 * forwarder, is installed in the control. Each test builds a fixture, writes a picture into its
 * temporary directory and hands over the path. The read count and the bound table are static, so
 * only one fixture may be alive at a time.
 */
#include "ControlTestSupport.h"

#include "controls/CDialogBMPPreviewCtrl.h"
#include "platform/system/Module.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// The module's entry points, each read counted.
struct CountingModule {
    static inline QuarrixPreviewCalls real;
    static inline int pageReads = 0;
    // Static because the table holds plain function pointers with no object behind them; the
    // original table it forwards to is static for the same reason.
    static int GetPage(void* h, QuarrixPageInfo* p)
    {
        ++pageReads;
        return real.FILEtoDIB_GetPage(h, p);
    }

    CountingModule()
    {
        module = LoadLibrary(QUARRIX_MODULE);
        EXPECT_TRUE(module);
        auto bind = [&](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(GetProcAddress(module, name));
            EXPECT_TRUE(slot) << name;
        };
        bind(real.GetFileInfo, "QUARRIX_GetFileInfo");
        bind(real.FILEtoDIB_Init, "QUARRIX_FILEtoDIB_Init");
        bind(real.FILEtoDIB_GetPage, "QUARRIX_FILEtoDIB_GetPage");
        bind(real.FILEtoDIB_Term, "QUARRIX_FILEtoDIB_Term");
        bind(real.ChangeSize, "QUARRIX_ChangeSize");
        bind(real.ChangeColor, "QUARRIX_ChangeColor");
        bind(real.FreePageInfo, "QUARRIX_FreePageInfo");
        // The copy must come before the swap on the next line. If GetPage replaced the entry in
        // the original table too, it would forward to itself without end.
        counted = real;
        counted.FILEtoDIB_GetPage = &GetPage;
        pageReads = 0;
        CDialogBMPPreviewCtrl::SetModuleCalls(&counted);
    }
    // The control loses its table before the library is unloaded, so it never holds pointers into
    // unmapped code.
    ~CountingModule()
    {
        CDialogBMPPreviewCtrl::SetModuleCalls(nullptr);
        FreeLibrary(module);
    }
    HMODULE module = nullptr;
    QuarrixPreviewCalls counted;
};

constexpr COLORREF kBlue = RGB(20, 40, 200);

// A 400 x 566 picture: 200 x 283 in a 250 x 354 preview.
CString WritePicture(const QTemporaryDir& dir, const char* name)
{
    QImage img(400, 566, QImage::Format_RGB32);
    img.fill(QColor::fromRgb(ToQRgb(kBlue)));
    const QString path = dir.filePath(QString::fromUtf8(name));
    EXPECT_TRUE(img.save(path));
    return FromQString(path);
}

struct PreviewFixture {
    PreviewFixture()
    {
        preview.resize(250, 354);
        preview.show();
    }
    QImage Shot() { return Grab(&preview); }
    // Members are destroyed in reverse order: declared first, the module outlasts the control that
    // calls it.
    CountingModule module;
    QTemporaryDir dir;
    CDialogBMPPreviewCtrl preview;
};

} // namespace

TEST(PagePreview, CropMarksOfA4PortraitPutThePictureInsideTheMarks)
{
    PreviewFixture f;
    f.preview.SetPreviewFile(WritePicture(f.dir, "page.bmp"));
    ASSERT_TRUE(f.preview.HasPreview());
    EXPECT_EQ(f.preview.GetPreviewSize(), CSize(200, 283));
    f.preview.SetCropMarks(TRUE);
    QImage shot = f.Shot();
    EXPECT_EQ(f.preview.GetPreviewOrigin(), CPoint(11, 10));
    // The centre of the picture, which now covers x 11 to 210 and y 10 to 292.
    EXPECT_EQ(PixelOf(shot, 11 + 100, 10 + 140), kBlue);
    // Top-left corner: the vertical stroke 2 pixels left of the trim edge,
    // from 8 above it; the horizontal stroke 2 pixels above, 8 to the left.
    EXPECT_EQ(PixelOf(shot, 9, 5), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(shot, 5, 8), RGB(0, 0, 0));
    // The centre bar of the top side, 5 above, half an inch (12) either way.
    EXPECT_EQ(PixelOf(shot, 111 - 10, 5), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(shot, 111 - 10, 2), RGB(255, 255, 255));

    // A paper kind the table does not know: no marks, the picture at (0, 0).
    f.preview.SetPaperKind(0x4);
    shot = f.Shot();
    EXPECT_EQ(f.preview.GetPreviewOrigin(), CPoint(0, 0));
    EXPECT_EQ(PixelOf(shot, 0, 0), kBlue);
    // x 205 is past the picture's 200 columns, so white shows that no mark or picture reaches
    // there.
    EXPECT_EQ(PixelOf(shot, 205, 5), RGB(255, 255, 255));
}

TEST(PagePreview, SamePathDoesNotReloadAndColourModeOnlyRepaints)
{
    PreviewFixture f;
    const CString path = WritePicture(f.dir, "Page.bmp");
    f.preview.SetPreviewFile(path);
    EXPECT_EQ(CountingModule::pageReads, 2); // the colour and the grey preview
    CString other = path;
    // Only the case differs, which must count as the same file: no further read, and the first
    // spelling is kept.
    other.MakeUpper();
    f.preview.SetPreviewFile(other);
    EXPECT_EQ(CountingModule::pageReads, 2);
    EXPECT_EQ(f.preview.GetPreviewFile(), path);

    QImage shot = f.Shot();
    EXPECT_EQ(PixelOf(shot, 50, 50), kBlue);
    f.preview.SetColorMode(1);
    shot = f.Shot();
    const COLORREF grey = PixelOf(shot, 50, 50);
    EXPECT_EQ(GetRValue(grey), GetGValue(grey));
    EXPECT_EQ(GetGValue(grey), GetBValue(grey));
    EXPECT_NE(grey, kBlue);
    // Switching to grey used the preview read at load time, so the count stays at 2.
    EXPECT_EQ(CountingModule::pageReads, 2);

    // TRUE forces a reload of the same path: two more reads, 2 + 2 = 4.
    f.preview.SetPreviewFile(path, TRUE);
    EXPECT_EQ(CountingModule::pageReads, 4);
}

TEST(PagePreview, ShowsBmpAndPngAndLeavesMissingFilesLightGrey)
{
    struct Case {
        const char* name;
        bool write;
        bool shown;
    } cases[] = {{"a.bmp", true, true}, {"b.png", true, true}, {"missing.bmp", false, false}, {"cut.bmp", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewFixture f;
        const CString path = c.write ? WritePicture(f.dir, c.name) : FromQString(f.dir.filePath(c.name));
        if (!c.shown && c.write) {
            // A damaged file: the header promises rows that are not there.
            QFile file(ToQString(path));
            ASSERT_TRUE(file.resize(200));
        }
        f.preview.SetPreviewFile(path);
        EXPECT_EQ(f.preview.HasPreview(), c.shown);
        const QImage shot = f.Shot();
        EXPECT_EQ(PixelOf(shot, 50, 50), c.shown ? kBlue : RGB(192, 192, 192));
        // (240, 340) lies outside the 200 x 283 picture: white around a shown picture, but the
        // same light grey as everywhere else when nothing could be loaded.
        EXPECT_EQ(PixelOf(shot, 240, 340), c.shown ? RGB(255, 255, 255) : RGB(192, 192, 192));
    }
}
