#pragma once

// A button that looks like a hyperlink: blue text, underlined under the
// mouse, the hand cursor, a tip. A click or Enter opens its address through
// the desktop; when that fails the owner hears of it (openFailed). Space
// does nothing.

#include "controls/CToolTipCtrlEx.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/text/CString.h"

#include <QAbstractButton>

#include <memory>

class CDC;

constexpr int IDC_HEADER_LINK = 1132;

class CURLLNKButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CURLLNKButton(QWidget* parent = nullptr);
    ~CURLLNKButton() override;

    // Makes the normal and the underlined font.
    void CreateFonts();
    void SetWindowText(const CString& text);
    const CString& GetWindowText() const { return m_text; }
    void SetURL(const char* url) { m_strURL = url ? url : ""; }
    const CString& GetURL() const { return m_strURL; }
    // Empty: the address itself.
    void SetTooltipText(const CString& text);
    CToolTipCtrlEx* GetToolTip() { return m_pToolTip.get(); }
    // Shrinks to the caption in the underlined font.
    void SizeToContent();
    BOOL IsVisited() const { return m_bVisited; }
    BOOL IsHover() const { return m_bHover; }
    // What a click does: opens the address, marks the link visited.
    void OpenLink();
    void DrawItem(CDC* dc);

signals:
    // The address could not be opened; id is the link's control id.
    void openFailed(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    CString Target() const;

    std::unique_ptr<CFont> m_pFontNormal;
    std::unique_ptr<CFont> m_pFontUnderline;
    COLORREF m_crLink = RGB(0, 0, 255);
    COLORREF m_crHover = RGB(0, 0, 255);
    COLORREF m_crVisited = RGB(0, 0, 255);
    COLORREF m_crDisabled = RGB(0, 0, 255);
    COLORREF m_crBackground = RGB(255, 255, 255);
    BOOL m_bHover = FALSE;
    BOOL m_bVisited = FALSE;
    CString m_text;
    CString m_strURL;
    CString m_strPrefix;
    std::unique_ptr<CToolTipCtrlEx> m_pToolTip;
};
