#pragma once

// The page picture of the EPS output dialog as it will come out: in colour
// or in black and white, optionally with the crop marks of the paper size
// around it. Both previews are made once per file, so switching the colour
// mode only repaints. Pictures are read through the TIFF module; files the
// module does not know come through the image layer.

#include "platform/base/Geometry.h"
#include "platform/text/CString.h"
#include "quarrix/Quarrix.h"

#include <QImage>
#include <QWidget>

class CDC;

// The module's entry points the preview reads with; the program binds them
// when it loads the module.
struct QuarrixPreviewCalls {
    QUARRIX_GetFileInfo_t GetFileInfo = nullptr;
    QUARRIX_FILEtoDIB_Init_t FILEtoDIB_Init = nullptr;
    QUARRIX_FILEtoDIB_GetPage_t FILEtoDIB_GetPage = nullptr;
    QUARRIX_FILEtoDIB_Term_t FILEtoDIB_Term = nullptr;
    QUARRIX_ChangeSize_t ChangeSize = nullptr;
    QUARRIX_ChangeColor_t ChangeColor = nullptr;
    QUARRIX_FreePageInfo_t FreePageInfo = nullptr;
};

// Paper sizes at 1200 dpi, without and with the crop-mark margin.
struct PreviewPaper {
    int kind;
    int width, height;
    int framedWidth, framedHeight;
};
// NULL for a kind not in the table.
const PreviewPaper* FindPreviewPaper(int kind);

class CDialogBMPPreviewCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxPath = 260;

    explicit CDialogBMPPreviewCtrl(QWidget* parent = nullptr);

    // Not copied: the calls must stay valid (NULL: no module).
    static void SetModuleCalls(const QuarrixPreviewCalls* calls);

    void SetColorMode(int mode);
    void SetPaperKind(int kind);
    void SetExtraFlag(int value);
    void SetCropMarks(BOOL on);
    // Unless forced, the same path (in any letter case) changes nothing.
    void SetPreviewFile(const CString& path, BOOL force = FALSE);
    const CString& GetPreviewFile() const { return m_strPath; }
    BOOL HasPreview() const { return !m_colour.isNull() && !m_mono.isNull(); }
    CSize GetPreviewSize() const { return CSize(m_nPreviewWidth, m_nPreviewHeight); }
    // Where the preview lands in the client area after the last paint.
    CPoint GetPreviewOrigin() const { return m_previewOrigin; }
    int PaintCount() const { return m_nPaints; }

    void Draw(CDC* dc);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Rebuild();
    QImage BuildPreview(bool mono);
    QImage BuildFromImageLayer() const;
    CSize TargetSize(int w, int h, bool square) const;
    void DrawCropMarks(CDC* dc, const QImage& preview);

    QImage m_colour;
    QImage m_mono;
    int m_nPreviewWidth = 0;
    int m_nPreviewHeight = 0;
    BOOL m_bStretch = FALSE;
    CString m_strPath;
    int m_nColorMode = 2;
    int m_nPaperKind = 0x20;
    int m_nExtra = 1;
    BOOL m_bCropMarks = FALSE;
    CPoint m_previewOrigin{0, 0};
    int m_nPaints = 0;
};
