/*
 * Shows a small window with text lines and a progress bar while a long job runs on the
 * user-interface thread. Create builds the window, SetPos and SetText update it at once, and the
 * job calls PeekAndPump regularly so that input is handled and a cancel is noted in m_bCancelled.
 * From the first pump until DestroyWindow, eventFilter holds back requests to close the main
 * window or quit, and ReplayEndings sends them again afterwards. The profile and main window are
 * shared by all instances and should be set before a window is created.
 */
#include "controls/CProgressWnd.h"

#include "platform/system/DesktopMetrics.h"
#include "platform/system/Profile.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <cstdarg>
#include <cstdio>

namespace {

// Not owned; it must outlive the progress windows, whose destructor may still save the position
// through it.
const CAppProfile* s_profile = nullptr;
QPointer<QWidget> s_mainWnd;

constexpr int kMargin = 10;
constexpr int kWidth = 390;
constexpr int kTextBuffer = 512;
const char kSection[] = "Settings";

QRect ScreenRect()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // The fixed size stands in when Qt reports no screen.
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

void CProgressWnd::SetAppProfile(const CAppProfile* profile) { s_profile = profile; }
void CProgressWnd::SetMainWindow(QWidget* mainWnd) { s_mainWnd = mainWnd; }

// Makes no window; until Create or GoModal does, calls such as SetPos and SetText have no effect.
CProgressWnd::CProgressWnd() { CommonConstruct(); }

CProgressWnd::CProgressWnd(QWidget* parent, const CString& title, BOOL smooth)
{
    CommonConstruct();
    m_strTitle = title;
    Create(parent, title, smooth);
}

CProgressWnd::~CProgressWnd() { DestroyWindow(); }

void CProgressWnd::CommonConstruct()
{
    // These defaults must be in place before Create, which reads the range, the number of text
    // lines and the position flag.
    m_bCancelled = FALSE;
    m_bModal = FALSE;
    m_bPersistantPosition = TRUE;
    m_nPrevPos = m_nPrevPercent = 0;
    m_nStep = 1;
    m_nMinValue = 0;
    m_nMaxValue = 100;
    m_nNumTextLines = 4;
}

BOOL CProgressWnd::Create(QWidget* parent, const CString& title, BOOL smooth)
{
    // A second call keeps the existing window and its title and still reports success.
    if (m_wnd)
        return TRUE;
    m_strTitle = title;
    QWidget* owner = parent ? parent->window() : s_mainWnd.data();
    // A tool window stays out of the task bar; without the close hint it
    // has no close button.
    auto* wnd = new QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint
                                       | Qt::WindowTitleHint);
    // Closing must not delete the window, since DestroyWindow does that.
    wnd->setAttribute(Qt::WA_DeleteOnClose, false);
    wnd->setWindowTitle(ToQString(title));
    wnd->setAccessibleName(QStringLiteral("進行状況"));
    wnd->setCursor(Qt::BusyCursor);
    wnd->setAutoFillBackground(true);
    wnd->setPalette(QApplication::palette("QPushButton"));
    wnd->resize(kWidth, 130);
    // The filter is put on the window and, below, on its three children, because a key or mouse
    // event goes first to the child that has the focus or lies under the pointer.
    wnd->installEventFilter(this);
    m_wnd = wnd;

    const QFont font = QApplication::font("QMessageBox");
    m_Text = new QLabel(wnd);
    SetDlgCtrlID(m_Text, IDC_PROGRESS_TEXT);
    m_Text->setTextFormat(Qt::PlainText);
    m_Text->setWordWrap(false);
    m_Text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_Text->setFont(font);
    m_Text->setAccessibleName(QStringLiteral("メッセージ"));
    m_wndProgress = new QProgressBar(wnd);
    SetDlgCtrlID(m_wndProgress, IDC_PROGRESS_BAR);
    m_wndProgress->setTextVisible(false);
    m_wndProgress->setRange(m_nMinValue, m_nMaxValue);
    m_wndProgress->setValue(0);
    m_wndProgress->setAccessibleName(QStringLiteral("進行状況バー"));
    // Qt's bar has one look; the smooth flag asks for nothing else here.
    (void)smooth;
    m_CancelButton = new QPushButton(ToQString(m_strCancelLabel), wnd);
    SetDlgCtrlID(m_CancelButton, IDC_PROGRESS_CANCEL);
    m_CancelButton->setFont(font);
    m_CancelButton->setAccessibleName(QStringLiteral("キャンセル"));
    m_CancelButton->hide();
    connect(m_CancelButton, &QPushButton::clicked, this, &CProgressWnd::OnCancel);
    for (QWidget* child : {static_cast<QWidget*>(m_Text), static_cast<QWidget*>(m_wndProgress),
                           static_cast<QWidget*>(m_CancelButton)})
        child->installEventFilter(this);

    // The size has to be settled before the window is placed, as CentreWindow works from it.
    UpdatePosition(m_nNumTextLines, kWidth);
    if (m_bPersistantPosition)
        RestorePosition();
    else
        CentreWindow();
    Show();
    return TRUE;
}

// The message lines measured in the message font, the bar under them across
// the full width, the (hidden) cancel button's place at the right.
void CProgressWnd::UpdatePosition(int lines, int width)
{
    const QFontMetrics fm(m_Text->font());
    const int cxEdge = GetSystemMetrics(SM_CXEDGE), cyEdge = GetSystemMetrics(SM_CYEDGE);
    // With a line spacing of 15, four lines make a text area 390 wide and 60 high.
    QRect text(kMargin, kMargin, width, lines * fm.lineSpacing());
    const QSize button(fm.horizontalAdvance(ToQString(m_strCancelLabel) + QStringLiteral("  ")) + 4 * cxEdge,
                       fm.height() + 3 * cyEdge);
    // QRect's right() and bottom() name the last pixel inside, hence the + 1. The button ends
    // flush with the text's right edge.
    const QRect buttonRect(text.right() + 1 - button.width(), text.bottom() + 1 + kMargin, button.width(),
                           button.height());
    // The bar spans the full width in the button's row, so a visible button would lie over its
    // right end.
    const QRect bar(QPoint(text.left(), buttonRect.top() + cyEdge),
                    QPoint(buttonRect.right(), buttonRect.bottom() - cyEdge));
    // Three margins in height: above the text, between text and button, and below the button.
    m_wnd->setFixedSize(text.width() + 2 * kMargin, text.height() + button.height() + 3 * kMargin);
    m_wndProgress->setGeometry(bar);
    m_CancelButton->setGeometry(buttonRect);
    m_Text->setGeometry(text);
}

BOOL CProgressWnd::GoModal(const CString& title, BOOL smooth)
{
    if (!m_wnd && !Create(s_mainWnd.data(), title, smooth))
        return FALSE;
    // Climbs the chain of owners for as long as the next one is enabled, and the last one reached
    // is disabled. It is remembered so that DestroyWindow can enable the same window again.
    QWidget* reached = m_wnd;
    while (reached->parentWidget() && reached->parentWidget()->window()->isEnabled())
        reached = reached->parentWidget()->window();
    reached->setEnabled(false);
    m_pDisabledWnd = reached;
    // Must follow the disabling: Qt passes the disabled state on to child widgets, and without an
    // owner the window reached is this one itself.
    m_wnd->setEnabled(true);
    m_bModal = TRUE;
    return TRUE;
}

BOOL CProgressWnd::DestroyWindow()
{
    // Saved first, while there is still a window to ask for its place.
    if (m_bPersistantPosition)
        SavePosition();
    if (m_bModal) {
        m_bModal = FALSE;
        // The owner is enabled before this window goes, so that it can take over the activation.
        if (m_pDisabledWnd)
            m_pDisabledWnd->setEnabled(true);
        m_pDisabledWnd = nullptr;
    }
    InterceptEndings(false);
    const BOOL had = m_wnd ? TRUE : FALSE;
    delete m_wnd.data();
    // The three controls were children of the window and were deleted with it.
    m_Text = nullptr;
    m_wndProgress = nullptr;
    m_CancelButton = nullptr;
    // Comes last: with the filters still on, the replayed requests would be held back again.
    ReplayEndings();
    return had;
}

void CProgressWnd::SetRange(int lower, int upper, int step)
{
    if (!m_wnd)
        return;
    // The bar never gets a maximum below its minimum, while the members keep the values as given;
    // SetPos then shows 0 percent for an empty or reversed range.
    m_wndProgress->setRange(lower, std::max(lower, upper));
    m_nMaxValue = upper;
    m_nMinValue = lower;
    m_nStep = step;
}

int CProgressWnd::SetStep(int step)
{
    const int previous = m_nStep;
    m_nStep = step;
    return previous;
}

int CProgressWnd::SetPos(int position)
{
    if (!m_wnd)
        return m_nPrevPos;
    // Brings the window back if it was hidden.
    Show();
    const int previous = m_nPrevPos;
    // Kept unclamped, since OffsetPos and StepIt count on from it; the bar gets a clamped value
    // below.
    m_nPrevPos = position;
    // Rounded to the nearest percent: position 33 in 0 to 200 is 16.5 and shows as 17.
    const int percent = m_nMaxValue > m_nMinValue
                            ? int(double(position - m_nMinValue) * 100.0 / double(m_nMaxValue - m_nMinValue) + 0.5)
                            : 0;
    // The title is set only when the whole percent changes, which spares a redraw for each small
    // step.
    if (percent != m_nPrevPercent) {
        m_nPrevPercent = percent;
        CString caption;
        caption.Format("%s [%d%%]", m_strTitle.GetString(), percent);
        m_wnd->setWindowTitle(ToQString(caption));
    }
    m_wndProgress->setValue(std::clamp(position, m_wndProgress->minimum(), m_wndProgress->maximum()));
    return previous;
}

int CProgressWnd::OffsetPos(int delta) { return m_wnd ? SetPos(m_nPrevPos + delta) : m_nPrevPos; }

// Without a window the last position is returned and nothing moves.
int CProgressWnd::StepIt() { return m_wnd ? SetPos(m_nPrevPos + m_nStep) : m_nPrevPos; }

// A message longer than the buffer is cut before the character that would
// overrun it rather than written past it.
void CProgressWnd::SetText(const char* format, ...)
{
    if (!m_wnd)
        return;
    va_list args;
    va_start(args, format);
    CString text;
    text.FormatV(format, args);
    va_end(args);
    // At most 511 bytes are kept, leaving one of the 512 for a closing zero.
    m_Text->setText(ToQString(LeftSafe(text, kTextBuffer - 1)));
    // Painted at once, because the job may not return to the event loop for a while.
    m_Text->repaint();
}

void CProgressWnd::Clear()
{
    if (!m_wnd)
        return;
    m_Text->setText(QString());
    SetPos(0);
    // Without this PeekAndPump would go on returning early after a cancel.
    m_bCancelled = FALSE;
    m_nPrevPos = 0;
    m_wnd->update();
}

void CProgressWnd::Show()
{
    if (!m_wnd || m_wnd->isVisible())
        return;
    // The window appears without taking the activation from the one in use.
    m_wnd->setAttribute(Qt::WA_ShowWithoutActivating, true);
    m_wnd->show();
    m_wnd->repaint();
}

void CProgressWnd::Hide()
{
    if (m_wnd && m_wnd->isVisible())
        m_wnd->hide();
}

void CProgressWnd::PeekAndPump(BOOL cancelOnEscape)
{
    if (!m_wnd)
        return;
    // A modal window takes the activation back at each pump if it has lost it.
    if (m_bModal && !m_wnd->isActiveWindow()) {
        m_wnd->activateWindow();
        m_wnd->setFocus();
    }
    // After a cancel no more events are handled here until Clear resets the flag.
    if (m_bCancelled)
        return;
    // Stays on after this call returns, so the endings remain held between pumps until
    // DestroyWindow.
    InterceptEndings(true);
    // Valid for this pump alone; eventFilter reads it when Escape is pressed.
    m_bEscapeCancels = cancelOnEscape;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_bEscapeCancels = false;
}

void CProgressWnd::OnCancel()
{
    if (m_bPersistantPosition)
        SavePosition();
    // Cancelling only sets the flag and hides the window. The job has to look at the flag and stop
    // itself, and a window disabled by GoModal stays disabled until DestroyWindow.
    m_bCancelled = TRUE;
    Hide();
    if (s_mainWnd) {
        s_mainWnd->raise();
        s_mainWnd->activateWindow();
    }
}

bool CProgressWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (m_bIntercepting) {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
            m_bQuitDeferred = true;
            return true;
        }
        if (watched == m_interceptedMain && event->type() == QEvent::Close) {
            m_bCloseDeferred = true;
            // An ignored close event tells Qt that the window stays open; returning true keeps the
            // event from the window's own handler.
            event->ignore();
            return true;
        }
        // A WM_CLOSE posted as a message arrives as an event of its own type, and has its own flag
        // so that it can be posted again in the same form.
        if (watched == m_interceptedMain && event->type() == qelMessageEvent::EventType()
            && static_cast<qelMessageEvent*>(event)->message == WM_CLOSE) {
            m_bPostedCloseDeferred = true;
            return true;
        }
    }
    auto* w = qobject_cast<QWidget*>(watched);
    // While interception is on, the filter sits on the application and sees events for all its
    // objects, so those outside this window are let through.
    if (!w || !m_wnd || (w != m_wnd && w->window() != m_wnd))
        return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && m_bEscapeCancels && !m_bCancelled) {
        OnCancel();
        return true;
    }
    // The release is tested by screen position against the button's rectangle, whichever widget
    // receives it. Returning true keeps it from the button, so clicked does not call OnCancel a
    // second time.
    if (event->type() == QEvent::MouseButtonRelease && m_bModal && !m_bCancelled && m_CancelButton) {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        const QRect button(m_CancelButton->mapToGlobal(QPoint(0, 0)), m_CancelButton->size());
        if (button.contains(global)) {
            OnCancel();
            return true;
        }
    }
    return false;
}

void CProgressWnd::InterceptEndings(bool on)
{
    // Repeated calls are harmless: each pump switches on, but the filters are installed once.
    if (on == m_bIntercepting)
        return;
    m_bIntercepting = on;
    QObject* app = QCoreApplication::instance();
    if (on) {
        app->installEventFilter(this);
        // Remembered, so that the filter is later removed from the same window even if the main
        // window has been set anew. It is kept after switching off because ReplayEndings still
        // needs it.
        m_interceptedMain = s_mainWnd;
        if (m_interceptedMain)
            m_interceptedMain->installEventFilter(this);
    } else {
        app->removeEventFilter(this);
        if (m_interceptedMain)
            m_interceptedMain->removeEventFilter(this);
    }
}

void CProgressWnd::ReplayEndings()
{
    QPointer<QWidget> main = m_interceptedMain;
    m_interceptedMain = nullptr;
    // The requests are posted or queued rather than carried out here, so they take effect once the
    // caller is back in its event loop. The two closes are dropped if the main window is gone.
    if (m_bPostedCloseDeferred && main)
        PostMessage(main.data(), WM_CLOSE, 0, 0);
    if (m_bCloseDeferred && main)
        QMetaObject::invokeMethod(main.data(), &QWidget::close, Qt::QueuedConnection);
    if (m_bQuitDeferred)
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
    m_bPostedCloseDeferred = m_bCloseDeferred = m_bQuitDeferred = false;
}

void CProgressWnd::SavePosition()
{
    if (!m_wnd || !s_profile)
        return;
    // The frame's corner is saved because move() in RestorePosition also places the frame.
    const QPoint at = m_wnd->frameGeometry().topLeft();
    s_profile->WriteProfileInt(kSection, "X", at.x());
    s_profile->WriteProfileInt(kSection, "Y", at.y());
}

void CProgressWnd::RestorePosition()
{
    // -1 marks a missing entry. A saved place left of or above the primary screen's origin is
    // negative too, and likewise leads to centring.
    const int x = s_profile ? int(s_profile->GetProfileInt(kSection, "X", -1)) : -1;
    const int y = s_profile ? int(s_profile->GetProfileInt(kSection, "Y", -1)) : -1;
    const QRect screen = ScreenRect();
    if (x >= 0 && x < screen.width() && y >= 0 && y < screen.height())
        m_wnd->move(x, y);
    else
        CentreWindow();
}

void CProgressWnd::CentreWindow()
{
    const QWidget* owner = m_wnd->parentWidget();
    const QRect area = owner ? owner->window()->frameGeometry() : ScreenRect();
    const QSize size = m_wnd->frameGeometry().size();
    // With the area's centre at (500, 400), a window of 410 x 130 goes to (295, 335).
    m_wnd->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

// Both splash functions are empty; the FALSE below reports that no event was taken.
void CSplashWnd::ShowSplashScreen(QWidget*) {}

BOOL CSplashWnd::PreTranslateAppMessage(QObject*, QEvent*) { return FALSE; }
