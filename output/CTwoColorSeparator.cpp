/*
 * Splits a page image into grey plates for one or two inks and renders them as bitmaps.
 * SetPageImage converts the page and runs Separate, which reads the HSV ranges afresh and fills
 * the grey, red and base plates plus the red mask. RenderOutput combines those plates by m_nMode,
 * m_nOutput and m_nInk at the time of the call, so changing these needs no new separation. In the
 * plates 0 is full ink and 255 is bare paper, which is why a bitwise OR with 255 erases a pixel.
 */
#include "output/CTwoColorSeparator.h"

#include "output/PictureConvert.h"
#include "platform/gdi/CDC.h"
#include "platform/system/Profile.h"

#include <opencv2/imgproc.hpp>

#include <QCoreApplication>

#include <cerrno>
#include <cstdlib>

namespace {

// Shared by all separators; Separate looks it up for each page, so a new path takes effect with
// the next SetPageImage.
CString g_settingsFile;

// A whole decimal number, blanks around it allowed; the default otherwise.
int ReadNumber(const char* section, const char* key, int defaultValue, const CString& file)
{
    const CString text = GetPrivateProfileString(section, key, "", file);
    const char* s = text.GetString();
    while (*s == ' ' || *s == '\t')
        ++s;
    if (!*s)
        return defaultValue;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const long value = std::strtol(s, &end, 10);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    // "12 " gives 12, while "12x", "abc" and out-of-range numbers give the default. The limit also
    // keeps the cast to int lossless.
    if (end == s || !end || *end || errno == ERANGE || value < -100000 || value > 100000)
        return defaultValue;
    return int(value);
}

cv::Mat ToBgr(const cv::Mat& grey)
{
    cv::Mat bgr;
    cv::cvtColor(grey, bgr, cv::COLOR_GRAY2BGR);
    return bgr;
}

// The channel an ink darkens nothing in: blue 0, red 2, none for black.
int InkChannel(int ink)
{
    return ink == CTwoColorSeparator::kBlue ? 0 : ink == CTwoColorSeparator::kRed ? 2 : -1;
}

} // namespace

CTwoColorSeparator::CTwoColorSeparator() = default;
CTwoColorSeparator::~CTwoColorSeparator() = default;

void CTwoColorSeparator::SetSettingsFile(const CString& path)
{
    g_settingsFile = path;
}

CString CTwoColorSeparator::SettingsFile()
{
    // The suffix is appended to the full file name, not swapped for its extension: a program
    // "app.exe" reads "app.exe.ini".
    if (!g_settingsFile.IsEmpty())
        return g_settingsFile;
    return FromQString(QCoreApplication::applicationFilePath() + QStringLiteral(".ini"));
}

SeparationRanges CTwoColorSeparator::ReadRanges(const CString& file)
{
    SeparationRanges r;
    r.hue1 = ReadNumber("H", "val1", r.hue1, file);
    r.hue2 = ReadNumber("H", "val2", r.hue2, file);
    r.sat1 = ReadNumber("S", "val1", r.sat1, file);
    r.sat2 = ReadNumber("S", "val2", r.sat2, file);
    r.val1 = ReadNumber("V", "val1", r.val1, file);
    r.val2 = ReadNumber("V", "val2", r.val2, file);
    return r;
}

int CTwoColorSeparator::InkLowBound(int ink)
{
    // These are the BGR2GRAY values of the pure colours: 0.114 * 255 gives 29 for blue and 0.299 *
    // 255 gives 76 for red.
    return ink == kBlue ? 29 : ink == kRed ? 76 : 0;
}

cv::Mat CTwoColorSeparator::RangeMask(const cv::Mat& bgr, const SeparationRanges& ranges)
{
    cv::Mat hsv;
    cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV);
    // Hue runs from val2 to val1, wrapping past 179 when val1 is the smaller.
    const int a[3] = {ranges.hue2, ranges.sat1, ranges.val1};
    const int b[3] = {ranges.hue1, ranges.sat2, ranges.val2};
    // One lookup column per HSV channel, so a single LUT call tests the three ranges at once. With
    // the default hues 150 and 20 the upper end is the smaller, so hues 0..20 and 150..179 pass:
    // the reds on both sides of the wrap. The default lower bound of 1 for saturation and value
    // keeps neutral greys and black out.
    cv::Mat table(1, 256, CV_8UC3);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) {
            const bool in = b[c] >= a[c] ? (a[c] <= i && i <= b[c]) : (i <= b[c] || i >= a[c]);
            table.at<cv::Vec3b>(0, i)[c] = in ? 255 : 0;
        }
    cv::Mat looked;
    cv::LUT(hsv, table, looked);
    cv::Mat channels[3];
    cv::split(looked, channels);
    cv::Mat mask;
    cv::bitwise_and(channels[0], channels[1], mask);
    cv::bitwise_and(mask, channels[2], mask);
    return mask;
}

cv::Mat CTwoColorSeparator::Stretch(const cv::Mat& grey, int ink)
{
    const int low = InkLowBound(ink);
    if (low == 0)
        return grey.clone();
    cv::Mat table(1, 256, CV_8U);
    // For blue, 29 becomes 0 and 255 stays 255; levels below 29 saturate to 0 instead of wrapping.
    // For red, 166 becomes 90 * 255 / 179, rounded to 128.
    for (int i = 0; i < 256; ++i)
        table.at<uchar>(0, i) = cv::saturate_cast<uchar>((i - low) * 255.0 / (255 - low));
    cv::Mat out;
    cv::LUT(grey, table, out);
    return out;
}

// Filling the ink's channel with 255 turns grey into a shade of the ink: for blue, 0 becomes (255,
// 0, 0), 128 becomes (255, 128, 128) and white stays white. Black has no such channel and stays
// grey.
cv::Mat CTwoColorSeparator::Tint(const cv::Mat& grey, int ink)
{
    cv::Mat bgr = ToBgr(Stretch(grey, ink));
    const int channel = InkChannel(ink);
    if (channel >= 0) {
        std::vector<cv::Mat> planes;
        cv::split(bgr, planes);
        planes[channel].setTo(255);
        cv::merge(planes, bgr);
    }
    return bgr;
}

BOOL CTwoColorSeparator::SetPageImage(CBitmap* page)
{
    // Ownership is taken before the first test, so each early return also frees the page.
    std::unique_ptr<CBitmap> owned(page);
    cv::Mat source;
    // Our bitmaps convert with the top row first, as the plates want them.
    if (!owned || !RunGuarded([&] { source = DibToIplImage(*owned); }) || !IsBgr8(source))
        return FALSE;
    // Copying a Mat shares its pixels, and assigning m_source rebinds it without overwriting them,
    // so the old image can be put back if Separate fails.
    const cv::Mat oldSource = m_source;
    m_source = source;
    if (!Separate()) {
        m_source = oldSource;
        return FALSE;
    }
    m_page = std::move(owned);
    return TRUE;
}

BOOL CTwoColorSeparator::Separate()
{
    cv::Mat grey, red, redMask, base;
    const SeparationRanges ranges = ReadRanges(SettingsFile());
    // Works on locals and stores them in the members only after success, so a failure leaves the
    // previous plates whole.
    const bool ok = RunGuarded([&] {
        cv::cvtColor(m_source, grey, cv::COLOR_BGR2GRAY);
        const cv::Mat selected = RangeMask(m_source, ranges);
        // Where the selected pixels are black in grey they count as not
        // selected, as the copy through the mask would make them.
        cv::Mat selectedGrey = cv::Mat::zeros(grey.size(), CV_8U);
        grey.copyTo(selectedGrey, selected);
        cv::Mat unselected;
        cv::compare(selectedGrey, 0, unselected, cv::CMP_EQ);
        // Outside the selection the OR gives 255, inside it the grey value stays. A pure red pixel
        // (grey 76) ends as red 76, mask 255, base 255; a black one as red 255, mask 0, base 0. So
        // no pixel is inked on both plates.
        cv::bitwise_or(grey, unselected, red);
        cv::threshold(red, redMask, 254, 255, cv::THRESH_BINARY_INV);
        cv::bitwise_or(grey, redMask, base);
    });
    if (!ok)
        return FALSE;
    m_grey = grey;
    m_red = red;
    m_redMask = redMask;
    m_base = base;
    return TRUE;
}

cv::Mat CTwoColorSeparator::RenderOutput() const
{
    cv::Mat out;
    if (m_source.empty())
        return out;
    RunGuarded([&] {
        if (m_nMode == kTwoColor) {
            if (m_nOutput == kBasePlate) {
                out = ToBgr(Stretch(m_base, m_nInk));
            } else if (m_nOutput == kRedPlate) {
                out = ToBgr(Stretch(m_red, kRed));
            } else {
                out = Tint(m_base, m_nInk);
                // The mask limits the copy to pixels with red ink; elsewhere the white of the red
                // plate would wipe out the base ink.
                Tint(m_red, kRed).copyTo(out, m_redMask);
            }
            return;
        }
        // One ink: its own channel no longer darkens the page.
        cv::Mat page = m_source.clone();
        const int channel = InkChannel(m_nInk);
        if (channel >= 0) {
            std::vector<cv::Mat> planes;
            cv::split(page, planes);
            planes[channel].setTo(255);
            cv::merge(planes, page);
        }
        // With blue ink, black is now (255, 0, 0) with grey 29, which Stretch brings back to 0,
        // full ink. Red becomes (255, 0, 255), grey 105, and prints as a lighter 86.
        cv::Mat inkGrey;
        cv::cvtColor(page, inkGrey, cv::COLOR_BGR2GRAY);
        if (m_nOutput == kBasePlate)
            out = ToBgr(Stretch(inkGrey, m_nInk));
        else if (m_nOutput == kRedPlate)
            out = ToBgr(Stretch(m_grey, m_nInk));
        else
            out = Tint(inkGrey, m_nInk);
    });
    return out;
}

BOOL CTwoColorSeparator::Render(CBitmap& target, const cv::Mat& image)
{
    return !image.empty() && IplImageToDibSection(image, target);
}

BOOL CTwoColorSeparator::MakePreviewBitmap()
{
    return Render(m_preview, RenderOutput());
}

BOOL CTwoColorSeparator::MakeBasePlateBitmap()
{
    if (m_base.empty())
        return FALSE;
    cv::Mat out;
    return RunGuarded([&] { out = ToBgr(Stretch(m_base, m_nInk)); }) && Render(m_basePlate, out);
}

BOOL CTwoColorSeparator::MakeRedPlateBitmap()
{
    if (m_nMode != kTwoColor || m_red.empty())
        return FALSE;
    cv::Mat out;
    return RunGuarded([&] { out = ToBgr(Stretch(m_red, kRed)); }) && Render(m_redPlate, out);
}

CBitmap* CTwoColorSeparator::MakeMonochromeBitmap()
{
    // RenderOutput takes the ink from the member, so it is switched to black for this one call and
    // then restored. The returned bitmap belongs to this object and is redone by the next call.
    const int ink = m_nInk;
    m_nInk = kBlack;
    const cv::Mat out = RenderOutput();
    m_nInk = ink;
    return Render(m_monochrome, out) ? &m_monochrome : nullptr;
}

void CTwoColorSeparator::DrawOutput(CDC* dc, int x, int y, int width, int height)
{
    if (!dc)
        return;
    CBitmap bitmap;
    if (!Render(bitmap, RenderOutput()))
        return;
    const CSize size = bitmap.GetSize();
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return;
    CBitmap* old = memory.SelectObject(&bitmap);
    const int oldMode = dc->SetStretchBltMode(HALFTONE);
    dc->StretchBlt(x, y, width, height, &memory, 0, 0, size.cx, size.cy, SRCCOPY);
    dc->SetStretchBltMode(oldMode);
    // A bitmap must not be deleted while selected into a DC, so the old one goes back before the
    // locals are destroyed.
    memory.SelectObject(old);
}
