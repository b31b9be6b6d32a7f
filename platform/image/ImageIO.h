#pragma once

// Helpers shared by the picture classes: whole-file reads with a size cap,
// and the decoders of the raster formats, each over bytes in memory so that
// a damaged file is refused before anything is allocated for it.

#include "platform/image/CDib.h"

#include <cstddef>
#include <functional>
#include <vector>

class CDC;
class QImage;
class QRect;

namespace ImageIO {

// No picture file the program reads comes near this; larger ones are refused
// rather than read into memory.
constexpr size_t kMaxFileSize = size_t(512) << 20;
// Pixels a decoded picture may have (a 24-bit DIB of this many pixels stays
// below the packed form's limit).
constexpr int64_t kMaxPixels = int64_t(128) << 20;

bool ReadWholeFile(const char* path, std::vector<BYTE>& out, size_t limit = kMaxFileSize);
// The first bytes of a file (fewer when it is shorter).
bool ReadHead(const char* path, BYTE* buffer, size_t capacity, size_t& read);
bool SizeAcceptable(int64_t width, int64_t height);

// Pixels per metre from a resolution in a unit: 1 inch, 2 centimetre, 3 metre.
LONG PelsPerMeter(double value, int unit);
// A picture that states a horizontal resolution only gets the same vertical
// one, so that nothing divides by a missing resolution.
void CompleteResolution(CDib& dib);

// Each leaves dib unchanged when it returns false.
bool DecodeJpeg(const BYTE* data, size_t size, CDib& dib);
bool DecodePng(const BYTE* data, size_t size, CDib& dib);
bool DecodeTiff(const BYTE* data, size_t size, CDib& dib);
// A JPEG file decoded through the decoder's own scaling to the smallest
// size that still covers the picture fitted into minWidth x minHeight, read
// from the file as it goes; width and height get the picture's own size.
bool DecodeJpegFileReduced(const char* path, int minWidth, int minHeight, CDib& dib, int& width, int& height);
// A JPEG file decoded through the decoder's own scaling to the smallest size
// whose sides are still at least minWidth and minHeight (the picture's own
// at most); no resolution is taken.
bool DecodeJpegReduced(const BYTE* data, size_t size, int minWidth, int minHeight, CDib& dib);
// A JPEG file as it is shown before it is needed whole: its bytes, the
// header DecodeJpeg gives its whole picture, and the picture at an eighth
// of its size, decoded from every byte, so that the file is known to decode.
struct JpegForShowing {
    std::vector<BYTE> bytes;
    BITMAPINFOHEADER stated{};
    CDib preview;
};
bool ReadJpegForShowing(const char* path, JpegForShowing& out);
// A colour JPEG file (three components) decoded whole, blue, green and red
// bytes a pixel, into the rows place (width, height, stride) gives, stride
// bytes apart; NULL from place stops it. False for any other file, and for
// one the decoder stops on, whatever was written.
bool DecodeJpegFileBgr(const char* path, const std::function<BYTE*(int width, int height, size_t& stride)>& place);
// Any other format Qt reads (GIF and the like); no resolution is taken.
bool DecodeWithQt(const BYTE* data, size_t size, CDib& dib);

// The source part of image stretched onto the device rectangle with corners
// a and b (swapped corners mirror it). Only what lies inside the DC's clip
// box is scaled, so that a picture zoomed far past the surface costs no
// more than the surface. The DC must map logical units 1:1 to its device.
// unchanging as CDC::StretchImage takes it.
BOOL StretchVisible(CDC* dc, POINT a, POINT b, const QImage& image, const QRect& source, DWORD rop,
                    bool unchanging = false);

enum class Format { Unknown, Bmp, Jpeg, Png, Tiff, Emf, Wmf, Dxf };
Format Sniff(const BYTE* data, size_t size);

} // namespace ImageIO
