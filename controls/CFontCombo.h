#pragma once

// The face-name list of the dialogs: the application's font list, one entry
// per face, and a face that is not installed shown greyed without a selection.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QComboBox>

#include <vector>

// The faces of the screen fonts that scale (no bitmap-only ones), sorted
// by name, in CP932. Built once; faces whose name CP932 cannot hold are left
// out, as they could never be chosen back by name.
const std::vector<CString>& GetApplicationFontList();
// Puts faces (sorted here) in place of the application's list; the boxes
// filled afterwards show them.
void SetApplicationFontList(std::vector<CString> faces);

class CFontCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CFontCombo(QWidget* parent = nullptr);

    // The list the box shows; NULL for the application's.
    void AttachFontList(const std::vector<CString>* list);
    // Puts the attached list into the box.
    void FillList();
    // Selects the entry of exactly this name. When there is none nothing is
    // selected and the name stands greyed in the box; FALSE.
    BOOL SelectFontName(const CString& name);
    // The selected entry's name; FALSE and out untouched when none is.
    BOOL GetSelectedFontName(CString& out) const;

private:
    const std::vector<CString>* m_pList = nullptr;
};
