#pragma once

// The print preview in the page view's place: one or two pages as the
// printer would print them, drawn through a preview DC so that painters take
// their preview paths, with a small bar (print, pages, zoom, close). Zooming
// always keeps the top-left corner in view.

#include "drawing/view/kvoView.h"
#include "platform/gdi/DeviceCaps.h"

#include <QWidget>

#include <memory>

class QLabel;
class QScrollArea;
class QToolBar;

class kvoPreviewView : public QWidget {
    Q_OBJECT
public:
    // The view previewed, the printer it stands for, and the print job
    // prepared by the view (owned from now on).
    kvoPreviewView(kvoView* view, const DeviceCaps& printer, std::unique_ptr<kvoPrintInfo> info,
                   QWidget* parent = nullptr);
    ~kvoPreviewView() override;

    // 0 whole pages, 1 between, 2 the printer's size on screen.
    int GetZoomState() const { return m_nZoomState; }
    void SetZoomState(int state, QPoint zoomPoint);
    // Commands of the bar: zoom in and out, next and previous page, one or
    // two pages, print, close. TRUE when the command was the preview's.
    BOOL OnCommand(UINT id);
    int GetNumPages() const { return m_nPages; }
    UINT GetCurrentPage() const { return m_info->m_nCurPage; }
    kvoPrintInfo* GetPrintInfo() const { return m_info.get(); }
    QToolBar* GetToolBar() const { return m_pBar; }
    // Screen pixels per printer pixel at the present zoom.
    double GetScale() const;
    // The picture the preview shows: its pages on the grey background.
    QImage RenderPages();
    // Where the printable corner of the n-th shown page lies in that picture.
    QPoint PrintableOrigin(int n) const;
    int GetUpdateCount() const { return m_nUpdates; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Refresh();
    QSize PaperPixels() const;

    kvoView* m_pView;
    DeviceCaps m_printer;
    std::unique_ptr<kvoPrintInfo> m_info;
    int m_nZoomState = 0;
    int m_nPages = 1;
    int m_nUpdates = 0;
    QToolBar* m_pBar = nullptr;
    QScrollArea* m_pArea = nullptr;
    QLabel* m_pCanvas = nullptr;
};

// The printer a preview stands for: the application's printer, or an A4 one
// at 600 dots per inch with 5 mm margins when there is none.
DeviceCaps kvoPreviewPrinterCaps();
