#pragma once

// The face-name list of the dialogs and text bars: the application's font
// list, one entry per face, a face that is not installed shown greyed without
// a selection, and beside the box a tip that shows the face under the
// selection in that face.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QComboBox>
#include <QTimer>
#include <QWidget>

#include <vector>

// The faces of the screen fonts that scale (no bitmap-only ones), sorted
// by name, in CP932. Built once; faces whose name CP932 cannot hold are left
// out, as they could never be chosen back by name.
const std::vector<CString>& GetApplicationFontList();
// Puts faces (sorted here) in place of the application's list; the boxes
// filled afterwards show them.
void SetApplicationFontList(std::vector<CString> faces);
// Reads the faces of the screen again, for the boxes filled afterwards.
void RebuildApplicationFontList();

// The preview popup: the face name in its own face on the tip colour.
class CTipWnd : public QWidget {
    Q_OBJECT
public:
    CTipWnd();
    // Remembers the box the tip stands beside.
    BOOL Create(QWidget* owner);
    // Shows face with its top at y (screen), 10 pixels left of the box; x
    // only tells a new request from the last one.
    void ShowTip(int x, int y, const CString& face);
    const CString& GetFace() const { return m_face; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    CString m_face;
    int m_x = 0, m_y = 0;
    QWidget* m_pOwner = nullptr;
};

class CFontCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CFontCombo(QWidget* parent = nullptr);
    ~CFontCombo() override;

    // The list the box shows; NULL for the application's.
    void AttachFontList(const std::vector<CString>* list);
    // Puts the attached list into the box.
    void FillList();
    // Selects the entry of exactly this name. When there is none nothing is
    // selected and the name stands greyed in the box; FALSE.
    BOOL SelectFontName(const CString& name);
    // The selected entry's name; FALSE and out untouched when none is.
    BOOL GetSelectedFontName(CString& out) const;

    // The face is in the attached list.
    BOOL FindFontRecord(const CString& face) const;
    // What the 500 ms timer does: the tip follows the highlighted face while
    // the list is open, and the selected face while cursor (screen) is over
    // the closed box; otherwise it hides.
    void UpdateTip(const QPoint& cursor);
    CTipWnd* GetTip() { return &m_tip; }
    QTimer* TipTimer() { return &m_timer; }

    void hidePopup() override;

private:
    const std::vector<CString>* m_pList = nullptr;
    CTipWnd m_tip;
    QTimer m_timer;
};
