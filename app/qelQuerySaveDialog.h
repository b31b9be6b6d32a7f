#pragma once

// The question whether to save the document, asked instead of the usual
// box while the start screen is open: save (IDYES), discard (IDNO) or go
// back to editing (IDCANCEL).

#include "platform/text/CString.h"

#include <QDialog>

class QLabel;

class qelQuerySaveDialog : public QDialog {
    Q_OBJECT
public:
    explicit qelQuerySaveDialog(const CString& name, QWidget* parent = nullptr);

    // IDYES, IDNO or IDCANCEL.
    int DoModal();
    // The question as shown.
    QString GetQuestion() const;

private:
    CString m_strName;
    QLabel* m_text;
};
