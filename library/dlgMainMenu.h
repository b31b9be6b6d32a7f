#pragma once

// The start screen: a frameless modal window of 800 x 654 with four page
// buttons, three top buttons and one page shown at a time. The page that
// ends the screen has already done its work through the application and
// leaves a result code behind.

#include "platform/base/Types.h"
#include "platform/text/CString.h"
#include "platform/ui/Messages.h"

#include <QDialog>

#include <memory>

class CDibImage;
class CImageButtonEx;
class dlgMainMenuHost;
class dlgMainmenuPage;

class dlgMainMenu : public QDialog, public qelMessageTarget {
    Q_OBJECT
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 654;
    // Where every page lies in the screen.
    static constexpr int kPageX = 13;
    static constexpr int kPageY = 100;

    explicit dlgMainMenu(QWidget* parent = nullptr);
    ~dlgMainMenu() override;

    // IDOK when a page, the updater or the close button ended the screen;
    // IDCANCEL for Escape on the screen itself.
    int DoModal();

    void SetDlgPage(UINT id);
    void ButtonClicked(UINT id);
    // Page 1 gallery, 2 own templates, 3 blank page, 4 open page.
    void SetPageBusy(int page, BOOL enable);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnOnlineUpdate();
    void OnSupportPage();
    void OnCloseButton();

    dlgMainmenuPage* GetCurrentPage() const { return m_pCurrentPage; }
    CImageButtonEx* GetButton(int id) const;
    // The open page's preview of the last file, read once per screen.
    CDibImage* GetLastFilePreview() const { return m_pLastFilePreview.get(); }
    void SetLastFilePreview(std::unique_ptr<CDibImage> preview);
    BOOL HasLastFilePreview() const { return m_bLastFilePreviewRead; }

    dlgMainMenuHost* m_pApp = nullptr;
    int m_nResult = 0;
    int m_nStartPage = 1;
    BYTE m_bLogin = 0;
    // Set by the blank page: its OK changed the new document.
    int m_nPaperChanged = 0;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    BOOL OnInitDialog();
    void OnPageMessage(WPARAM wParam);
    void OnCommand(int id);
    // now: the page goes at once; else after the handler that asked for it.
    void ClosePage(bool now);

    QImage* m_pBackground = nullptr;
    std::unique_ptr<QImage> m_background;
    dlgMainmenuPage* m_pCurrentPage = nullptr;
    CImageButtonEx* m_buttons[7] = {};
    std::unique_ptr<CDibImage> m_pLastFilePreview;
    BOOL m_bLastFilePreviewRead = FALSE;
    QPoint m_dragStart;
    bool m_bDragging = false;
};

// A page of the screen: a child window sized 774 x 540 at (13, 100).
class dlgMainmenuPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 774;
    static constexpr int kHeight = 540;

    dlgMainmenuPage(dlgMainMenu* screen, dlgMainMenuHost* app, UINT dialogId);
    UINT GetDialogId() const { return m_nDialogId; }
    // Before the page goes: a worker it runs has finished.
    virtual void PrepareToGo() {}
    // Enter with the focus in the page.
    virtual void OnEnter() {}
    virtual void FocusFirst() {}
    // The page's own buttons while the page works (FALSE) and after.
    virtual void EnableWork(bool) {}

protected:
    void paintEvent(QPaintEvent* event) override;
    // Ends the screen: the page's work is done.
    void EndScreen(int result);
    // A button of four looks from firstBitmap on, sized to them and placed.
    CImageButtonEx* AddImageButton(int id, UINT firstBitmap, const QRect& place, const CString& name);
    // The page's picture in its top-left corner.
    void AddPagePicture(int id, UINT bitmap, const CString& name);

    dlgMainMenu* m_pScreen;
    dlgMainMenuHost* m_pApp;
    UINT m_nDialogId;
};
