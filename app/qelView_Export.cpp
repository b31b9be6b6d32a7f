// The view's output of the page as files: an image of the current page at a
// chosen resolution, an EPS file of it through the EPS device, and a PDF of
// all pages. Pages are drawn through the EPS device's rendering DCs so that
// they get its paper geometry; the TIFF module writes the image and PDF
// files. Files are written beside their target and put in its place only
// when complete, so a failure keeps the old file.

#include "app/qelView.h"

#include "app/CEPSDlg.h"
#include "app/qelApp.h"
#include "app/qelDocument.h"
#include "app/qelLog.h"
#include "app/qelSaveImgSelDPI.h"
#include "app/qelShellUtil.h"
#include "app/qelTiffModule.h"
#include "controls/CFolderFrame.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPrinterAttribute.h"
#include "drawing/model/kvoShellServices.h"
#include "output/EpsPrinter.h"
#include "output/JpegWriter.h"
#include "drawing/model/kvoPageBands.h"
#include "output/CTwoColorSeparator.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/image/CBaseImage.h"
#include "platform/image/CDib.h"
#include "platform/print/PrintDevices.h"
#include "platform/system/FileSystem.h"
#include "platform/text/CString.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "quarrix/Quarrix.h"
#include "quarrix/QuarrixJpegPdf.h"
#include "resources/MainMenu.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

// Ties page sizes to the device's paper masks; the image, EPS and PDF exports all choose their
// paper through it. Each row holds width and height in 0.1 mm, the mask and the resolution choice
// handed to the device for a PDF, which is 1 for sheets up to 257 by 364 mm and 0 above. Rows come
// in pairs, upright then lying, and the lying mask is the upright one shifted left by 12 bits:
// 0x20 becomes 0x20000. The bit just below a mask stands for the same sheet with room for crop
// marks, so 0x10 belongs to 0x20.
const ExportPaper kExportPapers[12] = {
    {4200, 5940, 0x2, 0},      {5940, 4200, 0x2000, 0},   {2970, 4200, 0x8, 0},      {4200, 2970, 0x8000, 0},
    {2100, 2970, 0x20, 1},     {2970, 2100, 0x20000, 1},  {3640, 5150, 0x80, 0},     {5150, 3640, 0x80000, 0},
    {2570, 3640, 0x200, 1},    {3640, 2570, 0x200000, 1}, {1820, 2570, 0x800, 1},    {2570, 1820, 0x800000, 1},
};

// The match is exact, without tolerance: 2100 by 2970 gives row 4, 2100 by 2971 gives -1. Callers
// choose their own fallback for -1.
int FindExportPaper(CSize size)
{
    for (int i = 0; i < 12; ++i)
        if (kExportPapers[i].width == size.cx && kExportPapers[i].height == size.cy)
            return i;
    return -1;
}

// Knows only the masks without crop marks: 0x20 gives row 4, 0x10 gives -1. CropMarkSegments
// shifts its mask before asking.
int ExportPaperOfMask(DWORD exactMask)
{
    for (int i = 0; i < 12; ++i)
        if (kExportPapers[i].exactMask == exactMask)
            return i;
    return -1;
}

// The mask alone decides whether there are marks. 0x10 shifted left is 0x20, which is in the
// table, so A4 marks come back; a plain 0x20 becomes 0x40, which is not, and the result is empty.
// RenderEpsMarked relies on that to tell the two kinds of paper apart.
std::vector<std::vector<POINT>> CropMarkSegments(DWORD oversizeMask)
{
    const int paper = ExportPaperOfMask(oversizeMask << 1);
    if (paper < 0)
        return {};
    // All coordinates are in 0.1 mm. The sheet starts at the offset, not at 0, because the marks
    // reach 90 units (9 mm) beyond its edges.
    const int L = kCropMarkOffset, T = kCropMarkOffset;
    const int R = L + kExportPapers[paper].width, B = T + kExportPapers[paper].height;
    const int CX = L + kExportPapers[paper].width / 2, CY = T + kExportPapers[paper].height / 2;
    return {
        // top left
        {{L - 30, T - 90}, {L - 30, T}, {L - 90, T}},
        {{L, T - 90}, {L, T - 30}, {L - 90, T - 30}},
        // top centre
        {{CX, T - 90}, {CX, T - 30}},
        {{CX - 127, T - 60}, {CX + 127, T - 60}},
        // top right
        {{R, T - 90}, {R, T - 30}, {R + 90, T - 30}},
        {{R + 30, T - 90}, {R + 30, T}, {R + 90, T}},
        // left centre
        {{L - 90, CY}, {L - 30, CY}},
        {{L - 60, CY - 127}, {L - 60, CY + 127}},
        // right centre
        {{R + 30, CY}, {R + 90, CY}},
        {{R + 60, CY - 127}, {R + 60, CY + 127}},
        // bottom left
        {{L - 90, B}, {L - 30, B}, {L - 30, B + 90}},
        {{L - 90, B + 30}, {L, B + 30}, {L, B + 90}},
        // bottom centre
        {{CX, B + 30}, {CX, B + 90}},
        {{CX - 127, B + 60}, {CX + 127, B + 60}},
        // bottom right
        {{R + 90, B}, {R + 30, B}, {R + 30, B + 90}},
        {{R + 90, B + 30}, {R, B + 30}, {R, B + 90}},
    };
}

namespace {

// A program path as Qt's file classes take it.
QString SystemPath(const CString& path)
{
    return QString::fromStdString(NativePath(path));
}

} // namespace

// The writer gets the name of a temporary file and must leave a non-empty file there. Until the
// final rename the target is not touched, so every FALSE leaves an existing file as it was.
BOOL WriteFileReplacing(const CString& target, const std::function<BOOL(const CString& temporary)>& write)
{
    // The temporary file is named in the program's spelling and reaches the
    // system, as every path does, through NativePath: the writer is handed
    // the same name, so the file made is the one checked and removed.
    const QString path = SystemPath(target);
    QFileInfo info(path);
    // The temporary file lies in the target's own folder so that the rename stays within one file
    // system, which std::rename needs.
    QTemporaryFile temp(info.absolutePath() + "/." + info.fileName() + ".XXXXXX");
    // On success the file lives on under the target's name, so automatic removal is off and each
    // failure path below has to remove it itself.
    temp.setAutoRemove(false);
    if (!temp.open())
        return FALSE;
    const QString tempPath = temp.fileName();
    temp.close();
    const CString programTemp = PathFromNative(tempPath.toStdString());
    // The name must survive the trip through the program's spelling and back. If it does not, the
    // writer would create some other file, so it is not called at all.
    const BOOL ok = SystemPath(programTemp) == tempPath && write(programTemp);
    // A writer's TRUE is not enough: a missing or empty file also counts as failure and never
    // replaces the target.
    if (!ok || !QFileInfo(tempPath).isFile() || QFileInfo(tempPath).size() == 0) {
        QFile::remove(tempPath);
        return FALSE;
    }
    // The new file gets the old one's permissions, else the usual ones.
    QFile::setPermissions(tempPath, info.exists() ? info.permissions()
                                                  : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                        QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    // On POSIX systems std::rename replaces an existing target in one step, whereas QFile::rename
    // refuses when the target exists.
    if (std::rename(tempPath.toStdString().c_str(), path.toStdString().c_str()) != 0) {
        QFile::remove(tempPath);
        return FALSE;
    }
    return TRUE;
}

namespace {

const char* const kImageFailedUtf8 = "イメージファイルの保存に失敗しました。";
const char* const kPdfFailedUtf8 = "PDFファイルの保存に失敗しました。";
const char* const kPdfNoMemoryUtf8 = "メモリ不足のためPDFファイルの保存に失敗しました。";
const char* const kEpsFailedUtf8 = "EPSファイルの保存に失敗しました。";
const char* const kNoEpsDeviceUtf8 = "CORVANEL Velloq 3 が入っていません。\nプログラムを再インストールしてください。";

// Empty in normal use, when ExportEpsOfPage shows the real dialog.
qelView::EpsDialogRunner g_epsDialog;
// The largest page bitmap, 268,435,456 pixels, or 1 GiB at four bytes each. An A2 sheet at 300 dpi
// needs about 35 million. The limit itself is still allowed.
int64_t g_maxExportPixels = int64_t(1) << 28;

void ShowError(QWidget* owner, const char* utf8)
{
    MessageBoxCall call;
    call.owner = owner;
    call.text = CStringFromUtf8(utf8);
    call.caption = AfxGetAppTitle();
    call.type = MB_OK | MB_ICONERROR;
    ShowMessageBox(call);
}

// Whether the EPS device is there; opening it with the reset flag also puts
// the program's defaults into the user's settings of the device.
BOOL EpsDeviceInstalled()
{
    // The connection is closed at once and only the pointer's value is used afterwards, as a yes
    // or no. CloseEpsPrinter is reached with null too when the device is absent.
    EpsPrinterInfo* probe = OpenEpsPrinter(TRUE, nullptr);
    CloseEpsPrinter(probe);
    return probe != nullptr;
}

// Holds the device open for one block and closes it on every way out, including early returns.
// info is null when opening failed, so users test it before asking for a DC. Copying is barred
// because two owners would close the same connection twice.
struct EpsConnection {
    EpsPrinterInfo* info = OpenEpsPrinter(FALSE, nullptr);
    EpsConnection() = default;
    EpsConnection(const EpsConnection&) = delete;
    EpsConnection& operator=(const EpsConnection&) = delete;
    ~EpsConnection() { CloseEpsPrinter(info); }
};

// Upper-case comparison of the last four characters.
BOOL EndsWith(const CString& name, const char* ext)
{
    // ext must be four characters in upper case with its dot, or nothing matches. A name ending in
    // .jpeg does not match .JPG, since its last four characters are JPEG.
    const QString s = ToQString(name);
    return s.size() >= 4 && s.right(4).toUpper() == QLatin1String(ext);
}

// The name the save dialogs propose: the document's name without its
// extension, "無題" for a document without one.
CString ProposedName(kvoDocument* doc)
{
    // The cast gives null for a null document as well, so both cases end in the untitled name.
    auto* qdoc = dynamic_cast<qelDocument*>(doc);
    const CString path = qdoc ? qdoc->GetPathName() : CString();
    if (path.IsEmpty())
        return CStringFromUtf8("無題");
    // completeBaseName drops only the last extension: plan.v2.abc is proposed as plan.v2.
    return FromQString(QFileInfo(ToQString(FileNameOfPath(path))).completeBaseName());
}

// Paper mask of a page; 0x20 (A4 portrait) for a size not in the table.
DWORD PaperMaskOf(kvoPaper* page, BOOL* found = nullptr)
{
    // A null page is treated like an unknown size. Callers that must tell a real A4 page from the
    // fallback pass found.
    const int i = page ? FindExportPaper(page->GetPaperSize()) : -1;
    if (found)
        *found = i >= 0;
    return i >= 0 ? kExportPapers[i].exactMask : 0x20;
}

// The image draw modes of the settings around every page drawn for output.
class ImageDrawModes {
public:
    explicit ImageDrawModes(BOOL eps = FALSE) : m_eps(eps)
    {
        kvoShellServices* shell = GetShellServices();
        // The old mode wins over the print mode: when it is set, the print mode is forced to 0.
        const int oldMode = shell ? shell->GetOldImageMode() : 0;
        FENNICK_SetDrawImageOLDMode(oldMode);
        FENNICK_SetDrawImagePrintMode(oldMode ? 0 : (shell ? shell->GetPrintMode() : 0));
        if (m_eps)
            FENNICK_SetDrawImageEPSMode(1);
    }
    // Sets the modes to 0 rather than to what they were before, so guards must not be nested: the
    // inner one would switch the modes off for the rest of the outer one.
    ~ImageDrawModes()
    {
        FENNICK_SetDrawImageOLDMode(0);
        FENNICK_SetDrawImagePrintMode(0);
        if (m_eps)
            FENNICK_SetDrawImageEPSMode(0);
    }
    ImageDrawModes(const ImageDrawModes&) = delete;
    ImageDrawModes& operator=(const ImageDrawModes&) = delete;

private:
    BOOL m_eps;
};

// A white bitmap selected into a memory DC compatible with the device DC.
struct PageBitmap {
    CDC memory;
    CBitmap bitmap;
    // Null while nothing is selected, which lets Finish be called after a failed Create and more
    // than once.
    CBitmap* old = nullptr;
    void* reserved = nullptr; // CreateReserved's pixels
    size_t reservedBytes = 0;
    BOOL Create(CDC* device, int width, int height)
    {
        // The product is formed in 64 bits; 60000 by 60000 would overflow an int and could slip
        // under the limit.
        if (width <= 0 || height <= 0 || int64_t(width) * height > g_maxExportPixels)
            return FALSE;
        if (!memory.CreateCompatibleDC(device) || !bitmap.CreateCompatibleBitmap(device, width, height))
            return FALSE;
        old = memory.SelectObject(&bitmap);
        memory.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
        return TRUE;
    }
    // The same bitmap with its memory only reserved, for a page drawn a band
    // at a time into memory of each band's own: the page's pixels are made
    // only where bands do not apply (Whiten).
    BOOL CreateReserved(CDC* device, int width, int height)
    {
        if (width <= 0 || height <= 0 || int64_t(width) * height > g_maxExportPixels)
            return FALSE;
        const QImage image = ReservedPicture(width, height);
        if (image.isNull() || !memory.CreateCompatibleDC(device) || !bitmap.CreateFromImage(image))
            return FALSE;
        old = memory.SelectObject(&bitmap);
        // constBits is used because asking a shared QImage for writable bits would detach it, and
        // Whiten must write to the pixels the bitmap shows. The pointer holds only as long as the
        // bitmap keeps that same block.
        reserved = const_cast<uchar*>(image.constBits());
        reservedBytes = size_t(image.sizeInBytes());
        return TRUE;
    }
    // The reserved bitmap made white, as Create makes its own.
    void Whiten()
    {
        // Does nothing for a bitmap made by Create, which is white already. Bytes of 0xFF are
        // opaque white in the 32-bit pixels that DrawPageJpeg reads.
        if (reserved)
            std::memset(reserved, 0xFF, reservedBytes);
    }
    // The drawing put into the bitmap and the bitmap taken out of the DC.
    void Finish()
    {
        // Must run before the bitmap's pixels are read: drawing may still be pending in the DC
        // until the flush.
        memory.Flush();
        if (old)
            memory.SelectObject(old);
        old = nullptr;
    }
};

// While a page image is drawn band by band for its JPEG (the PDF export),
// RenderMapped hands the bands here instead of drawing the page whole.
struct PageRowSink {
    const kvoBandRows* take = nullptr;
    bool drawn = false; // false: bands did not apply, nothing was drawn
};
// Set only around the first render call in DrawPageJpeg and null otherwise, so other drawing
// through RenderMapped goes into the bitmap as usual.
PageRowSink* g_pageRows = nullptr;

// Writes page records with the TIFF module's writer.
BOOL WritePages(const CString& path, uint16_t type, const std::vector<QuarrixPageInfo>& pages)
{
    // Fails without touching the file when the module offers no writer or there is no page.
    const QuarrixEntryPoints& e = TiffEntryPoints();
    if (!e.pWriteFileFromDIB || pages.empty())
        return FALSE;
    // Slot 0 picks the file format and slot 4 gives the number of records, so the same call writes
    // a single BMP or JPEG and a PDF of several pages. Slots not set here stay 0.
    uint16_t params[24] = {};
    params[0] = type;
    params[2] = 1;
    params[3] = 0xFFFF;
    params[4] = uint16_t(pages.size());
    int error = 0;
    // The module takes the system's spelling of the name.
    return e.pWriteFileFromDIB(NativePath(path).c_str(), params, pages.data(), 0, 0, 0, &error) == 1;
}

// A page of the PDF export, as its JPEG.
struct JpegPage {
    std::vector<uint8_t> jpeg;
    // The picture's size in pixels; points is the size of the PDF page that shows it, worked out
    // from these pixels and the resolution.
    uint32_t width = 0, height = 0;
    QSize points;
};

// Writes a PDF of JPEG pages, one picture a page.
BOOL WriteJpegPdf(const CString& path, const std::vector<JpegPage>& pages)
{
    FILE* f = std::fopen(NativePath(path).c_str(), "wb");
    if (!f)
        return FALSE;
    bool ok;
    {
        // The inner block destroys the PDF writer before the file it writes to is flushed and
        // closed.
        quarrix::JpegPdf pdf(f);
        for (const JpegPage& page : pages)
            pdf.AddPage(page.jpeg, page.width, page.height, page.points);
        ok = pdf.Finish();
    }
    // The calls stand before ok in both conditions so that they run even after a failure, and the
    // file is closed on every path. A full disk may show up only at the flush or the close, so
    // their results count too.
    ok = std::fflush(f) == 0 && !std::ferror(f) && ok;
    return std::fclose(f) == 0 && ok;
}

// The page as render draws it into target (made by CreateReserved), as one
// JPEG: each band is encoded on its own thread as soon as it is drawn.
BOOL DrawPageJpeg(PageBitmap& target, const std::function<void()>& render, int dpiX, int dpiY,
                  std::vector<uint8_t>& jpeg)
{
    // A reference to the bitmap's own image, so the second attempt below sees what render has
    // drawn into it. target must have been created successfully before.
    const QImage& image = target.bitmap.Bitmap()->image;
    const uint32_t width = uint32_t(image.width()), height = uint32_t(image.height());
    // Makes a row reader that turns 32-bit pixels into red, green, blue bytes: 0xFF102030 becomes
    // 0x10, 0x20, 0x30. It refers to the picture without copying it, so the picture must outlive
    // the reader.
    auto rgbOf = [width](const QImage& picture) {
        return [&picture, width](uint32_t y, uint8_t* out) {
            const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(int(y)));
            for (uint32_t x = 0; x < width; ++x, out += 3) {
                out[0] = uint8_t(qRed(in[x]));
                out[1] = uint8_t(qGreen(in[x]));
                out[2] = uint8_t(qBlue(in[x]));
            }
        };
    };
    std::vector<quarrix::JpegBand> bands;
    std::mutex hold;
    const kvoBandRows take = [&](const QImage& picture, int from, int to) {
        quarrix::JpegBand band;
        // Encoding runs outside the lock so that the threads work side by side; only the push is
        // guarded. Bands therefore arrive in the order they finish, not in page order. A band that
        // failed is pushed as well, which is how the code below tells a failure from bands that
        // did not apply.
        const bool ok = band.Encode(width, uint32_t(from), uint32_t(to), dpiX, dpiY, rgbOf(picture));
        std::lock_guard<std::mutex> lock(hold);
        bands.push_back(std::move(band));
        return ok;
    };
    PageRowSink sink{&take};
    // render has to come back through RenderMapped with attribute mode 2, which finds the sink
    // here. It is taken away straight after, as it points to locals of this call.
    g_pageRows = &sink;
    render();
    g_pageRows = nullptr;
    if (sink.drawn)
        return quarrix::JoinJpegBands(bands, height, jpeg);
    if (!bands.empty())
        return FALSE; // a band was not taken
    // Bands do not apply: the page whole, then its JPEG.
    target.Whiten();
    // With the sink gone, the same render now draws the whole page into the whitened bitmap.
    // Finish comes before the encoding because that reads the pixels directly.
    render();
    target.Finish();
    return quarrix::EncodeJpegInBands(width, height, dpiX, dpiY, rgbOf(image), jpeg);
}

void FreePages(std::vector<QuarrixPageInfo>& pages)
{
    // Called after the writing, since the records hold the pixels being written. An empty list is
    // fine, so callers need not ask whether a page was made.
    const QuarrixEntryPoints& e = TiffEntryPoints();
    for (QuarrixPageInfo& p : pages)
        if (e.pFreePageInfo)
            e.pFreePageInfo(&p);
    pages.clear();
}

// Removes a file of the program's own (a preview, the device's output).
void RemoveOwnFile(const CString& path)
{
    // The name is empty when no preview file could be created.
    if (!path.IsEmpty())
        QFile::remove(SystemPath(path));
}

} // namespace

// The two-colour mode's side of an export: which page, and the view's three
// settings, with which a local engine turns each page image into the chosen
// output before it is written.
struct qelView::TwoColourOutput {
    // The exports fill these fields by position, as index, output, mode, colour1. All are int, so
    // reordering them would swap settings without a compile error.
    int index = 0;
    int output = 0;
    int mode = 1;
    int colour1 = 1;

    // Returns null when the engine does not accept the page image, and the callers give up the
    // export then. The settings go in before the image.
    std::unique_ptr<CTwoColorSeparator> Engine(CBitmap* pageImage) const
    {
        auto engine = std::make_unique<CTwoColorSeparator>();
        engine->m_nOutput = output;
        engine->m_nMode = mode;
        engine->m_nInk = colour1;
        if (!engine->SetPageImage(pageImage))
            return nullptr;
        return engine;
    }
    // The page drawn into the memory DC's bitmap, replaced by its output.
    BOOL Separate(CDC* memory, CBitmap& bitmap, int width, int height) const
    {
        // Drawing still pending in the DC must reach the bitmap before it is copied.
        memory->Flush();
        // The engine works from a copy because its output is drawn over the very bitmap the page
        // was read from. The copy is deleted here only while the engine has not been given it.
        auto* copy = new CBitmap;
        if (!bitmap.Bitmap() || !copy->CreateFromImage(bitmap.Bitmap()->image)) {
            delete copy;
            return FALSE;
        }
        std::unique_ptr<CTwoColorSeparator> engine = Engine(copy);
        if (!engine)
            return FALSE;
        // The page was drawn with an anisotropic mapping in 0.1 mm, which is still set on the DC.
        // The output is placed in pixels, so mapping mode and both origins go back to plain ones
        // first.
        memory->SetMapMode(MM_TEXT);
        memory->SetWindowOrg(0, 0);
        memory->SetViewportOrg(0, 0);
        engine->DrawOutput(memory, 0, 0, width, height);
        return TRUE;
    }
};

// Returns the runner it replaces, so a test can put it back afterwards. An empty runner brings the
// real dialog back.
qelView::EpsDialogRunner qelView::SetEpsDialogRunner(EpsDialogRunner runner)
{
    EpsDialogRunner old = std::move(g_epsDialog);
    g_epsDialog = std::move(runner);
    return old;
}

int64_t qelView::SetMaxExportPixels(int64_t pixels)
{
    const int64_t old = g_maxExportPixels;
    g_maxExportPixels = pixels;
    return old;
}

void qelView::MapExportCommands()
{
    MapCommand(ID_SAVE_IMAGE, [this](UINT) { OnSaveAsImage(); });
    MapCommand(ID_EXPORT_EPS, [this](UINT) { OnExportEps(); });
    MapCommand(ID_EXPORT_PDF, [this](UINT) { OnExportPdf(); });
    // The three commands share one test. The save functions check canvas and page again, because
    // the two-colour exports call them without passing through the menu.
    auto hasPage = [this](CCmdUI* ui) { ui->Enable(GetCanvas() && GetCurrentPage()); };
    for (UINT id : {ID_SAVE_IMAGE, ID_EXPORT_EPS, ID_EXPORT_PDF})
        MapUpdate(id, hasPage);
    MapFaxCommands();
}

// --- renderers ---

void qelView::RenderMapped(CDC* dc, kvoGraphicObject* what, CSize window, CSize viewport, int attributeMode,
                           POINT offset)
{
    // The mapping mode comes first: GDI ignores window and viewport extents while the mode is
    // MM_TEXT.
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(window.cx, window.cy);
    dc->SetViewportExt(viewport.cx, viewport.cy);
    // A negative origin moves the drawing right and down: with an offset of 100, logical 0 falls
    // where 100 would fall without it.
    dc->SetWindowOrg(-offset.x, -offset.y);
    kvoPrinterAttribute& printer = GetPrinterAttribute();
    // These attributes are shared by the program, so they are set only for this call and cleared
    // at its end. Mode 1, for EPS pages, also carries the offset; the other mode uses a DC slot of
    // its own.
    printer.m_nMode = attributeMode;
    if (attributeMode == 1) {
        printer.m_pSubstituteDC = dc;
        printer.m_ptSubstituteOffset = offset;
    } else {
        printer.m_pSubstituteDC2 = dc;
    }
    // The user's zoom must not affect the output, so drawing happens at 100 and the view's value
    // is put back afterwards.
    const double zoom = GetViewport()->m_zoom;
    GetViewport()->m_zoom = 100.0;
    if (what) {
        // A page other than the shown one is drawn as if it were shown.
        const DWORD flags = what->GetFlags();
        what->SetFlags(flags | KVO_VISIBLE);
        // A page image is drawn in bands on several threads.
        kvoPaper* page = dynamic_cast<kvoPaper*>(what);
        if (auto* canvas = dynamic_cast<kvoCanvas*>(what))
            page = canvas->GetCurrentPage();
        // Three cases. With a sink set, the bands go to it and drawn reports whether they applied;
        // if not, nothing is drawn here, as DrawPageJpeg renders again. Without a sink, mode 2
        // tries bands into the DC and falls back to drawing whole. Mode 1 always draws whole.
        if (attributeMode == 2 && g_pageRows)
            g_pageRows->drawn =
                page && DrawPageContentInRowBands(dc, page, int(quarrix::kJpegBandRows), *g_pageRows->take);
        else if (attributeMode != 2 || !page || !DrawPageContentInBands(dc, page))
            what->OnDrawContent(dc);
        what->SetFlags(flags);
    }
    GetViewport()->m_zoom = zoom;
    printer.m_nMode = 0;
    printer.m_pSubstituteDC = nullptr;
    printer.m_pSubstituteDC2 = nullptr;
    printer.m_ptSubstituteOffset = POINT{0, 0};
}

void qelView::RenderPageToBitmap(CDC* dc, kvoCanvas* canvas, kvoPaper* page, int width, int height)
{
    if (!dc)
        return;
    // The paper's size in 0.1 mm onto the whole bitmap: true size at the
    // bitmap's resolution without rounding each centimetre.
    const CSize paper(dc->GetDeviceCaps(HORZSIZE) * 10, dc->GetDeviceCaps(VERTSIZE) * 10);
    // A null page means the canvas, which shows its current page.
    RenderMapped(dc, page ? static_cast<kvoGraphicObject*>(page) : canvas, paper, CSize(width, height), 2, POINT{0, 0});
}

void qelView::RenderPageTrueSize(CDC* dc, kvoCanvas* canvas, kvoPaper* page, int, int)
{
    if (!dc)
        return;
    // Takes the pixel size from the DC, so the bitmap must have been made with exactly HORZRES by
    // VERTRES, as the EPS preview and the PDF export do.
    RenderPageToBitmap(dc, canvas, page, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
}

void qelView::RenderEpsPage(CDC* dc, kvoGraphicObject* object, DWORD paperMask)
{
    RenderEpsMarked(dc, paperMask, [&](CSize window, CSize viewport, POINT offset) {
        RenderMapped(dc, object, window, viewport, 1, offset);
    });
}

// The output is a finished picture, so no drawing object, zoom or printer attribute is involved
// and RenderMapped is not needed. Only the same mapping is set, so the page size in 0.1 mm lands
// at true size inside the marks.
void qelView::RenderTwoColourEpsPage(CDC* dc, CTwoColorSeparator* output, CSize pageSize, DWORD paperMask)
{
    RenderEpsMarked(dc, paperMask, [&](CSize window, CSize viewport, POINT offset) {
        dc->SetMapMode(MM_ANISOTROPIC);
        dc->SetWindowExt(window.cx, window.cy);
        dc->SetViewportExt(viewport.cx, viewport.cy);
        dc->SetWindowOrg(-offset.x, -offset.y);
        if (output)
            output->DrawOutput(dc, 0, 0, pageSize.cx, pageSize.cy);
    });
}

void qelView::RenderEpsMarked(CDC* dc, DWORD paperMask, const std::function<void(CSize, CSize, POINT)>& content)
{
    if (!dc)
        return;
    const int w = dc->GetDeviceCaps(HORZRES), h = dc->GetDeviceCaps(VERTRES);
    // The lower bound of 1 guards the divisions below against a DC that reports no resolution.
    const int dpiX = std::max(1, dc->GetDeviceCaps(LOGPIXELSX)), dpiY = std::max(1, dc->GetDeviceCaps(LOGPIXELSY));
    // True size from the resolution, in 0.1 mm.
    const CSize window(int(int64_t(w) * 254 / dpiX), int(int64_t(h) * 254 / dpiY));
    const std::vector<std::vector<POINT>> marks = CropMarkSegments(paperMask);
    POINT offset{0, 0};
    if (!marks.empty()) {
        // The fill is measured in pixels and so needs MM_TEXT; the marks are in 0.1 mm and need
        // the scaled mapping set after it. The pen's width of 2 is then 0.2 mm.
        dc->SetMapMode(MM_TEXT);
        dc->FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
        offset = POINT{kCropMarkOffset, kCropMarkOffset};
        dc->SetMapMode(MM_ANISOTROPIC);
        dc->SetWindowExt(window.cx, window.cy);
        dc->SetViewportExt(w, h);
        dc->SetWindowOrg(0, 0);
        CPen pen;
        pen.CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
        CPen* oldPen = dc->SelectObject(&pen);
        for (const std::vector<POINT>& segment : marks)
            dc->Polyline(segment.data(), int(segment.size()));
        // The pen must be out of the DC before it is destroyed at the end of this block.
        dc->SelectObject(oldPen);
    }
    // Without marks the offset stays 0 and the content starts at the paper's corner. The content
    // sets its own mapping, since the one for the marks has no offset.
    content(window, CSize(w, h), offset);
}

// --- image ---

void qelView::OnSaveAsImage()
{
    SaveImageOfPage(nullptr, nullptr);
}

// A null page stands for the current one, a null separate for a page in its normal colours.
// Dialog, rendering and writing follow one another, and every failure after the dialog ends in the
// same message because written stays FALSE.
void qelView::SaveImageOfPage(kvoPaper* page, const TwoColourOutput* separate)
{
    if (!EpsDeviceInstalled()) {
        // A separated page has no older way out: it would come out unseparated.
        if (separate)
            ShowError(this, kNoEpsDeviceUtf8);
        else
            OnSaveAsImage_OLDTYPE();
        return;
    }
    kvoCanvas* canvas = GetCanvas();
    if (!page)
        page = GetCurrentPage();
    if (!GetParentFrame() || !canvas || !page)
        return;
    qelApp* app = AfxGetApp();
    const CString lastExt = app && !app->m_strSaveImageExt.IsEmpty() ? app->m_strSaveImageExt : CString("BMP");
    const CString folder = app ? app->m_strImageExportFolder : CString();
    qelSaveImgSelDPI dialog(this, CStringFromUtf8("イメージ保存"), folder, ProposedName(GetDocument()),
                            {{CStringFromUtf8("ビットマップファイル(*.BMP)"), CString("*.BMP")},
                             {CStringFromUtf8("JPEGファイル(*.JPG)"), CString("*.JPG")}},
                            lastExt == "BMP" ? 1 : 2, lastExt);
    dialog.m_nMode = app ? app->m_nSaveImageMode : 0;
    dialog.m_nDPI = app ? app->m_nSaveImageDpi : 200;
    // A stored value outside 96 to 300 falls back to 200 before the dialog shows it.
    if (dialog.m_nDPI < 96 || dialog.m_nDPI > 300)
        dialog.m_nDPI = 200;
    if (dialog.DoModal() != IDOK)
        return;
    // Mode 1 is fixed at 300 dpi, mode 2 uses the number entered, and any other mode gives 96.
    const int dpi = dialog.m_nMode == 1 ? 300 : dialog.m_nMode == 2 ? dialog.m_nDPI : 96;
    CString path = dialog.GetPathName();
    uint16_t type = QUARRIX_WRITE_BMP;
    // The name decides the format, not the chosen filter. A name with neither ending gets .BMP
    // added, so photo.jpeg becomes photo.jpeg.BMP.
    if (EndsWith(path, ".JPG"))
        type = QUARRIX_WRITE_JPEG;
    else if (!EndsWith(path, ".BMP"))
        path += ".BMP";
    // The choices are kept as soon as the dialog is accepted, whether or not the writing then
    // succeeds.
    if (app) {
        app->m_nSaveImageMode = dialog.m_nMode;
        app->m_nSaveImageDpi = dialog.m_nDPI;
        app->m_strSaveImageExt = type == QUARRIX_WRITE_JPEG ? "JPG" : "BMP";
        app->SaveSaveImageSettings();
        app->SetImageExportFolder(path, TRUE);
    }

    CWaitCursor wait;
    std::vector<QuarrixPageInfo> records;
    {
        EpsConnection eps;
        CDC* device = eps.info ? CreateEpsPrinterDC(eps.info, kPrintColor, PaperMaskOf(page), kPortrait, 0, nullptr)
                               : nullptr;
        if (device) {
            // Scales the device's own pixel count to the wanted resolution: 4960 pixels at 600 dpi
            // become 1653 at 200 dpi. The product is formed in 64 bits.
            const int width = int(int64_t(device->GetDeviceCaps(HORZRES)) * dpi /
                                  std::max(1, device->GetDeviceCaps(LOGPIXELSX)));
            const int height = int(int64_t(device->GetDeviceCaps(VERTRES)) * dpi /
                                   std::max(1, device->GetDeviceCaps(LOGPIXELSY)));
            PageBitmap target;
            if (target.Create(device, width, height)) {
                {
                    ImageDrawModes modes;
                    RenderPageToBitmap(&target.memory, canvas, page, width, height);
                }
                // Separation draws through the DC, so it comes before Finish takes the bitmap out;
                // the record is made after that, from the finished pixels.
                const BOOL separated = !separate || separate->Separate(&target.memory, target.bitmap, width, height);
                target.Finish();
                QuarrixPageInfo record;
                if (separated && CreatePageDibFromBitmap(&record, target.bitmap, dpi, dpi, 0, 0))
                    records.push_back(record);
            }
            ReleaseEpsPrinterDC(eps.info);
        }
    }
    BOOL written = FALSE;
    if (!records.empty())
        written = WriteFileReplacing(path, [&](const CString& temp) { return WritePages(temp, type, records); });
    FreePages(records);
    if (!written)
        ShowError(this, kImageFailedUtf8);
}

// The way out when the EPS device is absent. It needs no device DC, as it saves what the view
// shows at screen resolution rather than the whole page at a chosen one.
void qelView::OnSaveAsImage_OLDTYPE()
{
    Trace("qelView::OnSaveAsImage_OLDTYPE");
    kvoCanvas* canvas = GetCanvas();
    kvoPaper* page = GetCurrentPage();
    if (!canvas || !page)
        return;
    qelApp* app = AfxGetApp();
    FileDialogCall call;
    call.owner = this;
    call.open = false;
    call.title = CStringFromUtf8("イメージ保存");
    call.folder = app ? app->m_strImageExportFolder : CString();
    call.fileName = ProposedName(GetDocument());
    call.filters = {{CStringFromUtf8("ビットマップファイル(*.BMP)"), CString("*.BMP")},
                    {CStringFromUtf8("JPEGファイル(*.JPG)"), CString("*.JPG")}};
    call.defaultExtension = "bmp";
    CString path;
    if (!ShowFileDialog(call, path))
        return;
    CWaitCursor wait;
    if (app)
        app->SetImageExportFolder(path, TRUE);
    // Any other ending writes nothing and ends in the error message.
    const BOOL bmp = EndsWith(path, ".BMP"), jpg = EndsWith(path, ".JPG");
    BOOL written = FALSE;
    if (bmp || jpg) {
        // The part of the page the view shows, as the view shows it.
        RECT pageRect{0, 0, 0, 0};
        const CSize size = page->GetPaperSize();
        pageRect.right = size.cx;
        pageRect.bottom = size.cy;
        LogicalToDeviceRect(&pageRect);
        // The corners are sorted first, as the mapping may have turned them round. QRect's second
        // corner is inclusive, hence the minus one: edges 10 and 110 give pixels 10 to 109, a
        // width of 100. The result is cut to the window.
        const QRect visible = QRect(QPoint(std::min(pageRect.left, pageRect.right), std::min(pageRect.top, pageRect.bottom)),
                                    QPoint(std::max(pageRect.left, pageRect.right) - 1,
                                           std::max(pageRect.top, pageRect.bottom) - 1))
                                  .intersected(QRect(0, 0, viewport()->width(), viewport()->height()));
        CDC screen;
        screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
        PageBitmap target;
        if (!visible.isEmpty() && target.Create(&screen, visible.width(), visible.height())) {
            OnPrepareDC(&target.memory);
            const CPoint origin = target.memory.GetViewportOrg();
            // Moves the view's mapping so that the first visible pixel lands on the bitmap's pixel
            // 0, 0.
            target.memory.SetViewportOrg(origin.x - visible.left(), origin.y - visible.top());
            {
                ImageDrawModes modes;
                canvas->OnDrawContent(&target.memory);
            }
            target.Finish();
            CDib dib;
            if (dib.CreateFromBitmap(target.bitmap)) {
                if (bmp) {
                    CDib full;
                    written = full.CreateFromImage(dib.ToImage(), 24) && full.SaveBMP(SystemPath(path));
                } else {
                    CString error;
                    written = WriteJpegFile(dib.GetBI(), 100, path, &error);
                }
            }
        }
    }
    // The older export used to end silently, an unknown extension included.
    if (!written)
        ShowError(this, kImageFailedUtf8);
}

// --- EPS ---

void qelView::OnExportEps()
{
    ExportEpsOfPage(nullptr, nullptr);
}

// Works in four stages: a preview for the dialog, the dialog, a print job that leaves a file in
// the device's output folder, and a copy of that file to the name the user picks. The file name is
// asked for last, so cancelling there must still remove the device's file.
void qelView::ExportEpsOfPage(kvoPaper* page, const TwoColourOutput* separate)
{
    setFocus();
    kvoCanvas* canvas = GetCanvas();
    if (!page)
        page = GetCurrentPage();
    if (!GetParentFrame() || !canvas || !page)
        return;
    if (separate && !EpsDeviceInstalled()) {
        ShowError(this, kNoEpsDeviceUtf8);
        return;
    }
    DWORD mask = PaperMaskOf(page);
    const CSize size = page->GetPaperSize();
    // Puts the program's defaults into the device's settings.
    EpsDeviceInstalled();

    EpsDialogValues values;
    values.color = kPrintColor;
    values.paperMask = mask;
    values.orientation = 1;
    // From 0.1 mm to whole millimetres: 2100 becomes 210.
    values.widthMm = size.cx / 10;
    values.heightMm = size.cy / 10;
    values.cropMarks = TRUE;
    if (separate) {
        values.separationMode = separate->mode;
        values.separationOutput = separate->output;
        values.separationColour1 = separate->colour1;
        values.forceMonochrome = separate->output != 0;
    }
    {
        // The preview: the page at 96 dpi in a temporary bitmap file.
        QTemporaryFile preview(QDir::tempPath() + "/VWEPSXXXXXX.tmp");
        // The file has to outlive this block until the dialog is done with it, so it is removed by
        // hand after the answer.
        preview.setAutoRemove(false);
        if (preview.open()) {
            values.previewFile = FromQString(preview.fileName());
            preview.close();
        }
        CWaitCursor wait;
        EpsConnection eps;
        CDC* device = eps.info ? CreateEpsPrinterDC(eps.info, kPrintColor, mask, kPortrait, 0, nullptr) : nullptr;
        if (device && !values.previewFile.IsEmpty()) {
            PageBitmap target;
            const int w = device->GetDeviceCaps(HORZRES), h = device->GetDeviceCaps(VERTRES);
            if (target.Create(device, w, h)) {
                // Without separation the canvas is drawn, which means its current page.
                RenderPageTrueSize(&target.memory, canvas, separate ? page : nullptr);
                const BOOL separated = !separate || separate->Separate(&target.memory, target.bitmap, w, h);
                target.Finish();
                std::vector<QuarrixPageInfo> records(1);
                const int dpi = device->GetDeviceCaps(LOGPIXELSX);
                if (separated && CreatePageDibFromBitmap(&records[0], target.bitmap, dpi, device->GetDeviceCaps(LOGPIXELSY), 96,
                                            96))
                    WritePages(values.previewFile, QUARRIX_WRITE_BMP, records);
                else
                    records.clear();
                FreePages(records);
            }
        }
        if (eps.info)
            ReleaseEpsPrinterDC(eps.info);
    }
    // The user chooses colour and crop marks; tests answer in its place.
    const int answer = g_epsDialog ? g_epsDialog(values) : RunEpsDialog(this, values);
    // Comes before the answer is looked at, so a cancelled dialog leaves no preview behind.
    RemoveOwnFile(values.previewFile);
    if (answer != IDOK)
        return;

    // The separated page goes onto the EPS page as a 300-dpi image.
    std::unique_ptr<CTwoColorSeparator> engine;
    if (separate) {
        CWaitCursor wait;
        // RenderPageDib opens the device itself, so the image is made before the job's own
        // connection is opened below.
        engine = separate->Engine(RenderPageDib(separate->index, 300));
        if (!engine) {
            ShowError(this, kEpsFailedUtf8);
            return;
        }
    }
    CString output;
    {
        CWaitCursor wait;
        EpsConnection eps;
        if (!eps.info)
            return;
        // Picks the larger paper that has room for the marks: 0x20 becomes 0x10. CropMarkSegments
        // undoes the shift to find the sheet.
        if (values.cropMarks)
            mask >>= 1;
        const QDateTime now = QDateTime::currentDateTime();
        char jobName[64];
        std::snprintf(jobName, sizeof jobName, "CVFD%04d%02d%02d%02d%02d%02d%03d", now.date().year(),
                      now.date().month(), now.date().day(), now.time().hour(), now.time().minute(),
                      now.time().second(), now.time().msec());
        // The name is worked out before the job starts, from the same job name the device gets.
        // Whether the file really appeared there is checked before the copy.
        output = UniqueOutputPath(eps.info->outputFolder, JobFileName(jobName), ".EPS");
        CDC* job = StartEpsPrintJob(eps.info, jobName, values.color, mask, kPortrait, nullptr);
        if (!job)
            return;
        // From here on every failure aborts the job before returning, so none is left open on the
        // device.
        if (!StartEpsPage(eps.info)) {
            AbortEpsPrintJob(eps.info);
            return;
        }
        {
            ImageDrawModes modes(TRUE);
            if (engine)
                RenderTwoColourEpsPage(job, engine.get(), page->GetPaperSize(), mask);
            else
                RenderEpsPage(job, canvas, mask);
        }
        if (!EndEpsPage(eps.info)) {
            AbortEpsPrintJob(eps.info);
            return;
        }
        // The job must be ended before its file is copied.
        EndEpsPrintJob(eps.info);
    }

    qelApp* app = AfxGetApp();
    FileDialogCall call;
    call.owner = this;
    call.open = false;
    call.title = CStringFromUtf8("EPSファイル出力");
    call.folder = app ? app->m_strEpsFolder : CString();
    call.fileName = ProposedName(GetDocument());
    call.filters = {{CStringFromUtf8("EPSファイル(*.EPS)"), CString("*.EPS")}};
    call.defaultExtension = "EPS";
    CString path;
    if (!ShowFileDialog(call, path)) {
        RemoveOwnFile(output);
        return;
    }
    if (!EndsWith(path, ".EPS"))
        path += ".EPS";
    if (app)
        app->SetEpsFolder(path, TRUE);
    CString error;
    // A missing file counts as a failed export. The device's file is removed whether or not the
    // copy worked.
    const BOOL copied = QFileInfo::exists(SystemPath(output)) && CopyFileSafely(output, path, &error);
    RemoveOwnFile(output);
    if (!copied)
        ShowError(this, kEpsFailedUtf8);
}

// --- PDF ---

void qelView::OnExportPdf()
{
    ExportPdfOfPages(nullptr, nullptr);
}

// With only set, the other pages are skipped. Every page is prepared in memory before the file is
// opened, so one failing page means no PDF at all rather than a partial one.
void qelView::ExportPdfOfPages(kvoPaper* only, const TwoColourOutput* separate)
{
    if (!EpsDeviceInstalled()) {
        ShowError(this, kNoEpsDeviceUtf8);
        return;
    }
    kvoCanvas* canvas = GetCanvas();
    if (!GetParentFrame() || !canvas || !GetCurrentPage())
        return;
    qelApp* app = AfxGetApp();
    FileDialogCall call;
    call.owner = this;
    call.open = false;
    call.title = CStringFromUtf8("PDFファイル出力");
    call.folder = app ? app->m_strPdfFolder : CString();
    call.fileName = ProposedName(GetDocument());
    call.filters = {{CStringFromUtf8("PDFファイル(*.PDF)"), CString("*.PDF")}};
    call.defaultExtension = "PDF";
    CString path;
    if (!ShowFileDialog(call, path))
        return;
    if (!EndsWith(path, ".PDF"))
        path += ".PDF";
    if (app)
        app->SetPdfFolder(path, TRUE);

    CWaitCursor wait;
    const int count = std::max(1, canvas->GetPageCount());
    // Separated pages become page records for the TIFF module's writer; the
    // others are drawn band by band straight into their JPEG.
    std::vector<QuarrixPageInfo> records;
    std::vector<JpegPage> jpegs;
    BOOL failed = FALSE;
    {
        EpsConnection eps;
        // Starts as A4 for a first page of unknown size. With pages A3, custom, A4 the papers are
        // 0x8, 0x8 again, then 0x20.
        DWORD mask = 0x20;
        for (int i = 0; i < count && eps.info; ++i) {
            kvoPaper* page = canvas->GetPage(i);
            if (!page || (only && page != only))
                continue;
            BOOL found = FALSE;
            const DWORD own = PaperMaskOf(page, &found);
            // A page of its own size keeps the previous page's paper.
            if (found)
                mask = own;
            const int paper = ExportPaperOfMask(mask);
            const int resolution = paper >= 0 ? kExportPapers[paper].pdfResolution : 1;
            CDC* device = CreateEpsPrinterDC(eps.info, kPrintColor, mask, kPortrait, resolution, nullptr);
            const int w = device ? device->GetDeviceCaps(HORZRES) : 0, h = device ? device->GetDeviceCaps(VERTRES) : 0;
            PageBitmap target;
            // The engine reads the finished pixels, so a separated page needs a real white bitmap;
            // the others only reserve theirs. Without a device the size is 0 by 0.
            if (!device || !(separate ? target.Create(device, w, h) : target.CreateReserved(device, w, h))) {
                failed = TRUE;
                break;
            }
            const int dpiX = device->GetDeviceCaps(LOGPIXELSX), dpiY = device->GetDeviceCaps(LOGPIXELSY);
            if (!separate) {
                JpegPage out{{}, uint32_t(w), uint32_t(h), quarrix::PagePoints(uint32_t(w), uint32_t(h), dpiX, dpiY)};
                // DrawPageJpeg may call this twice, so the draw modes are set inside it and
                // cleared after each drawing.
                const auto render = [&] {
                    ImageDrawModes modes;
                    RenderPageTrueSize(&target.memory, canvas, page);
                };
                if (!DrawPageJpeg(target, render, dpiX, dpiY, out.jpeg)) {
                    failed = TRUE;
                    break;
                }
                jpegs.push_back(std::move(out));
                // The DC is given back after every page, because the next one may need another
                // paper or resolution.
                ReleaseEpsPrinterDC(eps.info);
                continue;
            }
            {
                ImageDrawModes modes;
                RenderPageTrueSize(&target.memory, canvas, page);
            }
            const BOOL separated = separate->Separate(&target.memory, target.bitmap, w, h);
            target.Finish();
            QuarrixPageInfo record;
            if (!separated || !CreatePageDibFromBitmap(&record, target.bitmap, dpiX, dpiY, 0, 0)) {
                failed = TRUE;
                break;
            }
            records.push_back(record);
            ReleaseEpsPrinterDC(eps.info);
        }
    }
    BOOL written = FALSE;
    if ((!records.empty() || !jpegs.empty()) && !failed)
        written = WriteFileReplacing(path, [&](const CString& temp) {
            // separate also decided which of the two lists was filled, so the same test picks the
            // writer.
            return separate ? WritePages(temp, QUARRIX_WRITE_PDF, records) : WriteJpegPdf(temp, jpegs);
        });
    FreePages(records);
    // A page that could not be made is reported as lack of memory; a missing device or a failed
    // write gets the general message.
    if (failed)
        ShowError(this, kPdfNoMemoryUtf8);
    else if (!written)
        ShowError(this, kPdfFailedUtf8);
}

// --- the two-colour mode's exports ---

BOOL qelView::SaveTwoColourImage(int index)
{
    kvoCanvas* canvas = GetCanvas();
    // The index is checked before GetPage is asked, so a bad one simply gives no page.
    kvoPaper* page = canvas && index >= 0 && index < canvas->GetPageCount() ? canvas->GetPage(index) : nullptr;
    if (!m_pSeparator || !page)
        return FALSE;
    const TwoColourOutput separate{index, GetSeparationOutput(), GetSeparationMode(), GetSeparationColour1()};
    SaveImageOfPage(page, &separate);
    // TRUE says that the export was started, not that a file was written: cancelling the dialog
    // gives TRUE as well.
    return TRUE;
}

BOOL qelView::ExportTwoColourEps(int index)
{
    kvoCanvas* canvas = GetCanvas();
    kvoPaper* page = canvas && index >= 0 && index < canvas->GetPageCount() ? canvas->GetPage(index) : nullptr;
    if (!m_pSeparator || !page)
        return FALSE;
    // index and page must name the same page: the preview is drawn from page, the final image from
    // index through RenderPageDib.
    const TwoColourOutput separate{index, GetSeparationOutput(), GetSeparationMode(), GetSeparationColour1()};
    ExportEpsOfPage(page, &separate);
    return TRUE;
}

BOOL qelView::ExportTwoColourPdf()
{
    kvoCanvas* canvas = GetCanvas();
    // Takes the page from the mode's own state, unlike the other two, and writes a PDF of that
    // page alone.
    const int index = m_nSeparationPage;
    kvoPaper* page = canvas && index >= 0 && index < canvas->GetPageCount() ? canvas->GetPage(index) : nullptr;
    if (!m_pSeparator || !page)
        return FALSE;
    const TwoColourOutput separate{index, GetSeparationOutput(), GetSeparationMode(), GetSeparationColour1()};
    ExportPdfOfPages(page, &separate);
    return TRUE;
}

// The caller owns the returned bitmap. Null comes back for a missing device, a bad index or
// resolution, or a bitmap that could not be made, so each use has to allow for it.
CBitmap* qelView::RenderPageDib(int index, int dpi)
{
    if (!EpsDeviceInstalled())
        return nullptr;
    kvoCanvas* canvas = GetCanvas();
    kvoPaper* page = canvas && index >= 0 && index < canvas->GetPageCount() ? canvas->GetPage(index) : nullptr;
    if (!GetParentFrame() || !canvas || !GetCurrentPage() || !page || dpi <= 0)
        return nullptr;
    EpsConnection eps;
    CDC* device = eps.info ? CreateEpsPrinterDC(eps.info, kPrintColor, PaperMaskOf(page), kPortrait, 0, nullptr)
                           : nullptr;
    if (!device)
        return nullptr;
    const int width =
        int(int64_t(device->GetDeviceCaps(HORZRES)) * dpi / std::max(1, device->GetDeviceCaps(LOGPIXELSX)));
    const int height =
        int(int64_t(device->GetDeviceCaps(VERTRES)) * dpi / std::max(1, device->GetDeviceCaps(LOGPIXELSY)));
    std::unique_ptr<CBitmap> image;
    PageBitmap target;
    if (target.Create(device, width, height)) {
        {
            ImageDrawModes modes;
            RenderPageToBitmap(&target.memory, canvas, page, width, height);
        }
        target.Finish();
        image = std::make_unique<CBitmap>();
        // The picture is put into a bitmap of its own because target, with its DC, goes away at
        // the end of this function.
        if (!target.bitmap.Bitmap() || !image->CreateFromImage(target.bitmap.Bitmap()->image))
            image.reset();
    }
    ReleaseEpsPrinterDC(eps.info);
    return image.release();
}
