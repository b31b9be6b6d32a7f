#pragma once

// The picture behind the editor's crop-and-rotate stage: an 8-bit BGR image,
// a zoomed and scrolled view of it rendered into a back buffer that the work
// space shows, and four edits (quarter turns, turns by any angle, crop,
// erase). Every edit writes the picture to a temporary PNG; the last two of
// those files give one undo and one redo step.

#include "platform/base/Geometry.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/text/CString.h"

#include <opencv2/core.hpp>

#include <QImage>

#include <future>
#include <string>
#include <vector>

class CPictureEditEngine {
public:
    CPictureEditEngine();
    ~CPictureEditEngine();
    CPictureEditEngine(const CPictureEditEngine&) = delete;
    CPictureEditEngine& operator=(const CPictureEditEngine&) = delete;

    // The back buffer takes the client rectangle's size.
    void AttachWorkSpace(const RECT& client);
    // What RenderView drew, the size of the client rectangle.
    const QImage& GetBackBuffer() const { return m_backBuffer; }

    // --- loading and history ---
    // 0 when the picture was loaded and recorded as a step; 1 when the file
    // cannot be read as an 8-bit colour picture or no history file can be
    // made for it, and the engine is then left as it was. The step's file is
    // written on a thread of its own while the picture is first shown; what
    // hands out or removes history files waits for it.
    int LoadPictureFile(const char* path);
    // The same for a picture already in memory: one the editor read itself
    // goes in as it would come back from the file it hands over.
    int LoadPicture(const cv::Mat& picture);
    // The picture of the history file at the undo index, without a new step;
    // 0 on success, 1 (nothing changed) when it cannot be read.
    int ReloadCurrentStep();
    void StepBack();
    void StepForward();
    // Empty before the first picture.
    CString GetCurrentStepFile() const;
    // How many history files there are, without waiting for one being written.
    int GetStepCount() const { return int(m_undoFiles.size()); }
    // Removes every history file from disk; the list keeps its entries.
    void DeleteTempFiles();
    // Records the current picture; false (history unchanged) when its file
    // cannot be written.
    bool SaveHistoryStep();

    // --- view ---
    void RenderView();
    void SetZoomPercent(int percent);
    int FitToWorkSpace();
    void SetScrollOrigin(int x, int y);

    // --- edits; each records a step, and one that fails changes nothing ---
    // 1 when done or for an angle of 0; 0 when there is no picture, the
    // result does not fit in memory or its history file cannot be written.
    // Positive angles turn counter-clockwise.
    int RotatePicture(double degrees);
    BOOL CropToSelection();
    BOOL EraseSelection();
    // The selection as two picture points, each within the picture's edges
    // (0 ... width, 0 ... height). The selection is first clamped to the
    // visible part of the picture and stored back.
    void MapSelectionToPicture(POINT* first, POINT* second);

    // --- state the editor reads and sets ---
    bool HasPicture() const { return !m_image.empty(); }
    const cv::Mat& GetImage() const { return m_image; }
    CBitmap& GetDisplayBitmap() { return m_displayBitmap; }
    int GetCanvasSide() const { return m_canvasSide; }
    CSize GetLoadedSize() const { return CSize(m_width, m_height); }
    CSize GetPictureSize() const { return CSize(m_image.cols, m_image.rows); }
    const std::vector<CString>& GetUndoFiles() const;
    int GetUndoIndex() const { return m_undoIndex; }
    double GetFitScale() const { return m_fitScale; }

    void SetFitMode(bool on) { m_fitMode = on; }
    bool GetFitMode() const { return m_fitMode; }
    void SetSelectionMode(bool on) { m_selectionMode = on; }
    bool GetSelectionMode() const { return m_selectionMode; }
    void SetSelectionPresent(bool on) { m_selectionPresent = on; }
    bool GetSelectionPresent() const { return m_selectionPresent; }
    int GetZoom() const { return m_zoom; }
    CSize GetShownSize() const { return CSize(m_shownWidth, m_shownHeight); }
    CPoint GetScrollOrigin() const { return CPoint(m_sourceX, m_sourceY); }
    int GetMargin() const { return m_margin; }
    // Corners in work-space client coordinates, unordered: the drag's start
    // in left/top, its current point in right/bottom.
    void SetSelection(const RECT& selection) { m_selection = selection; }
    const RECT& GetSelection() const { return m_selection; }
    void SetSelectionOrigin(POINT origin) { m_selectionOrigin = origin; }
    POINT GetSelectionOrigin() const { return m_selectionOrigin; }

    // The size of the box around the rectangle turned by degrees; two pixels
    // are added to each side unless the turn keeps the area.
    static RECT GetRotatedBounds(double degrees, int left, int top, int right, int bottom);
    // Whether a and b differ by less than 1e-5.
    static bool NearlyEqual(double a, double b);

    static constexpr const char* kHistoryPrefix = "_Brinkelt_temp_EditImage";

private:
    // Where RenderView puts the picture, with source x/y reset as it does.
    struct Placement {
        int offsetX = 0, offsetY = 0, marginX = 0, marginY = 0;
    };
    Placement Place();
    bool ReadPicture(const char* path, cv::Mat& out) const;
    // Makes picture the current one after writing its history file (when
    // record is set); false, and nothing changed, when either step fails.
    bool Adopt(const cv::Mat& picture, bool resetSize, bool record);
    bool WriteHistoryFile(const cv::Mat& picture, CString& path) const;
    // A new history file of bytes, under a name never used before.
    bool CreateHistoryFile(const std::vector<uchar>& bytes, CString& path) const;
    // Waits for the history file being written; a file that could not be
    // written is not there, and its step then reads as any unreadable step.
    void FinishHistoryFile() const;
    void AppendHistoryFile(const CString& path);
    void ApplyZoom();

    int m_canvasSide = 0;
    int m_width = 0;
    int m_height = 0;
    cv::Mat m_image;
    CBitmap m_displayBitmap;
    int m_zoom = 100;
    int m_shownWidth = 0;
    int m_shownHeight = 0;
    int m_sourceX = 0;
    int m_sourceY = 0;
    QImage m_backBuffer;
    RECT m_client{};
    int m_margin = 5;
    bool m_fitMode = false;
    RECT m_selection{};
    POINT m_selectionOrigin{};
    bool m_selectionMode = false;
    bool m_selectionPresent = false;
    std::vector<CString> m_undoFiles;
    int m_undoIndex = -1;
    mutable std::future<bool> m_historyWriter;
    double m_fitScale = 1.0;
};
