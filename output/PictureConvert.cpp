/*
 * Converts pictures between bitmap objects, Qt images and OpenCV matrices, reads picture files at
 * their stored depth and channels, and encodes and writes PNG or BMP bytes. ReadPictureAsStored
 * sends TIFF files to libtiff and the rest to Qt; both paths check the stated size before decoding
 * and put the pixels into a matrix from NewLargePicture. The encoders take 8-bit BGR and fill a
 * byte vector, which the writers put into a newly created file. Failure shows as an empty matrix,
 * an empty path or false.
 */
#include "output/PictureConvert.h"

#include "platform/image/ImageIO.h"
#include "platform/system/FileSystem.h"

#include <QImage>
#include <QImageReader>

#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

// Copies an 8-bit BGR matrix into a 32-bit image and makes the bitmap from that. The target's old
// bitmap is deleted after the copy is complete, so a refused matrix or a failed image allocation
// leaves the target as it was.
BOOL IplImageToDibSection(const cv::Mat& image, CBitmap& target)
{
    if (!IsBgr8(image))
        return FALSE;
    QImage bits(image.cols, image.rows, QImage::Format_RGB32);
    if (bits.isNull())
        return FALSE;
    for (int y = 0; y < image.rows; ++y) {
        const uchar* src = image.ptr<uchar>(y);
        uchar* dst = bits.scanLine(y);
        for (int x = 0; x < image.cols; ++x, src += 3, dst += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            // Qt's 32-bit RGB wants the unused byte set.
            dst[3] = 0xFF;
        }
    }
    target.DeleteObject();
    return target.CreateFromImage(bits);
}

cv::Mat DibToIplImage(HBITMAP bitmap, CDC*)
{
    if (!bitmap || bitmap->image.isNull())
        return cv::Mat();
    // Converting first gives four bytes a pixel whatever the bitmap's format, so the loop below
    // can step by 4 and drop the last byte. The result owns its pixels and does not follow later
    // changes to the bitmap.
    const QImage bits = bitmap->image.convertToFormat(QImage::Format_RGB32);
    cv::Mat image(bits.height(), bits.width(), CV_8UC3);
    for (int y = 0; y < bits.height(); ++y) {
        const uchar* src = bits.constScanLine(y);
        uchar* dst = image.ptr<uchar>(y);
        for (int x = 0; x < bits.width(); ++x, src += 4, dst += 3) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    }
    return image;
}

namespace {

// Maps pictures of several megabytes on their own, aligned to huge pages and
// marked for them; smaller ones are left to OpenCV's own allocator.
class LargePictureAllocator : public cv::MatAllocator {
public:
    static constexpr size_t kHugePage = size_t(2) << 20;

    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* step, cv::AccessFlag flags,
                           cv::UMatUsageFlags usage) const override
    {
        size_t total = CV_ELEM_SIZE(type);
        for (int i = 0; i < dims; ++i)
            total *= size_t(sizes[i]);
        // Caller-supplied memory and anything under 4 MiB go to OpenCV: 1000 x 1000 BGR is
        // 3,000,000 bytes and is passed on, 2000 x 1500 is 9,000,000 and is mapped. A block
        // remembers the allocator that made it, so those passed on are also released by OpenCV's
        // own.
        if (data || total < 2 * kHugePage)
            return cv::Mat::getStdAllocator()->allocate(dims, sizes, type, data, step, flags, usage);
        // Steps are filled from the innermost dimension outwards, without padding: for 2000 BGR
        // columns step[1] is 3 and step[0] is 6000.
        if (step)
            for (size_t i = size_t(dims), size = CV_ELEM_SIZE(type); i-- > 0;) {
                step[i] = size;
                size *= size_t(sizes[i]);
            }
        // The extra huge page leaves room to round the start up: a mapping that begins at 5 MiB is
        // used from 6 MiB, and total bytes still fit behind it.
        void* map = ::mmap(nullptr, total + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED)
            throw std::bad_alloc();
        auto* start = static_cast<uchar*>(map);
        auto* aligned = reinterpret_cast<uchar*>((reinterpret_cast<uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1));
        ::madvise(aligned, total, MADV_HUGEPAGE);
        auto* u = new cv::UMatData(this);
        // origdata keeps the address mmap returned and data the rounded one. size leaves out the
        // extra page, so deallocate has to add it again to unmap the whole range.
        u->origdata = start;
        u->data = aligned;
        u->size = total;
        return u;
    }

    // The block already has its memory from the other overload, so there is nothing more to
    // allocate.
    bool allocate(cv::UMatData* u, cv::AccessFlag, cv::UMatUsageFlags) const override { return u != nullptr; }

    void deallocate(cv::UMatData* u) const override
    {
        if (!u)
            return;
        ::munmap(u->origdata, u->size + kHugePage);
        delete u;
    }
};

} // namespace

cv::Mat NewLargePicture(int rows, int cols, int type)
{
    // Never destroyed: a picture may be let go after the statics are.
    static auto* allocator = new LargePictureAllocator;
    cv::Mat picture;
    // The allocator must be set before create, which asks it for the memory. The pixels are not
    // initialised for the caller, who has to fill every row.
    picture.allocator = allocator;
    picture.create(rows, cols, type);
    return picture;
}

bool IsBgr8(const cv::Mat& image)
{
    // Tells depth, channel count and dimensions, but cannot tell BGR from RGB: the caller answers
    // for the channel order.
    return !image.empty() && image.type() == CV_8UC3 && image.dims == 2;
}

// The 64-bit parameters hold a TIFF's unsigned 32-bit sizes and Qt's negative ones unchanged, so
// neither wraps before the test.
bool PictureSizeAcceptable(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && ImageIO::SizeAcceptable(width, height);
}

namespace {

template <typename T>
void swapRedAndBlueOf(cv::Mat& m)
{
    // Stepping by the channel count serves three and four channels alike; alpha, at p[3], stays in
    // place.
    const int channels = m.channels();
    for (int y = 0; y < m.rows; ++y) {
        T* p = m.ptr<T>(y);
        for (int x = 0; x < m.cols; ++x, p += channels)
            std::swap(p[0], p[2]);
    }
}

// The editor's matrices hold blue first, TIFF files red first.
void swapRedAndBlue(cv::Mat& m)
{
    if (m.depth() == CV_8U)
        swapRedAndBlueOf<uchar>(m);
    else
        swapRedAndBlueOf<uint16_t>(m);
}

// Returning 1 tells libtiff the message is dealt with, so it does not go on to the global handler
// that prints it.
int tiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// A TIFF file's first page with its depth and channels: 8 or 16-bit grey,
// RGB or RGBA stored in strips come as they are (BGR order); any other
// layout through libtiff's RGBA reading as 8-bit BGR, or BGRA when the file
// carries alpha. Empty when it cannot be read.
cv::Mat readTiffAsStored(const std::string& native)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    // Caps a single libtiff allocation at eight bytes a pixel, the size of four 16-bit samples, so
    // a damaged header cannot ask for more.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(ImageIO::kMaxPixels * 8));
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffQuiet, nullptr);
    TIFF* tif = TIFFOpenExt(native.c_str(), "r", options);
    // The open call has taken over the settings, so the options can go at once, whether or not the
    // file opened.
    TIFFOpenOptionsFree(options);
    if (!tif)
        return cv::Mat();
    uint32_t w = 0, h = 0;
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
    uint16_t format = SAMPLEFORMAT_UINT, extraCount = 0;
    uint16_t* extra = nullptr;
    cv::Mat picture;
    if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) != 1 || TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) != 1 ||
        !PictureSizeAcceptable(w, h)) {
        TIFFClose(tif);
        return picture;
    }
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    // The photometric tag has no default in TIFF. A file without it is not plain and takes the
    // RGBA route.
    const bool hasPhotometric = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) == 1;
    // Plain means the scanlines already have the matrix's row layout. White-is-zero grey,
    // palettes, tiles, separate planes and other sample formats need libtiff's conversion.
    const bool plain = !TIFFIsTiled(tif) && planar == PLANARCONFIG_CONTIG && format == SAMPLEFORMAT_UINT &&
                       (bits == 8 || bits == 16) && hasPhotometric &&
                       ((photometric == PHOTOMETRIC_MINISBLACK && samples == 1) ||
                        (photometric == PHOTOMETRIC_RGB && (samples == 3 || samples == 4)));
    // A return inside the lambda leaves just the lambda, so TIFFClose below still runs. picture is
    // assigned at the end of each route, which keeps a half-read matrix from getting out.
    RunGuarded([&] {
        if (plain) {
            cv::Mat read = NewLargePicture(int(h), int(w), CV_MAKETYPE(bits == 8 ? CV_8U : CV_16U, samples));
            // Rows are read in ascending order because compressed strips are decoded sequentially.
            for (uint32_t y = 0; y < h; ++y)
                if (TIFFReadScanline(tif, read.ptr(int(y)), y, 0) != 1)
                    return;
            if (samples >= 3)
                swapRedAndBlue(read);
            picture = read;
            return;
        }
        std::vector<uint32_t> raster(size_t(w) * size_t(h));
        // The orientation argument puts the top row first in the raster; the final 0 asks libtiff
        // to carry on after a read error instead of stopping.
        if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0) != 1)
            return;
        // An extra sample of unspecified meaning is not taken as alpha, and the picture comes out
        // as BGR. extra points into libtiff's own memory, so it must be read before TIFFClose.
        const bool alpha = extraCount > 0 && extra && extra[0] != EXTRASAMPLE_UNSPECIFIED;
        cv::Mat read = NewLargePicture(int(h), int(w), alpha ? CV_8UC4 : CV_8UC3);
        for (uint32_t y = 0; y < h; ++y) {
            uchar* out = read.ptr(int(y));
            const uint32_t* in = raster.data() + size_t(y) * w;
            for (uint32_t x = 0; x < w; ++x) {
                *out++ = uchar(TIFFGetB(in[x]));
                *out++ = uchar(TIFFGetG(in[x]));
                *out++ = uchar(TIFFGetR(in[x]));
                if (alpha)
                    *out++ = uchar(TIFFGetA(in[x]));
            }
        }
        picture = read;
    });
    TIFFClose(tif);
    return picture;
}

bool isTiff(const std::string& native)
{
    // The content decides, not the file extension. The four signatures are classic TIFF and
    // BigTIFF in either byte order; they contain a zero byte, hence memcmp with a length. A file
    // shorter than four bytes is no TIFF.
    BYTE head[4];
    size_t got = 0;
    return ImageIO::ReadHead(native.c_str(), head, sizeof head, got) && got == 4 &&
           (std::memcmp(head, "II*\0", 4) == 0 || std::memcmp(head, "MM\0*", 4) == 0 ||
            std::memcmp(head, "II+\0", 4) == 0 || std::memcmp(head, "MM\0+", 4) == 0);
}

// Qt's image as the editor's matrix, keeping grey, depth and alpha apart as
// they were stored; a palette comes as grey when all its colours are grey.
cv::Mat matOfImage(QImage image)
{
    // Taken before any convertTo below, which changes the image's format.
    const bool alpha = image.hasAlphaChannel();
    const bool deep = image.depth() == 64 || image.format() == QImage::Format_Grayscale16;
    if (image.format() == QImage::Format_Grayscale16 || image.format() == QImage::Format_Grayscale8 ||
        (image.depth() <= 8 && !alpha && image.allGray())) {
        const bool wide = image.format() == QImage::Format_Grayscale16;
        if (!wide)
            image.convertTo(QImage::Format_Grayscale8);
        cv::Mat grey = NewLargePicture(image.height(), image.width(), wide ? CV_16UC1 : CV_8UC1);
        // Copied by rows because Qt pads each to a multiple of four bytes: a grey row 5 pixels
        // wide takes 8 bytes, of which 5 are copied.
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(grey.ptr(y), image.constScanLine(y), grey.elemSize() * size_t(image.width()));
        return grey;
    }
    if (deep) {
        image.convertTo(alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
        cv::Mat colour = NewLargePicture(image.height(), image.width(), alpha ? CV_16UC4 : CV_16UC3);
        for (int y = 0; y < image.height(); ++y) {
            // Both 64-bit formats hold R, G, B, A as 16-bit values, so the indexes 2, 1, 0 write
            // BGR. The input moves on four values even when the output takes three.
            const quint16* in = reinterpret_cast<const quint16*>(image.constScanLine(y));
            quint16* out = colour.ptr<quint16>(y);
            for (int x = 0; x < image.width(); ++x, in += 4) {
                *out++ = in[2];
                *out++ = in[1];
                *out++ = in[0];
                if (alpha)
                    *out++ = in[3];
            }
        }
        return colour;
    }
    // In memory both are B, G, R, A on this machine's byte order.
    image.convertTo(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    cv::Mat colour = NewLargePicture(image.height(), image.width(), alpha ? CV_8UC4 : CV_8UC3);
    // With three channels the copy takes B, G, R and drops the fourth byte; with four it takes
    // alpha along.
    const int channels = colour.channels();
    for (int y = 0; y < image.height(); ++y) {
        const uchar* in = image.constScanLine(y);
        uchar* out = colour.ptr(y);
        for (int x = 0; x < image.width(); ++x, in += 4, out += channels)
            std::memcpy(out, in, size_t(channels));
    }
    return colour;
}

} // namespace

cv::Mat ReadPictureAsStored(const CString& path)
{
    const std::string native = NativePath(path);
    if (isTiff(native))
        return readTiffAsStored(native);
    QImageReader reader(QString::fromStdString(native));
    // The picture objects leave EXIF turns alone, and so does the editor.
    reader.setAutoTransform(false);
    // Only the header is read here: a picture whose size Qt cannot tell, or
    // one past the limit, is never decoded (a top-down bitmap states its
    // height negative).
    const QSize stated = reader.size();
    // An unknown size is QSize(-1, -1): its height becomes 1 here, but the width of -1 still
    // refuses it. A top-down bitmap of 800 x -600 is tested as 800 x 600.
    if (!PictureSizeAcceptable(stated.width(), std::llabs(int64_t(stated.height()))))
        return cv::Mat();
    // Sixteen-bit colour takes eight bytes a pixel.
    QImageReader::setAllocationLimit(int(ImageIO::kMaxPixels * 8 >> 20) + 1);
    cv::Mat picture;
    RunGuarded([&] {
        const QImage image = reader.read();
        if (!image.isNull())
            picture = matOfImage(image);
    });
    return picture;
}

namespace {

void appendPng(png_structp png, png_bytep data, png_size_t size)
{
    // The pointer is the byte vector given to png_set_write_fn. libpng calls this repeatedly, so
    // each piece goes at the end.
    auto* out = static_cast<std::vector<uchar>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// Has to exist: given no flush function, libpng uses its default one, which takes the io pointer
// for a FILE.
void flushNothing(png_structp) {}

} // namespace

bool EncodePng(const cv::Mat& picture, std::vector<uchar>& bytes)
{
    bytes.clear();
    if (!IsBgr8(picture))
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null info covers both failures, as it is also null when png could not be created.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports its errors by jumping back here; nothing below holds
    // anything to release but libpng's own structures.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        bytes.clear();
        return false;
    }
    png_set_write_fn(png, &bytes, appendPng, flushNothing);
    // Fast settings: one filter and run-length deflate. Files already in
    // documents were written with exactly these, so a picture gives the same
    // bytes as before.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_compression_strategy(png, Z_RLE);
    png_set_IHDR(png, info, png_uint_32(picture.cols), png_uint_32(picture.rows), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Applies to the rows written after it: the matrix's BGR is stored as the RGB that the header
    // declares.
    png_set_bgr(png);
    for (int y = 0; y < picture.rows; ++y)
        png_write_row(png, const_cast<png_bytep>(picture.ptr(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool EncodeBmp(const cv::Mat& picture, std::vector<uchar>& bytes)
{
    bytes.clear();
    if (!IsBgr8(picture))
        return false;
    // BMP rows are padded to a multiple of four bytes: 5 columns give 15 bytes, rounded up to 16.
    const size_t stride = (size_t(picture.cols) * 3 + 3) & ~size_t(3);
    const size_t size = 54 + stride * size_t(picture.rows);
    // The header's size field has 32 bits, so a larger file could not state its length.
    if (size > UINT32_MAX)
        return false;
    // The zero fill also supplies the row padding and each header field not set below, among them
    // the compression field, where zero means uncompressed.
    bytes.assign(size, 0);
    // Writes the low bytes of v, least significant first, as BMP wants: 54 in four bytes becomes
    // 54, 0, 0, 0.
    auto put = [&](size_t at, uint32_t v, int count) {
        for (int i = 0; i < count; ++i)
            bytes[at + size_t(i)] = uchar(v >> (8 * i));
    };
    // File header, then an info header stating no resolution and no image
    // size: a reader takes the screen's resolution, as for the files before.
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, uint32_t(size), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(picture.cols), 4);
    put(22, uint32_t(picture.rows), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    // A positive height means the bottom row comes first, so rows are placed in reverse: with 3
    // rows of stride 16, row 0 goes to 54 + 32 = 86.
    for (int y = 0; y < picture.rows; ++y)
        std::memcpy(bytes.data() + 54 + stride * size_t(picture.rows - 1 - y), picture.ptr(y),
                    size_t(picture.cols) * 3);
    return true;
}

CString PictureTempPath(const char* name)
{
    CString folder = GetTempPath();
    if (folder.IsEmpty())
        return CString();
    // Nothing is put between folder and name. The empty path returned above is refused by the two
    // writers that take a CString.
    return folder + name;
}

namespace {

bool writeAll(int fd, const std::vector<uchar>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so the loop continues from done. An interrupted
        // call is repeated; a result of 0 counts as failure, which keeps the loop from spinning.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool writeExclusive(const std::string& native, const std::vector<uchar>& bytes)
{
    // O_EXCL makes the open fail if the name exists in any form, a symbolic link included, so
    // existing content is not overwritten. Mode 0600 limits the file to its owner.
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes);
    // close comes first in the expression so that it runs even after a failed write; its own
    // result counts because a write error may show up that late. The unlink below therefore
    // removes a file created by this call.
    ok = (::close(fd) == 0) && ok;
    if (!ok)
        ::unlink(native.c_str());
    return ok;
}

} // namespace

bool WriteNewPictureFile(const CString& path, const std::vector<uchar>& bytes)
{
    return !path.IsEmpty() && WriteNewPictureFileAt(NativePath(path), bytes);
}

// Replaces the name rather than the content: the old file is unlinked and a new one created. If
// the name is taken again in between, or cannot be unlinked, the exclusive open fails and the
// result is false. A failed write leaves neither the old nor the new file.
bool WriteNewPictureFileAt(const std::string& native, const std::vector<uchar>& bytes)
{
    if (native.empty())
        return false;
    ::unlink(native.c_str());
    return writeExclusive(native, bytes);
}

// Unlike WriteNewPictureFile, removes nothing first: an existing file stays as it is and the
// result is false, so the caller can try another name.
bool WriteUniquePictureFile(const CString& path, const std::vector<uchar>& bytes)
{
    return !path.IsEmpty() && writeExclusive(NativePath(path), bytes);
}
