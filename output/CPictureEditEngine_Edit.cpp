// The four edits: quarter turns, turns by any angle, crop and erase.
#include "output/CPictureEditEngine.h"

#include "output/PictureConvert.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Turns the image inside a white square as wide as its diagonal, so no corner is cut off, then
// cuts the turned picture out of the middle. A picture of 300 x 400 has the diagonal 500 and gets
// d = 502. An empty result means the square would be too large, and RotatePicture treats that as a
// failure.
cv::Mat turnByAnyAngle(const cv::Mat& image, double degrees, int canvasSide)
{
    const int w = image.cols, h = image.rows;
    const int d = int(std::sqrt(double(int64_t(w) * w + int64_t(h) * h))) + 2;
    // Two canvases of d x d: refused before allocating when they would exceed
    // what a picture may have.
    if (!PictureSizeAcceptable(d, d))
        return cv::Mat();
    cv::Mat white(d, d, CV_8UC3, cv::Scalar(255, 255, 255));
    image.copyTo(white(cv::Rect(d / 2 - w / 2, d / 2 - h / 2, w, h)));
    cv::Mat matrix;
    cv::getRotationMatrix2D(cv::Point2f(float(d * 0.5), float(d * 0.5)), degrees, 1.0).convertTo(matrix, CV_32F);
    cv::Mat turned;
    cv::warpAffine(white, turned, matrix, cv::Size(d, d), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                   cv::Scalar(255, 255, 255));
    white.release();
    const RECT bounds = CPictureEditEngine::GetRotatedBounds(degrees, 0, 0, w, h);
    // canvasSide comes from the last load or crop and not from earlier turns, so repeated turns
    // cannot keep growing the picture. With 300 x 400 loaded the limit is 502: a first turn by 45
    // degrees gives 496 x 496, and a second would give 703 but is held at 502.
    const int rw = std::clamp(int(std::min<LONG>(bounds.right, canvasSide)), 1, d);
    const int rh = std::clamp(int(std::min<LONG>(bounds.bottom, canvasSide)), 1, d);
    // The clone lets the full d x d canvas go; a bare sub-rectangle would keep all of it in
    // memory.
    return turned(cv::Rect(d / 2 - rw / 2, d / 2 - rh / 2, rw, rh)).clone();
}

} // namespace

bool CPictureEditEngine::NearlyEqual(double a, double b)
{
    const double q = (std::fabs(a - b) + 1e-10) / 1e-5;
    // Converting a double beyond the int range is undefined, so large differences are answered
    // before the cast below.
    if (q > double(INT_MAX))
        return false;
    return int(q) == 0;
}

// Turns the four corners about the centre and measures their extent; the result starts at 0, 0
// whatever the input's position. 300 x 400 turned by 90 degrees gives 400 x 300 without padding,
// turned by 45 degrees 494.97 + 2, cut to 496, on each side.
RECT CPictureEditEngine::GetRotatedBounds(double degrees, int left, int top, int right, int bottom)
{
    const int hw = (right - left) / 2, hh = (bottom - top) / 2;
    const double r = degrees * M_PI / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool firstCorner = true;
    for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
            const double x = sx * hw, y = sy * hh;
            const double rx = x * c - y * s, ry = x * s + y * c;
            if (firstCorner) {
                minX = maxX = rx;
                minY = maxY = ry;
                firstCorner = false;
            }
            minX = std::min(minX, rx), maxX = std::max(maxX, rx);
            minY = std::min(minY, ry), maxY = std::max(maxY, ry);
        }
    const double bw = maxX - minX, bh = maxY - minY;
    const double area = double(right - left) * double(bottom - top);
    const double pad = NearlyEqual(bw * bh, area) ? 0 : 2;
    return RECT{0, 0, LONG(bw + pad), LONG(bh + pad)};
}

int CPictureEditEngine::RotatePicture(double degrees)
{
    if (degrees == 0)
        return 1;
    if (!HasPicture())
        return 0;
    // The result is built beside m_image, so a failure up to and including Adopt leaves the
    // picture and its history as they were.
    cv::Mat result;
    // Only an exact quarter turn is a plain pixel copy; 90.7 is a turn by
    // 90.7 like any other angle.
    const bool ok = RunGuarded([&] {
        if (degrees == 90)
            cv::rotate(m_image, result, cv::ROTATE_90_COUNTERCLOCKWISE);
        else if (degrees == -90)
            cv::rotate(m_image, result, cv::ROTATE_90_CLOCKWISE);
        else
            result = turnByAnyAngle(m_image, degrees, m_canvasSide);
    });
    if (!ok || result.empty() || !Adopt(result, false, true))
        return 0;
    // Adopt leaves the shown size alone, so it has to be worked out again for the new width and
    // height before the view is drawn.
    ApplyZoom();
    return 1;
}

BOOL CPictureEditEngine::CropToSelection()
{
    if (!HasPicture())
        return FALSE;
    POINT a, b;
    MapSelectionToPicture(&a, &b);
    // A mapped point may lie on the far edge, one past the last pixel. With 100 columns and both
    // points at x = 100, left becomes 99 and width 1, so the rectangle stays inside the picture
    // and is not empty.
    const int left = std::min<int>(std::min(a.x, b.x), m_image.cols - 1);
    const int top = std::min<int>(std::min(a.y, b.y), m_image.rows - 1);
    const int width = std::clamp<int>(std::abs(a.x - b.x), 1, m_image.cols - left);
    const int height = std::clamp<int>(std::abs(a.y - b.y), 1, m_image.rows - top);
    cv::Mat result;
    if (!RunGuarded([&] { result = m_image(cv::Rect(left, top, width, height)).clone(); }))
        return FALSE;
    // Unlike a turn or an erase, a crop resets the loaded size and the canvas side, so later turns
    // are limited by the cropped picture.
    if (!Adopt(result, true, true))
        return FALSE;
    ApplyZoom();
    return TRUE;
}

BOOL CPictureEditEngine::EraseSelection()
{
    if (!HasPicture())
        return FALSE;
    POINT a, b;
    MapSelectionToPicture(&a, &b);
    // Both corners are painted, so they must be pixels of the picture.
    const cv::Point p1(std::min<int>(a.x, m_image.cols - 1), std::min<int>(a.y, m_image.rows - 1));
    const cv::Point p2(std::min<int>(b.x, m_image.cols - 1), std::min<int>(b.y, m_image.rows - 1));
    cv::Mat result;
    if (!RunGuarded([&] {
            // Painting needs a copy: after a load, m_image shares its pixels with the picture that
            // the history thread may still be encoding.
            result = m_image.clone();
            cv::rectangle(result, p1, p2, cv::Scalar(255, 255, 255), cv::FILLED, cv::LINE_8, 0);
        }))
        return FALSE;
    if (!Adopt(result, false, true))
        return FALSE;
    ApplyZoom();
    return TRUE;
}
