/*
 * Shows a picture file scaled to the control, in colour or mono, with optional crop marks around
 * it. SetPreviewFile loads the file and builds both pictures at once, so a change of colour mode,
 * paper or marks needs just a repaint. BuildPreview asks the module's call table first and falls
 * back to the image layer when the module does not take the file. The table is shared by all
 * controls and has to be set before a file is given for the module to be used. Sizes come from the
 * control at the time of building.
 */
#include "controls/CDialogBMPPreviewCtrl.h"

#include "controls/ControlPaint.h"
#include "platform/image/CBaseImage.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/SysColors.h"

#include <cstring>
#include <memory>

namespace {

const QuarrixPreviewCalls* g_calls = nullptr;

// The last six rows repeat the first six with the sizes of each pair swapped and the kind shifted
// up by 12 bits (0x2 becomes 0x2000). A change to one row belongs in its partner too.
constexpr PreviewPaper kPapers[] = {
    {0x2, 19843, 28063, 21033, 29250},      {0x8, 14031, 19843, 15217, 21033},
    {0x20, 9917, 14031, 11117, 15233},      {0x80, 17200, 24333, 18383, 25517},
    {0x200, 12150, 17200, 13333, 18383},    {0x800, 8600, 12150, 9800, 13350},
    {0x2000, 28063, 19843, 29250, 21033},   {0x8000, 19843, 14031, 21033, 15217},
    {0x20000, 14031, 9917, 15233, 11117},   {0x80000, 24333, 17200, 25517, 18383},
    {0x200000, 17200, 12150, 18383, 13333}, {0x800000, 12150, 8600, 13350, 9800},
};

uint32_t U32(const uint8_t* p)
{
    uint32_t v;
    // Copied rather than read through a cast pointer, since p need not be aligned for a 32-bit
    // read.
    std::memcpy(&v, p, 4);
    return v;
}

// The module's packed DIB (24 bits, or 8 bits with a palette), bottom-up.
QImage ImageOfDib(const void* packed)
{
    const auto* dib = static_cast<const uint8_t*>(packed);
    if (!dib || U32(dib) < 40)
        return QImage();
    const int w = int(U32(dib + 4)), h = int(U32(dib + 8));
    const int bits = dib[14] | dib[15] << 8;
    if (w <= 0 || h <= 0 || (bits != 24 && bits != 8))
        return QImage();
    // A colour count of 0 in an 8-bit header means the full 256 entries.
    const uint32_t colours = bits == 8 ? (U32(dib + 32) ? U32(dib + 32) : 256) : 0;
    const uint8_t* palette = dib + U32(dib);
    const uint8_t* bitsStart = palette + colours * 4;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
    // 16 bytes with 15 used.
    const size_t stride = ((size_t(w) * size_t(bits) + 31) / 32) * 4;
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = bitsStart + stride * size_t(h - 1 - y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (bits == 24) {
                out[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
            } else {
                // An index beyond a short palette takes the last entry instead of reading into the
                // pixels. Entries are stored blue, green, red.
                const uint8_t* c = palette + std::min<uint32_t>(row[x], colours - 1) * 4;
                out[x] = qRgb(c[2], c[1], c[0]);
            }
        }
    }
    return image;
}

} // namespace

const PreviewPaper* FindPreviewPaper(int kind)
{
    for (const PreviewPaper& p : kPapers)
        if (p.kind == kind)
            return &p;
    return nullptr;
}

CDialogBMPPreviewCtrl::CDialogBMPPreviewCtrl(QWidget* parent) : QWidget(parent)
{
    // Draw fills the whole client area first, so Qt need not erase it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("プレビュー"));
}

void CDialogBMPPreviewCtrl::SetModuleCalls(const QuarrixPreviewCalls* calls)
{
    // Just the pointer is kept, so the table must outlive its use here. Null sends previews
    // through the image layer.
    g_calls = calls;
}

void CDialogBMPPreviewCtrl::SetColorMode(int mode)
{
    m_nColorMode = mode;
    update();
}

void CDialogBMPPreviewCtrl::SetPaperKind(int kind)
{
    m_nPaperKind = kind;
    update();
}

void CDialogBMPPreviewCtrl::SetExtraFlag(int value)
{
    m_nExtra = value;
    update();
}

void CDialogBMPPreviewCtrl::SetCropMarks(BOOL on)
{
    m_bCropMarks = on;
    update();
}

void CDialogBMPPreviewCtrl::SetPreviewFile(const CString& path, BOOL force)
{
    // A path that is too long leaves the present preview and path as they are.
    if (path.GetLength() > kMaxPath)
        return;
    // Paths differing in case alone count as the same. A file rewritten under its old name needs
    // force to be read again.
    if (!force && path.CompareNoCase(m_strPath) == 0)
        return;
    m_strPath = path;
    Rebuild();
    update();
}

void CDialogBMPPreviewCtrl::Rebuild()
{
    m_colour = m_mono = QImage();
    m_nPreviewWidth = m_nPreviewHeight = 0;
    if (m_strPath.IsEmpty())
        return;
    // Colour comes first: for a file outside the module, the mono build reuses this picture
    // instead of loading it again.
    m_colour = BuildPreview(false);
    m_mono = BuildPreview(true);
}

CSize CDialogBMPPreviewCtrl::TargetSize(int w, int h, bool fromLarger) const
{
    const int cx = width(), cy = height();
    if (m_bStretch)
        return fromLarger ? CSize(cx * 4 / 5, cy * 4 / 5) : CSize(cx, cy);
    // The longer side of the picture gets side, the other follows its ratio. For 800 x 600 in a
    // 200 x 150 control, fromLarger gives 200 * 4 / 5 = 160, so 160 x 120; otherwise side is 150,
    // so 150 x 112. A very thin picture can round to 0 on one side, which the callers refuse.
    const int side = fromLarger ? std::max(cx, cy) * 4 / 5 : std::min(cx, cy);
    if (w <= 0 || h <= 0)
        return CSize(0, 0);
    if (w >= h)
        return CSize(side, h * side / w);
    return CSize(w * side / h, side);
}

QImage CDialogBMPPreviewCtrl::BuildFromImageLayer() const
{
    std::unique_ptr<CBaseImage> picture(CBaseImage::CreateFromPath(m_strPath));
    if (!picture)
        return QImage();
    const CSize size = picture->GetDimensions();
    // Checked before the full-size image is allocated.
    if (size.cx <= 0 || size.cy <= 0 || size.cx > 30000 || size.cy > 30000)
        return QImage();
    QImage full(size.cx, size.cy, QImage::Format_RGB32);
    full.fill(Qt::white);
    {
        CDC dc;
        dc.CreateForImage(&full);
        picture->Draw(&dc, CRect(0, 0, size.cx, size.cy), 0);
        // The drawing must have reached full, and the dc be gone, before full is scaled below.
        dc.Flush();
    }
    const CSize target = TargetSize(size.cx, size.cy, false);
    if (target.cx <= 0 || target.cy <= 0)
        return QImage();
    return full.scaled(target.cx, target.cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage CDialogBMPPreviewCtrl::BuildPreview(bool mono)
{
    const QuarrixPreviewCalls* m = g_calls;
    QuarrixFileInfo info;
    if (!m || !m->GetFileInfo || !m->GetFileInfo(NativePath(m_strPath).c_str(), 0, &info)) {
        // Not a file of the module: the same picture serves both modes.
        QImage image = mono && !m_colour.isNull() ? m_colour : BuildFromImageLayer();
        if (!image.isNull()) {
            m_nPreviewWidth = image.width();
            m_nPreviewHeight = image.height();
        }
        return image;
    }
    // The module knows the file but it is neither BMP nor TIFF: there is no fallback, and Draw
    // shows the grey field.
    if (info.fileType != QUARRIX_FILE_BMP && info.fileType != QUARRIX_FILE_TIFF)
        return QImage();
    if (!m->FILEtoDIB_Init || !m->FILEtoDIB_GetPage || !m->FILEtoDIB_Term || !m->ChangeSize || !m->ChangeColor ||
        !m->FreePageInfo)
        return QImage();
    QuarrixPageInfo page;
    void* handle = nullptr;
    if (!m->FILEtoDIB_Init(NativePath(m_strPath).c_str(), 1, &handle))
        return QImage();
    const int got = m->FILEtoDIB_GetPage(handle, &page);
    // Closed before the result is looked at, so a failed page read does not leave the handle open.
    m->FILEtoDIB_Term(handle);
    if (!got)
        return QImage();
    QImage image;
    const CSize target = TargetSize(int(page.width), int(page.height), true);
    // The order counts: ChangeSize works on page in place, and the grey conversion then runs on
    // the resized page. The image below takes its size from page after these calls.
    if (target.cx > 0 && target.cy > 0 && m->ChangeSize(&page, target.cx, target.cy) &&
        (!mono || m->ChangeColor(&page, QUARRIX_COLOR_GRAY))) {
        image = QImage(int(page.width), int(page.height), QImage::Format_RGB32);
        image.fill(QColor::fromRgb(ToQRgb(GetSysColor(COLOR_BTNFACE))));
        const QImage pixels = ImageOfDib(page.hDib);
        // A DIB that could not be read, or whose size differs from the page, leaves the plain
        // button-face picture.
        if (pixels.size() == image.size())
            image = pixels;
        m_nPreviewWidth = image.width();
        m_nPreviewHeight = image.height();
    }
    // Reached also when resizing or conversion failed. ImageOfDib has copied the pixels, so the
    // image does not depend on the page.
    m->FreePageInfo(&page);
    return image;
}

void CDialogBMPPreviewCtrl::DrawCropMarks(CDC* dc, const QImage& preview)
{
    const int w = preview.width(), h = preview.height();
    const PreviewPaper* paper = FindPreviewPaper(m_nPaperKind);
    // X and Y are the preview pixels for 1200 paper units. With w = 100 and a paper width of
    // 12000, X is 10; a framed width of 13200 then spans 110 pixels, and left is (110 - 100) / 2 =
    // 5. An unknown kind gives 0 for both, so the marks shrink to points and the picture goes to
    // the corner.
    const int X = paper ? w * 1200 / paper->width : 0;
    const int Y = paper ? h * 1200 / paper->height : 0;
    const int Fw = paper ? paper->framedWidth : 0, Fh = paper ? paper->framedHeight : 0;
    int left = (X * Fw / 1200 - w) / 2, top = (Y * Fh / 1200 - h) / 2;
    const int x3 = 30 * X / 254, x6 = 60 * X / 254, x9 = 90 * X / 254;
    const int y3 = 30 * Y / 254, y6 = 60 * Y / 254, y9 = 90 * Y / 254;
    const int hx = X / 2, hy = Y / 2;
    // Moves the picture right until the outermost marks, x9 beyond its edge, start at 0: left 1
    // with x9 3 becomes 3.
    if (left - x9 < 0)
        left -= left - x9;
    if (top - y9 < 0)
        top -= top - y9;
    const int right = left + w, bottom = top + h;
    const int midX = (left + right) / 2, midY = (top + bottom) / 2;

    CPen pen(PS_SOLID, 2, RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&pen);
    auto line3 = [&](int ax, int ay, int bx, int by, int cx, int cy) {
        dc->MoveTo(ax, ay);
        dc->LineTo(bx, by);
        dc->LineTo(cx, cy);
    };
    auto line = [&](int ax, int ay, int bx, int by) {
        dc->MoveTo(ax, ay);
        dc->LineTo(bx, by);
    };
    // Corners: sx, sy point away from the page.
    for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
            const int cx = sx < 0 ? left : right, cy = sy < 0 ? top : bottom;
            // Two nested angles for each corner, one bending at x3 beside the page corner, the
            // other at y3 above or below it.
            line3(cx + sx * x3, cy + sy * y9, cx + sx * x3, cy, cx + sx * x9, cy);
            line3(cx, cy + sy * y9, cx, cy + sy * y3, cx + sx * x9, cy + sy * y3);
        }
    // Centre marks of the four sides.
    for (int sy : {-1, 1}) {
        const int cy = sy < 0 ? top : bottom;
        line(midX, cy + sy * y9, midX, cy + sy * y3);
        line(midX - hx, cy + sy * y6, midX + hx, cy + sy * y6);
    }
    for (int sx : {-1, 1}) {
        const int cx = sx < 0 ? left : right;
        line(cx + sx * x9, midY, cx + sx * x3, midY);
        line(cx + sx * x6, midY - hy, cx + sx * x6, midY + hy);
    }
    // The pen is a local, so the old one goes back before it is destroyed.
    dc->SelectObject(old);
    // Draw places the picture here, inside the marks.
    m_previewOrigin = CPoint(left, top);
}

void CDialogBMPPreviewCtrl::Draw(CDC* dc)
{
    const RECT client{0, 0, width(), height()};
    dc->FillSolidRect(&client, RGB(255, 255, 255));
    const QImage& preview = m_nColorMode == 2 ? m_colour : m_mono;
    // Both pictures must exist, whichever mode is shown; otherwise the grey field replaces the
    // white one.
    if (m_colour.isNull() || m_mono.isNull()) {
        dc->FillSolidRect(&client, RGB(192, 192, 192));
        return;
    }
    // Reset at each paint, so that switching the marks off returns the picture to the corner.
    m_previewOrigin = CPoint(0, 0);
    if (m_bCropMarks)
        DrawCropMarks(dc, preview);
    dc->StretchImage(m_previewOrigin.x, m_previewOrigin.y, preview.width(), preview.height(), preview, preview.rect(),
                     SRCCOPY);
}

void CDialogBMPPreviewCtrl::paintEvent(QPaintEvent*)
{
    ++m_nPaints;
    PaintThroughDC(this, [this](CDC& dc) { Draw(&dc); });
}
