#pragma once

// "画像編集(切り抜き・回転)": the picture editor the view runs before a
// picture goes onto the page. The picture is read (and, when a side exceeds
// 1,400 pixels, reduced on request), then shown in a zoomable, scrollable
// work space; the panes turn, crop and erase it through the shared engine,
// undo and redo one step, and lead to the colour stage. The panes ask the
// window for repaints and closes through posted messages, as queued calls.

#include "output/PictureEditModal.h"
#include "platform/base/Geometry.h"
#include "platform/text/CString.h"
#include "platform/ui/Messages.h"

#include <QWidget>

#include <memory>

class CPictureEditEngine;
class QScrollBar;
class dlgPictureEdit_DisplayOption;
class dlgPictureEdit_ToolBoxH;
class dlgPictureEdit_ToolBoxV;

// The picture in the editor: the engine's back buffer, and the range being
// dragged while a range button is down. There is no mouse grab: leaving
// the work space ends a drag.
class dlgPictureEdit_WorkSpace : public QWidget {
    Q_OBJECT
public:
    explicit dlgPictureEdit_WorkSpace(QWidget* parent = nullptr);
    void SetEngine(CPictureEditEngine* engine) { m_pEngine = engine; }
    // The range cursor while a range button is down.
    void UpdateCursor();
    bool IsDragging() const { return m_bDragging; }

    // Client pixels, as the mouse messages give them.
    void OnLButtonDown(CPoint point);
    void OnMouseMove(CPoint point);
    void OnLButtonUp(CPoint point);
    void OnMouseLeave();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void TouchSelection(CPoint point);

    CPictureEditEngine* m_pEngine = nullptr;
    bool m_bDragging = false;
    CPoint m_ptAnchor{0, 0};
    CPoint m_ptCurrent{0, 0};
    CPoint m_ptScrollAtStart{0, 0};
};

// The two bars around the work space; their positions run 0 ... 255.
class dlgPictureEdit_Scroll : public QWidget {
    Q_OBJECT
public:
    explicit dlgPictureEdit_Scroll(QWidget* parent = nullptr);
    void SetEngine(CPictureEditEngine* engine) { m_pEngine = engine; }
    void SetClientSize(int width, int height) { m_nClientWidth = width, m_nClientHeight = height; }

    // What a repaint of the pane does: each bar sized to the shown picture.
    void LayoutBars();
    // The engine's scroll origin from the bars' positions.
    void SyncEngineToBars();
    QScrollBar* Bar(bool vertical) const { return vertical ? m_pVert : m_pHorz; }
    int GetPage(bool vertical) const { return vertical ? m_nVertPage : m_nHorzPage; }
    int GetPos(bool vertical) const { return vertical ? m_nVertPos : m_nHorzPos; }
    double GetCentre(bool vertical) const { return vertical ? m_dVertCentre : m_dHorzCentre; }
    // A bar's movement: QAbstractSlider's action, or a position while tracking.
    void OnScroll(bool vertical, int action, int trackPos = 0);

private:
    void LayoutBar(bool vertical);
    void SetBar(bool vertical, bool enabled, int page, int pos);

    QScrollBar* m_pVert;
    QScrollBar* m_pHorz;
    CPictureEditEngine* m_pEngine = nullptr;
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    int m_nHorzPage = 0, m_nHorzPos = 0;
    int m_nVertPage = 0, m_nVertPos = 0;
    double m_dHorzCentre = 0.5;
    double m_dVertCentre = 0.5;
    bool m_bSetting = false;
};

// An empty strip below the panes: its buttons are made but never shown.
class dlgPictureEdit_ToolBoxH : public QWidget {
    Q_OBJECT
public:
    explicit dlgPictureEdit_ToolBoxH(QWidget* parent = nullptr);
    void SetEngine(CPictureEditEngine* engine) { m_pEngine = engine; }

private:
    CPictureEditEngine* m_pEngine = nullptr;
};

class dlgPictureEdit : public CPictureEditModal, public qelMessageTarget {
    Q_OBJECT
public:
    explicit dlgPictureEdit(QWidget* parent = nullptr);
    ~dlgPictureEdit() override;

    void SetSourceFile(const CString& path) { m_strSourceFile = path; }
    const CString& GetSourceFile() const { return m_strSourceFile; }
    // The PNG of the finished picture after IDOK.
    CString GetResultFile() const { return m_strResultFile; }
    // NULL before initialisation.
    CPictureEditEngine* GetEngine() const { return m_pEngine.get(); }
    dlgPictureEdit_WorkSpace* GetWorkSpace() const { return m_pWorkSpace; }
    dlgPictureEdit_Scroll* GetScrollPane() const { return m_pScroll; }
    dlgPictureEdit_DisplayOption* GetDisplayPane() const { return m_pDisplay; }
    dlgPictureEdit_ToolBoxV* GetToolPane() const { return m_pToolBoxV; }
    // Whether the size question was asked during initialisation.
    bool AskedSize() const { return m_bAskedSize; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A close request as the panes post it (WM_CLOSE's wParam).
    void OnCloseRequest(WPARAM code);

    static constexpr int kAskAbove = 1400;

protected:
    bool OnInitDialog() override;
    void OnCloseBox() override { PostMessage(this, WM_CLOSE, 0, 0); }
    bool event(QEvent* event) override;

private:
    void OnPaneRequest(WPARAM code);
    void RunColourStage();

    CString m_strSourceFile;
    CString m_strResultFile;
    dlgPictureEdit_WorkSpace* m_pWorkSpace = nullptr;
    dlgPictureEdit_Scroll* m_pScroll = nullptr;
    dlgPictureEdit_DisplayOption* m_pDisplay = nullptr;
    dlgPictureEdit_ToolBoxV* m_pToolBoxV = nullptr;
    dlgPictureEdit_ToolBoxH* m_pToolBoxH = nullptr;
    std::unique_ptr<CPictureEditEngine> m_pEngine;
    bool m_bAskedSize = false;
};
