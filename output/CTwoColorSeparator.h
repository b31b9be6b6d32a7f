#pragma once

// The engine of the two-colour and single-colour output mode. It takes one
// rendered page, splits it into the red plate and the colour-2 plate (or, in
// single-colour mode, one ink), and renders what a stencil duplicator would
// print: the page as it comes out, or a grey plate master for a one-ink
// machine. The view of the mode owns one engine while the mode is on.

#include "platform/gdi/GdiObjects.h"
#include "platform/text/CString.h"

#include <opencv2/core.hpp>

#include <memory>

class CDC;

// The separation ranges read from the ini file named after the program.
struct SeparationRanges {
    int hue1 = 20, hue2 = 150;
    int sat1 = 1, sat2 = 255;
    int val1 = 1, val2 = 255;
};

class CTwoColorSeparator {
public:
    enum Output { kAsPrinted = 0, kBasePlate = 1, kRedPlate = 2 };
    enum Mode { kSingleColor = 0, kTwoColor = 1 };
    enum Ink { kBlack = 0, kBlue = 1, kRed = 2 };

    CTwoColorSeparator();
    ~CTwoColorSeparator();
    CTwoColorSeparator(const CTwoColorSeparator&) = delete;
    CTwoColorSeparator& operator=(const CTwoColorSeparator&) = delete;

    // Takes the page (owned from now on) and separates it. FALSE when no
    // image could be made of it; the page is then dropped and the previous
    // page and plates stay.
    BOOL SetPageImage(CBitmap* page);

    BOOL MakePreviewBitmap();
    BOOL MakeBasePlateBitmap();
    // FALSE, doing nothing, in single-colour mode.
    BOOL MakeRedPlateBitmap();
    // The output as it would print in black; NULL without a page.
    CBitmap* MakeMonochromeBitmap();

    CBitmap* GetPreviewBitmap() { return &m_preview; }
    CBitmap* GetBasePlateBitmap() { return &m_basePlate; }
    CBitmap* GetRedPlateBitmap() { return &m_redPlate; }

    // The output stretched smoothly into the rectangle; nothing without a page.
    void DrawOutput(CDC* dc, int x, int y, int width, int height);

    // The output at the page's size (8-bit BGR); empty without a page.
    cv::Mat RenderOutput() const;
    bool HasPage() const { return !m_source.empty(); }

    // Where the ranges are read; by default the program's path + ".ini".
    // An empty path goes back to that.
    static void SetSettingsFile(const CString& path);
    static CString SettingsFile();
    // The ranges of the file; a missing key or a value that is not a whole
    // number keeps its default.
    static SeparationRanges ReadRanges(const CString& file);

    // The grey level an ink's plain colour has: stretching with it makes
    // that colour full ink.
    static int InkLowBound(int ink);
    // 255 where a pixel of the BGR image lies in all three HSV ranges.
    static cv::Mat RangeMask(const cv::Mat& bgr, const SeparationRanges& ranges);
    static cv::Mat Stretch(const cv::Mat& grey, int ink);
    static cv::Mat Tint(const cv::Mat& grey, int ink);

    int m_nOutput = kAsPrinted;
    int m_nMode = kTwoColor;
    int m_nInk = kBlue;

    const cv::Mat& Grey() const { return m_grey; }
    const cv::Mat& BasePlate() const { return m_base; }
    const cv::Mat& RedPlate() const { return m_red; }
    const cv::Mat& RedInkMask() const { return m_redMask; }

private:
    BOOL Separate();
    BOOL Render(CBitmap& target, const cv::Mat& image);

    std::unique_ptr<CBitmap> m_page;
    cv::Mat m_source;
    CBitmap m_preview, m_basePlate, m_redPlate, m_monochrome;
    cv::Mat m_grey, m_base, m_red, m_redMask;
};
