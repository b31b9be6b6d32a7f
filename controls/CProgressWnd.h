#pragma once

// A small top-most window that shows how far a long operation on the UI
// thread has got: a message line, a bar and "title [n%]" in the caption.
// The operation calls PeekAndPump between its steps so that the program
// stays responsive without a worker thread. The window remembers where it
// stood in the "Settings" section of the application profile.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class CAppProfile;
class QEvent;
class QLabel;
class QProgressBar;
class QPushButton;

constexpr int IDC_PROGRESS_CANCEL = 10;
constexpr int IDC_PROGRESS_TEXT = 11;
constexpr int IDC_PROGRESS_BAR = 12;

class CProgressWnd : public QObject {
    Q_OBJECT
public:
    CProgressWnd();
    CProgressWnd(QWidget* parent, const CString& title, BOOL smooth = FALSE);
    ~CProgressWnd() override;

    // The profile that keeps the position and the window that owns the
    // progress window when the caller names no parent; both may be null.
    static void SetAppProfile(const CAppProfile* profile);
    static void SetMainWindow(QWidget* mainWnd);

    BOOL Create(QWidget* parent, const CString& title, BOOL smooth = FALSE);
    // Disables the first window up the owner chain that is enabled and has
    // no enabled owner above it; DestroyWindow enables it again.
    BOOL GoModal(const CString& title = "Progress", BOOL smooth = FALSE);
    BOOL DestroyWindow();

    void SetRange(int lower, int upper, int step = 1);
    int SetStep(int step);
    int SetPos(int position);
    int OffsetPos(int delta);
    int StepIt();
    void SetText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Clear();
    void Show();
    void Hide();
    void PeekAndPump(BOOL cancelOnEscape = TRUE);

    BOOL Cancelled() const { return m_bCancelled; }
    BOOL IsModal() const { return m_bModal; }
    void SetPersistentPosition(BOOL persistent) { m_bPersistantPosition = persistent; }
    QWidget* GetWindow() const { return m_wnd.data(); }
    QWidget* GetDisabledWindow() const { return m_pDisabledWnd.data(); }

    // The cancel command (also what Escape and a click on the button run).
    void OnCancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CommonConstruct();
    void UpdatePosition(int lines, int width);
    void SavePosition();
    void RestorePosition();
    void CentreWindow();
    void InterceptEndings(bool on);
    void ReplayEndings();

    QPointer<QWidget> m_pDisabledWnd;
    BOOL m_bCancelled = FALSE;
    BOOL m_bModal = FALSE;
    BOOL m_bPersistantPosition = TRUE;
    int m_nPrevPos = 0;
    int m_nPrevPercent = 0;
    int m_nStep = 1;
    int m_nMaxValue = 100;
    int m_nMinValue = 0;
    int m_nNumTextLines = 4;
    QPointer<QWidget> m_wnd;
    QLabel* m_Text = nullptr;
    QProgressBar* m_wndProgress = nullptr;
    QPushButton* m_CancelButton = nullptr;
    CString m_strTitle = "Progress";
    CString m_strCancelLabel = " Cancel ";

    // A quit or a close of the main window that came while the operation
    // pumped; done once the operation has finished.
    bool m_bIntercepting = false;
    bool m_bEscapeCancels = false;
    bool m_bQuitDeferred = false;
    bool m_bCloseDeferred = false;
    bool m_bPostedCloseDeferred = false;
    QPointer<QWidget> m_interceptedMain;
};

// The kit's splash screen: the program shows none, so nothing is made and
// every message goes on to the caller's own handling.
class CSplashWnd {
public:
    static void ShowSplashScreen(QWidget* parent);
    static BOOL PreTranslateAppMessage(QObject* receiver, QEvent* event);
};
