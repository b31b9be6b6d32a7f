/*
 * Runs the picture editor's main window, whose panes share one CPictureEditEngine holding the
 * picture, zoom, scroll origin and selection. OnInitDialog brings the source file through a
 * corrector into the engine and lays out the panes. The work space and scroll pane change the
 * engine directly and then post a WM_PICTURE_EDIT code to the window, which calls the pane
 * concerned. Closing goes through WM_CLOSE with a code saying whether to keep, cancel, ask, or go
 * on to the colour stage. The panes hold plain pointers to the engine, so it must outlive them.
 */
#include "output/dlgPictureEdit.h"

#include "output/CPictureCorrector.h"
#include "output/CPictureEditEngine.h"
#include "output/CdlgEditImage.h"
#include "output/CdlgResizeImage.h"
#include "output/dlgPictureEdit_Panes.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "resources/PictureEditIds.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Scroll bars work in 256 units for the whole picture, whatever its size or zoom.
constexpr int kBarRange = 256;

const char* const kHistoryUnreadable = "画像ファイルが不正です";

// Posting lets the sender finish its own handler before the window reacts. The pane's direct
// parent must be the editor window.
void PostToEditor(QWidget* pane, WPARAM code)
{
    if (pane && pane->parentWidget())
        PostMessage(pane->parentWidget(), WM_PICTURE_EDIT, code, 0);
}

} // namespace

// --- work space ---

dlgPictureEdit_WorkSpace::dlgPictureEdit_WorkSpace(QWidget* parent) : QWidget(parent)
{
    SetDlgCtrlID(this, int(IDD_PICTURE_EDIT_WORKSPACE));
    setAccessibleName(QStringLiteral("作業領域"));
    // Qt does not clear the pane before painting, so paintEvent has to cover it, with the back
    // buffer or the grey fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves would arrive only while a button is down, and the cursor would not
    // follow the selection mode.
    setMouseTracking(true);
}

void dlgPictureEdit_WorkSpace::UpdateCursor()
{
    setCursor(m_pEngine && m_pEngine->GetSelectionMode() ? Qt::CrossCursor : Qt::ArrowCursor);
}

void dlgPictureEdit_WorkSpace::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_pEngine || m_pEngine->GetBackBuffer().isNull()) {
        p.fillRect(rect(), QColor(80, 80, 80));
        return;
    }
    p.drawImage(0, 0, m_pEngine->GetBackBuffer());
    if (!m_pEngine->GetSelectionMode() || !m_pEngine->GetSelectionPresent())
        return;
    // The outline follows the picture when the view scrolls after the drag.
    const double z = m_pEngine->GetZoom() / 100.0;
    const CPoint origin = m_pEngine->GetScrollOrigin();
    // Scroll origins are in picture pixels, the outline in screen pixels. At 200% with an origin
    // of 10 at the press, m_ptScrollAtStart is 20; scrolled to 25, the offset is 20 - 50 = -30, so
    // the outline moves 30 pixels left.
    const int dx = int(m_ptScrollAtStart.x - origin.x * z);
    const int dy = int(m_ptScrollAtStart.y - origin.y * z);
    const QRect r(QPoint(m_ptAnchor.x + dx, m_ptAnchor.y + dy), QPoint(m_ptCurrent.x + dx, m_ptCurrent.y + dy));
    QPen pen(Qt::black, 1, Qt::DotLine);
    p.setPen(pen);
    // A drag up or to the left leaves the current point before the anchor; this puts the corners
    // in order for drawing.
    const QRect n = r.normalized();
    p.drawLine(n.left(), n.top(), n.right(), n.top());
    p.drawLine(n.right(), n.top(), n.right(), n.bottom());
    p.drawLine(n.right(), n.bottom(), n.left(), n.bottom());
    p.drawLine(n.left(), n.bottom(), n.left(), n.top());
}

// Moves the free corner only; left and top stay where the press put them, so right may be less
// than left. The rectangle is in pane coordinates, so the scroll origin it belongs to is stored
// with it each time.
void dlgPictureEdit_WorkSpace::TouchSelection(CPoint point)
{
    RECT s = m_pEngine->GetSelection();
    s.right = point.x;
    s.bottom = point.y;
    m_pEngine->SetSelection(s);
    m_pEngine->SetSelectionOrigin(m_pEngine->GetScrollOrigin());
    m_ptCurrent = point;
}

void dlgPictureEdit_WorkSpace::OnLButtonDown(CPoint point)
{
    if (!m_pEngine || !m_pEngine->GetSelectionMode())
        return;
    // The selection starts as an empty rectangle at the pressed point, and TouchSelection then
    // stretches it.
    m_pEngine->SetSelection(RECT{point.x, point.y, point.x, point.y});
    m_pEngine->SetSelectionOrigin(m_pEngine->GetScrollOrigin());
    m_pEngine->SetSelectionPresent(true);
    const double z = m_pEngine->GetZoom() / 100.0;
    const CPoint origin = m_pEngine->GetScrollOrigin();
    // Kept in screen pixels at the zoom of the press, ready for the subtraction in paintEvent.
    m_ptScrollAtStart = CPoint(int(origin.x * z), int(origin.y * z));
    m_ptAnchor = m_ptCurrent = point;
    m_bDragging = true;
    update();
}

void dlgPictureEdit_WorkSpace::OnMouseMove(CPoint point)
{
    if (!m_pEngine || !m_pEngine->GetSelectionMode() || !m_bDragging)
        return;
    TouchSelection(point);
    update();
}

void dlgPictureEdit_WorkSpace::OnLButtonUp(CPoint point)
{
    if (!m_pEngine || !m_pEngine->GetSelectionMode() || !m_bDragging)
        return;
    TouchSelection(point);
    m_bDragging = false;
    // A click that ends where it began selects nothing and so drops the former selection.
    if (point == m_ptAnchor)
        m_pEngine->SetSelectionPresent(false);
    update();
    PostToEditor(this, PE_UPDATE_SELECTION);
}

// Ends a drag but keeps the rectangle as it was at the last point inside the pane. The button's
// later release is then ignored, because m_bDragging is already false.
void dlgPictureEdit_WorkSpace::OnMouseLeave()
{
    if (!m_pEngine || !m_pEngine->GetSelectionMode())
        return;
    m_bDragging = false;
    update();
    PostToEditor(this, PE_UPDATE_SELECTION);
}

void dlgPictureEdit_WorkSpace::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(CPoint(event->position().toPoint().x(), event->position().toPoint().y()));
}

void dlgPictureEdit_WorkSpace::mouseMoveEvent(QMouseEvent* event)
{
    // The mode may have been switched from another pane since the last move.
    UpdateCursor();
    const QPoint p = event->position().toPoint();
    // Qt keeps sending moves outside while a button is down; the drag ends
    // at the edge as if the pointer had left.
    if (!rect().contains(p)) {
        if (m_bDragging)
            OnMouseLeave();
        return;
    }
    OnMouseMove(CPoint(p.x(), p.y()));
}

void dlgPictureEdit_WorkSpace::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(CPoint(event->position().toPoint().x(), event->position().toPoint().y()));
}

void dlgPictureEdit_WorkSpace::leaveEvent(QEvent* event)
{
    OnMouseLeave();
    QWidget::leaveEvent(event);
}

// --- scroll pane ---

dlgPictureEdit_Scroll::dlgPictureEdit_Scroll(QWidget* parent)
    : QWidget(parent), m_pVert(new QScrollBar(Qt::Vertical, this)), m_pHorz(new QScrollBar(Qt::Horizontal, this))
{
    SetDlgCtrlID(this, int(IDD_PICTURE_EDIT_SCROLL));
    SetDlgCtrlID(m_pVert, IDC_PE_VSCROLL);
    SetDlgCtrlID(m_pHorz, IDC_PE_HSCROLL);
    m_pVert->setAccessibleName(QStringLiteral("縦スクロール"));
    m_pHorz->setAccessibleName(QStringLiteral("横スクロール"));
    // The bars take the strips right of and below the 635 x 496 work space, which together give
    // the 655 x 516 pane set in OnInitDialog.
    m_pVert->setGeometry(635, 0, 20, 496);
    m_pHorz->setGeometry(0, 496, 635, 20);
    for (bool vertical : {true, false}) {
        QScrollBar* bar = Bar(vertical);
        bar->setRange(0, 0);
        bar->setEnabled(false);
        // Qt emits actionTriggered after moving the slider position but before adopting it as the
        // value, so OnScroll can still replace it.
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, vertical](int action) {
            if (!m_bSetting)
                OnScroll(vertical, action, Bar(vertical)->sliderPosition());
        });
    }
}

// Sets one bar without the change coming back through OnScroll: signals are blocked and m_bSetting
// is up meanwhile. The maximum is the range less the page, so a page of 64 lets the position run
// from 0 to 192.
void dlgPictureEdit_Scroll::SetBar(bool vertical, bool enabled, int page, int pos)
{
    QScrollBar* bar = Bar(vertical);
    m_bSetting = true;
    const bool blocked = bar->blockSignals(true);
    bar->setEnabled(enabled);
    if (enabled) {
        bar->setRange(0, std::max(0, kBarRange - page));
        bar->setPageStep(std::max(1, page));
        bar->setSingleStep(1);
        bar->setValue(pos);
    } else {
        bar->setRange(0, 0);
        bar->setValue(0);
    }
    bar->blockSignals(blocked);
    m_bSetting = false;
}

// Fits one bar to the shown size while keeping the same part of the picture in the middle. With
// 496 pixels of view on 992 shown and a centre of 0.5, page is 128 and pos is 128 - 64 = 64.
void dlgPictureEdit_Scroll::LayoutBar(bool vertical)
{
    const int c = vertical ? m_nClientHeight : m_nClientWidth;
    const CSize shown = m_pEngine->GetShownSize();
    const int s = vertical ? shown.cy : shown.cx;
    int& page = vertical ? m_nVertPage : m_nHorzPage;
    int& pos = vertical ? m_nVertPos : m_nHorzPos;
    double& centre = vertical ? m_dVertCentre : m_dHorzCentre;
    // An exact fit counts as scrollable too: page is then 256 and the bar has no travel. The test
    // for s above 0 guards the division.
    if (c <= s && s > 0) {
        page = int(double(c) / s * kBarRange);
        pos = int(kBarRange * centre + 0.5) - page / 2;
        pos = std::clamp(pos, 0, std::max(0, kBarRange - page));
        // Worked out again after the clamp, so that the stored centre is one the view can really
        // reach.
        centre = double(pos + page / 2) / kBarRange;
        SetBar(vertical, true, page, pos);
    } else {
        page = 0;
        pos = 0;
        centre = 0.5;
        // The whole length fits, so this axis returns to 0 and the other keeps its origin.
        const CPoint origin = m_pEngine->GetScrollOrigin();
        m_pEngine->SetScrollOrigin(vertical ? origin.x : 0, vertical ? 0 : origin.y);
        SetBar(vertical, false, 0, 0);
    }
}

void dlgPictureEdit_Scroll::LayoutBars()
{
    if (!m_pEngine)
        return;
    LayoutBar(false);
    LayoutBar(true);
    // Needs the page and position of both axes, so it follows both layouts.
    SyncEngineToBars();
}

void dlgPictureEdit_Scroll::OnScroll(bool vertical, int action, int trackPos)
{
    if (!m_pEngine || !Bar(vertical)->isEnabled())
        return;
    int& pos = vertical ? m_nVertPos : m_nHorzPos;
    const int page = vertical ? m_nVertPage : m_nHorzPage;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: pos -= 1; break;
    case QAbstractSlider::SliderSingleStepAdd: pos += 1; break;
    // A page step is a fixed 10 units, not the visible page that the bar shows as its thumb.
    case QAbstractSlider::SliderPageStepSub: pos -= 10; break;
    case QAbstractSlider::SliderPageStepAdd: pos += 10; break;
    case QAbstractSlider::SliderMove: pos = trackPos; break;
    case QAbstractSlider::SliderToMinimum: pos = 0; break;
    // Deliberately past the end; the clamp below brings it back to 256 less the page.
    case QAbstractSlider::SliderToMaximum: pos = kBarRange - 1; break;
    default: return;
    }
    pos = std::clamp(pos, 0, std::max(0, kBarRange - page));
    (vertical ? m_dVertCentre : m_dHorzCentre) = double(pos + page / 2) / kBarRange;
    SetBar(vertical, true, page, pos);
    // Qt would apply its own step after this; the position set here stands.
    Bar(vertical)->setSliderPosition(pos);
    SyncEngineToBars();
}

// Turns bar positions into a scroll origin in picture pixels: the hidden length plus both margins,
// times the share of travel, divided by the zoom. With 992 shown, 496 visible, no margin, 200% and
// position 64 of 128, this gives 496 / 2 / 2 = 124.
void dlgPictureEdit_Scroll::SyncEngineToBars()
{
    if (!m_pEngine)
        return;
    const int m = m_pEngine->GetMargin();
    // A zoom of 0 is raised to 1%, since z is a divisor below.
    const double z = std::max(1, m_pEngine->GetZoom()) / 100.0;
    const CSize shown = m_pEngine->GetShownSize();
    // A page of 256 would make the divisor 0; capped at 255 it leaves at least 1.
    const int vDiv = kBarRange - std::min(m_nVertPage, kBarRange - 1);
    const int hDiv = kBarRange - std::min(m_nHorzPage, kBarRange - 1);
    const int y = int(double(shown.cy - m_nClientHeight + 2 * m) * m_nVertPos / vDiv / z + 0.5);
    const int x = int(double(shown.cx - m_nClientWidth + 2 * m) * m_nHorzPos / hDiv / z + 0.5);
    m_pEngine->SetScrollOrigin(x, y);
    PostToEditor(this, PE_REPAINT_WORKSPACE);
}

// --- the empty strip ---

dlgPictureEdit_ToolBoxH::dlgPictureEdit_ToolBoxH(QWidget* parent) : QWidget(parent)
{
    SetDlgCtrlID(this, int(IDD_PICTURE_EDIT_TOOLBOX_H));
    for (const char* text : {"<<< 色調補正に戻る", "確定して貼り付け", "キャンセル"}) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setAccessibleName(b->text());
        b->hide();
    }
}

// --- the window ---

dlgPictureEdit::dlgPictureEdit(QWidget* parent) : CPictureEditModal(parent)
{
    SetDlgCtrlID(this, int(IDD_PICTURE_EDIT));
    setWindowTitle(QStringLiteral("画像編集(切り抜き・回転)"));
    setAccessibleName(windowTitle());
}

// Left to Qt, the child panes would be deleted in the base class destructor, after the engine
// member is already gone.
dlgPictureEdit::~dlgPictureEdit()
{
    // The panes point at the engine: they go first.
    delete m_pWorkSpace;
    delete m_pScroll;
    delete m_pDisplay;
    delete m_pToolBoxV;
    delete m_pToolBoxH;
}

bool dlgPictureEdit::event(QEvent* event)
{
    // Posted messages reach the window as Qt events, so they are picked out before the ordinary
    // handling.
    if (DeliverPostedMessage(this, event))
        return true;
    return CPictureEditModal::event(event);
}

// Any false return makes DoModal give 0 without showing the window. The order matters: the picture
// is loaded, sized and saved first, then the panes are made, then the engine is filled, and only
// then can zoom and bars be set.
bool dlgPictureEdit::OnInitDialog()
{
    {
        CPictureCorrector corrector;
        if (!corrector.LoadPicture(m_strSourceFile))
            return false;
        const SIZE size = corrector.GetPictureSize();
        int choice = 0;
        // One side over the limit is enough to ask; a smaller picture goes on with choice 0.
        if (size.cx > kAskAbove || size.cy > kAskAbove) {
            m_bAskedSize = true;
            CdlgResizeImage question;
            question.DoModal();
            choice = question.m_nChoice;
        }
        corrector.ResizeForUse(choice);
        CString temp;
        // From here on the member names the corrector's temporary bitmap instead of the file the
        // caller gave.
        m_strSourceFile = corrector.SaveTempBitmap(temp);
        if (m_strSourceFile.IsEmpty()) {
            AfxMessageBox(CStringFromUtf8("画像ファイルが不正です"));
            return false;
        }

        setFixedSize(837, 595);
        m_pWorkSpace = new dlgPictureEdit_WorkSpace(this);
        m_pWorkSpace->setGeometry(20, 30, 635, 496);
        m_pScroll = new dlgPictureEdit_Scroll(this);
        m_pScroll->setGeometry(20, 30, 655, 516);
        m_pScroll->show();
        // Both panes start at (20, 30) and the scroll pane was made later, so it would cover the
        // work space without this.
        m_pWorkSpace->raise();
        m_pWorkSpace->show();
        m_pDisplay = new dlgPictureEdit_DisplayOption(this);
        m_pDisplay->setGeometry(0, 0, 655, 30);
        m_pToolBoxV = new dlgPictureEdit_ToolBoxV(this);
        m_pToolBoxV->setGeometry(675, 0, 160, 550);
        m_pToolBoxH = new dlgPictureEdit_ToolBoxH(this);
        m_pToolBoxH->setGeometry(0, 550, 675, 40);
        for (QWidget* pane : std::initializer_list<QWidget*>{m_pWorkSpace, m_pScroll, m_pDisplay, m_pToolBoxV,
                                                             m_pToolBoxH})
            SwallowDialogKeys(pane);

        m_pEngine = std::make_unique<CPictureEditEngine>();
        m_pWorkSpace->SetEngine(m_pEngine.get());
        m_pScroll->SetEngine(m_pEngine.get());
        m_pDisplay->SetEngine(m_pEngine.get());
        m_pToolBoxV->SetEngine(m_pEngine.get());
        m_pToolBoxH->SetEngine(m_pEngine.get());
        // The same 635 x 496 as the work space's geometry and the rectangle given to the engine;
        // the three must change together, or the scroll arithmetic no longer fits the view.
        m_pScroll->SetClientSize(635, 496);
        m_pEngine->AttachWorkSpace(RECT{0, 0, 635, 496});
        // The hand-over bitmap holds the corrector's picture byte for byte:
        // the engine takes it without reading the file back.
        if (m_pEngine->LoadPicture(corrector.GetPreviewImage()) != 0) {
            AfxMessageBox(CStringFromUtf8("画像ファイルが不正です"));
            return false;
        }
        m_pEngine->SetFitMode(true);
        m_pEngine->FitToWorkSpace();
        m_pDisplay->GetList()->setCurrentIndex(0);
        m_pDisplay->ApplyZoomChoice();
        m_pDisplay->ShowCurrentZoom();
        m_pDisplay->UpdateHistoryButtons();
        // Comes after the zoom is settled, because the bars are computed from the shown size.
        m_pScroll->LayoutBars();
        // The corrector's BMP goes with it here; the engine has its own picture.
    }
    update();
    return true;
}

LRESULT dlgPictureEdit::WindowProc(UINT message, WPARAM wParam, LPARAM)
{
    // For both messages wParam carries the code that says what is wanted.
    if (message == WM_PICTURE_EDIT)
        OnPaneRequest(wParam);
    else if (message == WM_CLOSE)
        OnCloseRequest(wParam);
    return 0;
}

void dlgPictureEdit::OnPaneRequest(WPARAM code)
{
    switch (code) {
    case PE_REPAINT_WORKSPACE:
        if (m_pWorkSpace) {
            // A pane may have switched the selection mode while the mouse stood still, so the
            // cursor is refreshed here too.
            m_pWorkSpace->UpdateCursor();
            m_pWorkSpace->update();
        }
        break;
    case PE_REPAINT_SCROLL:
        if (m_pScroll) {
            // LayoutBars ends by posting PE_REPAINT_WORKSPACE, so this one code brings both the
            // bars and the picture up to date.
            m_pScroll->LayoutBars();
            m_pScroll->update();
        }
        break;
    case PE_REPAINT_DISPLAY:
        if (m_pDisplay)
            m_pDisplay->update();
        break;
    case PE_SHOW_ZOOM:
        if (m_pDisplay)
            m_pDisplay->ShowCurrentZoom();
        break;
    case PE_UPDATE_HISTORY:
        if (m_pDisplay)
            m_pDisplay->UpdateHistoryButtons();
        break;
    case PE_UPDATE_SELECTION:
        if (m_pToolBoxV)
            m_pToolBoxV->UpdateSelectionButtons();
        break;
    case PE_RESET_ANGLE:
        if (m_pToolBoxV)
            m_pToolBoxV->ResetAngle();
        break;
    default: break;
    }
}

void dlgPictureEdit::OnCloseRequest(WPARAM code)
{
    // A request that is still queued when the modal run is over must not change its result.
    if (!IsRunning() || !m_pEngine)
        return;
    switch (code) {
    case IDOK:
        m_strResultFile = m_pEngine->GetCurrentStepFile();
        EndDialog(IDOK);
        break;
    case IDCANCEL:
    // Neither of these codes asks again; the question belongs to the default branch.
    case PE_CLOSE_CONFIRMED:
        EndDialog(IDCANCEL);
        break;
    case PE_COLOUR_STAGE:
        RunColourStage();
        break;
    default:
        if (AskLeavePictureEdit(this))
            EndDialog(IDCANCEL);
        break;
    }
}

// Runs the colour window in place of this one. Hiding ends this window's exec(), but DoModal loops
// on until EndDialog is called, so the editor survives the change. The stage either ends the
// editor or falls through to show().
void dlgPictureEdit::RunColourStage()
{
    hide();
    CdlgEditImage stage;
    stage.SetSourceFile(m_pEngine->GetCurrentStepFile());
    const int result = stage.DoModal();
    // Set whatever the stage returned, so that leaving from there still names the current step; a
    // successful load below moves it to the new one.
    m_strResultFile = m_pEngine->GetCurrentStepFile();
    if (result == IDOK) {
        // The corrected picture becomes a step of its own; when it cannot be
        // read back the user stays in the editor rather than get the old one.
        if (m_pEngine->LoadPictureFile(stage.GetResultFile()) == 0) {
            m_strResultFile = m_pEngine->GetCurrentStepFile();
            EndDialog(IDOK);
            return;
        }
        AfxMessageBox(CStringFromUtf8(kHistoryUnreadable));
    } else if (stage.m_bExitConfirmed) {
        EndDialog(IDCANCEL);
        return;
    }
    // Reached when the user came back from the stage or its result could not be loaded; editing
    // goes on with the engine as it stands.
    show();
}
