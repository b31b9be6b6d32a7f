#pragma once

// The title-banner style record: what qelDrawBanner draws from. The banner
// painter owns one, the banner dialog and property bar edit copies of it.
// The record's file form is written and read by the banner painter.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

class CDC;
class CPen;
class CBrush;
struct LOGPEN;
struct LOGBRUSH;

class kvoBannerParam {
public:
    kvoBannerParam();
    // A copy owns its own pen and brush.
    kvoBannerParam(const kvoBannerParam& src);
    ~kvoBannerParam();
    kvoBannerParam& operator=(const kvoBannerParam& src);

    // Deletes pen and brush, zeroes fields dc to text and empties both strings.
    BOOL Clear();
    // Fields dc to text, the strings, and new pen and brush made from src's
    // (the defaults where src has none); the colours stay. FALSE for NULL.
    BOOL CopyFrom(const kvoBannerParam* src);
    // Points face and text at the record's own strings.
    kvoBannerParam* SyncPointers();
    // rotation = ((trunc(degrees) + 360) mod 360) x 10.
    void SetAngle(double degrees);

    void SetPen(const LOGPEN* pen);
    void SetBrush(const LOGBRUSH* brush);
    void SetPenColor(COLORREF color);
    void SetPenStyle(int style);
    void SetBrushColor(COLORREF color);
    void SetBrushStyle(int style);
    COLORREF GetPenColor() const;
    COLORREF GetBrushColor() const;
    BOOL IsPenNull() const;
    BOOL IsBrushNull() const;

    // Fields in their fixed order; the file record follows it.
    CDC* dc = nullptr;
    const char* face = nullptr;
    int horizontal = 0; // 1 horizontal writing, 0 vertical
    int shadow = 1;     // 1 draws a shadow
    int shape = 12;     // banner shape number, textdraw::kBanner* (12 the ribbon)
    int style = 1;      // 1 normal, 2 italic, 3 bold, 4 bold italic
    int rotation = 0;   // tenths of a degree, 0-3590
    RECT rect{};        // logical units
    CPen* pen = nullptr;     // owned
    CBrush* brush = nullptr; // owned
    const char* text = nullptr;
    COLORREF textColor = 0x00FFFF;
    COLORREF shadowColor = 0;
    CString ownText;
    CString ownFace;

private:
    LOGPEN CurrentLogPen() const;
    LOGBRUSH CurrentLogBrush() const;
};
