#pragma once

// "物件概要枠の作成": makes an outline either from a sample or from the
// property records, and hands back its text.

#include "platform/text/CString.h"

#include <QDialog>

class dlgThingOutline : public QDialog {
    Q_OBJECT
public:
    explicit dlgThingOutline(QWidget* parent = nullptr);
    int DoModal();
    // The outline (code page 932, CR LF) after OK.
    const CString& GetResult() const { return m_result; }

    void OnBySample();
    void OnByDatabase();

private:
    CString m_result;
};
