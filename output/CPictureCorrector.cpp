// Reading a picture into 8-bit BGR (transparent PNGs onto white, other
// formats through our image layer), resizing for use, and the brightness and
// tint preview.
#include "output/CPictureCorrector.h"

#include "output/PictureConvert.h"
#include "platform/gdi/CDC.h"
#include "platform/image/CBaseImage.h"
#include "platform/image/CDib.h"
#include "platform/image/ImageIO.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/MessageBox.h"

#include <opencv2/imgproc.hpp>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void reportBadFile()
{
    AfxMessageBox("画像ファイルが不正です"_sj, MB_OK);
}

// c x a + 255 x (1 - a) per colour channel, a = alpha / 255.
cv::Mat compositeOntoWhite(const cv::Mat& bgra)
{
    std::vector<cv::Mat> channels;
    cv::split(bgra, channels);
    cv::Mat alpha;
    channels[3].convertTo(alpha, CV_32F, 1.0 / 255.0);
    const cv::Mat rest = 1.0 - alpha;
    std::vector<cv::Mat> out(3);
    for (int i = 0; i < 3; ++i) {
        cv::Mat c;
        channels[size_t(i)].convertTo(c, CV_32F);
        cv::Mat mixed = c.mul(alpha) + rest * 255.0;
        mixed.convertTo(out[size_t(i)], CV_8U);
    }
    cv::Mat result;
    cv::merge(out, result);
    return result;
}

cv::Scalar tintColour(int tint)
{
    switch (tint) {
    case CPictureCorrector::kBlueTint: return cv::Scalar(255, 0, 0);
    case CPictureCorrector::kRedTint: return cv::Scalar(0, 0, 255);
    default: return cv::Scalar(0, 0, 0);
    }
}

// A colour JPEG decoded straight into the picture's rows: the pixels the
// general reader gives, without its whole-size picture of four bytes a
// pixel and the two conversions. False, with out untouched, for any file
// the general reader is left to.
bool ReadColourJpeg(const CString& file, cv::Mat& out)
{
    cv::Mat picture;
    const bool decoded = ImageIO::DecodeJpegFileBgr(file, [&](int width, int height, size_t& stride) -> BYTE* {
        if (!PictureSizeAcceptable(width, height))
            return nullptr;
        picture = NewLargePicture(height, width, CV_8UC3);
        stride = picture.step;
        return picture.data;
    });
    if (!decoded)
        return false;
    out = picture;
    return true;
}

} // namespace

CPictureCorrector::CPictureCorrector() = default;

CPictureCorrector::~CPictureCorrector()
{
    // Only the file this corrector wrote: another one may still be handing
    // its own over under the same name.
    if (!m_writtenBitmap.IsEmpty())
        DeleteFile(m_writtenBitmap);
}

int CPictureCorrector::LoadPicture(const char* path)
{
    const CString file(path ? path : "");
    const bool png = file.GetLength() >= 4 && file.Right(4).CompareNoCase(".png") == 0;
    // A picture whose header states more than the corrector keeps is not
    // decoded at all (a top-down bitmap states its height negative).
    const QSize stated = QImageReader(QString::fromStdString(NativePath(file))).size();
    if (int64_t(stated.width()) * std::llabs(int64_t(stated.height())) > kMaxPixels) {
        reportBadFile();
        return 0;
    }
    cv::Mat picture;
    bool read = RunGuarded([&] {
        if (!png && ReadColourJpeg(file, picture))
            return;
        cv::Mat stored = ReadPictureAsStored(file);
        if (png && stored.channels() == 4 && stored.depth() == CV_8U)
            picture = compositeOntoWhite(stored);
        else if (!stored.empty() && stored.channels() == 1 && stored.depth() == CV_8U)
            // Grey as stored is the picture the image layer would give: made
            // colour here rather than decoded a second time, which held the
            // bitmap, its conversions and both results at once.
            cv::cvtColor(stored, picture, cv::COLOR_GRAY2BGR);
        else
            picture = stored;
    });
    // A PNG that cannot be read at all is damaged; no other reader is tried.
    if (!read || (png && picture.empty())) {
        reportBadFile();
        return 0;
    }
    if (!IsBgr8(picture) && !ReadThroughImageLayer(file, picture)) {
        reportBadFile();
        return 0;
    }
    if (!TakeSource(picture)) {
        reportBadFile();
        return 0;
    }
    return 1;
}

bool CPictureCorrector::ReadThroughImageLayer(const char* path, cv::Mat& out) const
{
    std::unique_ptr<CBaseImage> image(CBaseImage::CreateFromPath(path));
    if (!image)
        return false;
    CSize size = image->GetDimensions();
    if (!PictureSizeAcceptable(size.cx, size.cy))
        return false;
    CDib* dib = image->GetDib();
    if (!dib) {
        // A drawing's frame may claim any size: it is drawn no larger than
        // a print-sized picture, in its own proportions.
        const double pixels = double(size.cx) * double(size.cy);
        if (pixels > double(kMaxDrawnPixels)) {
            const double scale = std::sqrt(double(kMaxDrawnPixels) / pixels);
            size = CSize(std::max(1, int(size.cx * scale)), std::max(1, int(size.cy * scale)));
        }
    }
    QImage flat;
    if (dib) {
        // The bitmap's pixels are opaque already: its conversion is the
        // picture, and the bitmap goes before the colour copy is made.
        flat = dib->ToImage().convertToFormat(QImage::Format_RGB32);
        if (flat.size() != QSize(size.cx, size.cy))
            return false;
    } else {
        flat = QImage(size.cx, size.cy, QImage::Format_RGB32);
        if (flat.isNull())
            return false;
        // Transparent parts come out white, as with a transparent PNG.
        flat.fill(Qt::white);
        CDC dc;
        dc.CreateForImage(&flat);
        image->Draw(&dc, CPoint(0, 0), size);
        dc.Flush();
    }
    image.reset();
    // RGB32 is blue, green, red and 0xff in memory: straight into BGR.
    cv::Mat picture;
    if (!RunGuarded([&] {
            const cv::Mat bgra(flat.height(), flat.width(), CV_8UC4, flat.bits(), size_t(flat.bytesPerLine()));
            cv::cvtColor(bgra, picture, cv::COLOR_BGRA2BGR);
        }) ||
        !IsBgr8(picture))
        return false;
    out = picture;
    return true;
}

int CPictureCorrector::TakeSource(const cv::Mat& picture)
{
    if (int64_t(picture.total()) > kMaxPixels || !IsBgr8(picture))
        return 0;
    // The preview shares the picture's pixels until a correction makes its
    // own: neither is ever changed in place, and a copy of a picture at the
    // pixel limit would take the process past a gigabyte.
    m_originalImage = picture;
    m_previewImage = picture;
    m_sourceBitmap.DeleteObject();
    return 1;
}

CBitmap& CPictureCorrector::GetSourceBitmap()
{
    CBitmap fresh;
    if (!m_sourceBitmap.GetSafeHandle() && !m_originalImage.empty() && IplImageToDibSection(m_originalImage, fresh))
        m_sourceBitmap.CreateFromImage(fresh.Bitmap()->image);
    return m_sourceBitmap;
}

SIZE CPictureCorrector::GetPictureSize() const
{
    return SIZE{m_originalImage.cols, m_originalImage.rows};
}

int CPictureCorrector::ResizeForUse(int choice)
{
    const int width = m_originalImage.cols, height = m_originalImage.rows;
    if (width == 0 || height == 0)
        return 0;
    if (choice != 1 && choice != 2)
        return 1;
    const double side = choice == 1 ? kPrintLongSide : kWebLongSide;
    int newWidth = 0, newHeight = 0;
    if (height > width) {
        newHeight = int(side);
        newWidth = int(side / height * width);
    } else {
        newWidth = int(side);
        newHeight = int(side / width * height);
    }
    // A sliver of a picture keeps at least one pixel across.
    newWidth = std::max(1, newWidth);
    newHeight = std::max(1, newHeight);
    cv::Mat resized;
    if (!RunGuarded([&] { cv::resize(m_originalImage, resized, cv::Size(newWidth, newHeight), 0, 0, cv::INTER_LINEAR); }))
        return 0;
    return TakeSource(resized);
}

int CPictureCorrector::SetBrightness(int level)
{
    m_brightness = level;
    return 1;
}

int CPictureCorrector::SetTint(int tint)
{
    m_tint = tint;
    return 1;
}

int CPictureCorrector::ApplyCorrection()
{
    if (m_originalImage.empty())
        return 1;
    cv::Mat result;
    const bool done = RunGuarded([&] {
        result = m_originalImage.clone();
        if (m_brightness != 0) {
            const cv::Mat table(1, 256, CV_8U, const_cast<unsigned char*>(BrightnessTable(m_brightness)));
            cv::LUT(m_originalImage, table, result);
        }
        if (m_tint != kNoTint) {
            cv::Mat grey, three;
            cv::cvtColor(result, grey, cv::COLOR_BGR2GRAY);
            cv::cvtColor(grey, three, cv::COLOR_GRAY2BGR);
            cv::add(three, tintColour(m_tint), result);
        }
    });
    CBitmap fresh;
    if (!done || !IplImageToDibSection(result, fresh))
        return 0;
    m_previewImage = result;
    m_previewBitmap.DeleteObject();
    m_previewBitmap.CreateFromImage(fresh.Bitmap()->image);
    return 1;
}

CString CPictureCorrector::SaveTempBitmap(CString& path)
{
    path.Empty();
    std::vector<uchar> bmp;
    bool encoded = false;
    if (!IsBgr8(m_previewImage) || !RunGuarded([&] { encoded = EncodeBmp(m_previewImage, bmp); }) ||
        !encoded)
        return path;
    const CString target = PictureTempPath(kTempBitmapName);
    if (!WriteNewPictureFile(target, bmp))
        return path;
    m_writtenBitmap = target;
    path = target;
    return path;
}

int CPictureCorrector::LoadFromClipboard(QWidget*)
{
    const QImage pasted = QGuiApplication::clipboard()->image();
    if (pasted.isNull() || !PictureSizeAcceptable(pasted.width(), pasted.height()))
        return 0;
    // Transparent parts of a pasted picture come out white as well.
    QImage flat(pasted.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, pasted);
    }
    cv::Mat picture;
    const cv::Mat bgra(flat.height(), flat.width(), CV_8UC4, flat.bits(), size_t(flat.bytesPerLine()));
    if (!RunGuarded([&] { cv::cvtColor(bgra, picture, cv::COLOR_BGRA2BGR); }))
        return 0;
    return TakeSource(picture);
}
