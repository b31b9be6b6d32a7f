#pragma once

// "物件概要枠の作成" of the view's command 151: the samples of db.xdb, the
// chosen one's text shown for editing, the edited text handed back.

#include "platform/base/Types.h"
#include "platform/text/CString.h"
#include "propertydata/OutlineSamples.h"

#include <QDialog>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

class dlgThingOutlineSample : public QDialog {
    Q_OBJECT
public:
    explicit dlgThingOutlineSample(QWidget* parent = nullptr);
    int DoModal();
    void OnInitDialog();
    // The edited text (code page 932, CR LF line breaks) after OK.
    const CString& GetText() const { return m_strText; }

    // The number of titles, entry 0 included.
    int LoadSamples();
    void ShowSample(int index);
    void UpdateArrows(int index);
    void OnUp();
    void OnDown();
    void OnOK();

private:
    CString m_strText;
    QComboBox* m_pCombo = nullptr;
    QPlainTextEdit* m_pEdit = nullptr;
    QPushButton* m_pUp = nullptr;
    QPushButton* m_pDown = nullptr;
    QPushButton* m_pOK = nullptr;
    std::vector<OutlineSample> m_samples;
};
