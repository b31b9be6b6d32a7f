#pragma once

// A picture in two versions: the source, as read from a file and perhaps
// resized for print or web, and a preview with the brightness and tint of the
// colour correction. The picture editor reads its file through it and hands
// the picture on as a temporary BMP; the correction dialog previews with it.

#include "platform/base/Geometry.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/text/CString.h"

#include <opencv2/core.hpp>

class QWidget;

class CPictureCorrector {
public:
    CPictureCorrector();
    // Removes the BMP this corrector wrote.
    ~CPictureCorrector();
    CPictureCorrector(const CPictureCorrector&) = delete;
    CPictureCorrector& operator=(const CPictureCorrector&) = delete;

    // 1 when the picture was read (the preview is then a copy of it); 0 after
    // telling the user "画像ファイルが不正です", with the corrector as it was.
    int LoadPicture(const char* path);
    SIZE GetPictureSize() const;
    // 0 keeps the size, 1 makes the long side 1400 pixels (print), 2 makes it
    // 384 (web). 1 when done or nothing was to be done, 0 when there is no
    // picture or the result cannot be made.
    int ResizeForUse(int choice);
    int SetBrightness(int level);
    int SetTint(int tint);
    // The preview anew from the source with the stored brightness, then tint.
    int ApplyCorrection();
    // Made when first asked for: a picture reduced for use never needs one
    // at the size it was read.
    CBitmap& GetSourceBitmap();
    CBitmap& GetPreviewBitmap() { return m_previewBitmap; }
    const cv::Mat& GetOriginalImage() const { return m_originalImage; }
    const cv::Mat& GetPreviewImage() const { return m_previewImage; }
    // Writes the preview as a new BMP file in the temporary folder and
    // returns its path, also through path; empty when it cannot be written.
    CString SaveTempBitmap(CString& path);
    // A picture from the clipboard as the new source; 0 when it holds none.
    int LoadFromClipboard(QWidget* owner);

    // The curve of a brightness level; levels outside -2 ... +2 get the identity.
    static const unsigned char* BrightnessTable(int level);

    static constexpr int kNoTint = 0, kGreyTint = 1, kBlueTint = 2, kRedTint = 3;
    static constexpr int kPrintLongSide = 1400, kWebLongSide = 384;
    static constexpr const char* kTempBitmapName = "_Brinkelt_temp_bitmap_.bmp";
    // Drawings (metafiles) are drawn at most this many pixels.
    static constexpr int64_t kMaxDrawnPixels = int64_t(32) << 20;
    // A picture is kept twice, as read (3 bytes a pixel) and as the source
    // bitmap (4 bytes): above this many pixels the two would take the
    // process past a gigabyte, so fewer than the other readers take.
    static constexpr int64_t kMaxPixels = int64_t(96) << 20;

private:
    bool ReadThroughImageLayer(const char* path, cv::Mat& out) const;
    int TakeSource(const cv::Mat& picture);

    cv::Mat m_originalImage;
    cv::Mat m_previewImage;
    CBitmap m_sourceBitmap;
    CBitmap m_previewBitmap;
    int m_brightness = 0;
    int m_tint = kNoTint;
    CString m_writtenBitmap;
};
