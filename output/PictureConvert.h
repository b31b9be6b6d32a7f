#pragma once

// Pictures of the picture editor move between OpenCV images (8 bits, three
// channels, BGR) and our 32-bit top-down bitmaps through these two, and the
// editor's temporary files are written through the helpers below.

#include "platform/gdi/GdiObjects.h"
#include "platform/text/CString.h"

#include <opencv2/core.hpp>

#include <new>
#include <vector>

class CDC;

// Runs OpenCV work; false when OpenCV throws (out of memory, mostly), so that
// no exception of the library reaches the editor's callers.
template <typename F>
bool RunGuarded(F&& work)
{
    try {
        work();
        return true;
    } catch (const cv::Exception&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The image as a 32-bit top-down bitmap held by target (its former bitmap is
// deleted). FALSE for an empty image, one that is not 8-bit BGR, or when the
// bitmap cannot be made; target is then left as it was.
BOOL IplImageToDibSection(const cv::Mat& image, CBitmap& target);
// A new 8-bit BGR image of the bitmap's pixels; empty when there is no bitmap.
// dc is accepted as callers pass it: every bitmap of ours has true colour.
cv::Mat DibToIplImage(HBITMAP bitmap, CDC* dc = nullptr);

// A picture of rows x cols of type, its memory taken in huge pages where
// the system gives them: a freshly decoded photograph otherwise spends as
// long faulting in and clearing small pages as the decoder takes to fill them.
cv::Mat NewLargePicture(int rows, int cols, int type);

// Whether the image is what the editor works on: 8 bits, three channels.
bool IsBgr8(const cv::Mat& image);
// A picture the editor may hold: no side of 0 and no more pixels than the
// picture classes accept.
bool PictureSizeAcceptable(int64_t width, int64_t height);

// The file read with its depth and channels as stored: grey as one channel,
// 16-bit samples as 16 bits, alpha as a fourth channel, colour in BGR order,
// EXIF turns left alone as the picture objects do. Empty when it cannot be
// read, or when its header states more pixels than a picture may have, so
// that no bogus size reaches an allocation.
cv::Mat ReadPictureAsStored(const CString& path);

// An 8-bit BGR picture as the bytes of a PNG or a 24-bit BMP file; false
// (and no bytes) for any other image.
bool EncodePng(const cv::Mat& picture, std::vector<uchar>& bytes);
bool EncodeBmp(const cv::Mat& picture, std::vector<uchar>& bytes);

// The path of a name in the user's private temporary folder; empty when that
// folder cannot be had.
CString PictureTempPath(const char* name);
// Writes bytes to a file made new at path (an old file of that name is removed
// first, a link is never followed). On failure nothing is left at path.
bool WriteNewPictureFile(const CString& path, const std::vector<uchar>& bytes);
// The same at a path in the system's own form, for threads other than the
// window's.
bool WriteNewPictureFileAt(const std::string& native, const std::vector<uchar>& bytes);
// The same for a name that must not exist yet: false, and nothing written,
// when a file of that name is already there.
bool WriteUniquePictureFile(const CString& path, const std::vector<uchar>& bytes);
