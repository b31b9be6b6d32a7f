#pragma once

// The white band at the top of a dialog: a shadow line along its bottom, an
// optional system icon, a bold title and below it a text that wraps at
// blanks and ends in "..." when it does not fit; on request a link under
// the text.

#include "controls/CParagraph.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/text/CString.h"

#include <QIcon>
#include <QWidget>

class CDC;
class CURLLNKButton;

// System icons a header can show.
constexpr UINT IDI_HAND = 32513;
constexpr UINT IDI_QUESTION = 32514;
constexpr UINT IDI_EXCLAMATION = 32515;
constexpr UINT IDI_ASTERISK = 32516;
constexpr UINT IDI_INFORMATION = IDI_ASTERISK;

class CDialogHeaderCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CDialogHeaderCtrl(QWidget* parent = nullptr);
    ~CDialogHeaderCtrl() override;

    void SetTitle(const CString& title);
    void SetText(const CString& text);
    // 0 clears the icon.
    void SetIcon(UINT systemIconId);
    // Puts the link under the text, as a child of parent (a dialog); nothing
    // without a parent.
    void SetLink(QWidget* parent, const CString& caption, const CString& tip, const CString& url);
    CURLLNKButton* GetLink() const { return m_pLink; }
    CParagraph& GetParagraph() { return m_paragraph; }

    void Draw(CDC* dc);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CFont m_fontTitle;
    CFont m_fontText;
    CString m_strTitle;
    CString m_strText;
    int m_nLeftMargin = 50;
    int m_nTopMargin = 5;
    QIcon m_icon;
    CParagraph m_paragraph;
    CString m_strLinkCaption, m_strLinkTip, m_strLinkURL;
    CURLLNKButton* m_pLink = nullptr;
};
