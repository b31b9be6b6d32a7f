#pragma once

// "物件概要枠の情報選択": the property records of 物件情報/db.sqlite in a
// list, the chosen one shown below it, added, edited, duplicated, deleted,
// imported from and exported to CSV, and its outline composed.

#include "platform/text/CString.h"
#include "propertydata/ThingOutlineFields.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class dlgThingOutlineDataBase : public QDialog {
    Q_OBJECT
public:
    explicit dlgThingOutlineDataBase(QWidget* parent = nullptr);

    int DoModal();
    void OnInitDialog();
    // The composed outline (code page 932, CR LF) after OK; empty when OK
    // was pressed without composing.
    const CString& GetResult() const { return m_result; }

    void LoadList();
    void ShowRow(int row);
    void OnNew();
    void OnEdit();
    void OnCreateOrSave();
    void OnDelete();
    void OnDuplicate();
    void OnPrev();
    void OnNext();
    // The row under the mouse, -1 when none was hit.
    void OnListClick(int row);
    bool ConfirmDiscard();
    void OnCancel();
    void ExchangeData(bool exporting);

    int CurrentRow() const { return m_nCurrent; }
    bool IsEditing() const { return m_bEditing; }
    bool IsNewRecord() const { return m_bNew; }

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetEditMode(bool editing);
    void SetButtonStates();
    void SelectRow(int row);
    OutlineRecord EditTexts() const;
    void CommitEdits();
    void DiscardEdits();
    // After a new record's row is removed; false when the dialog closed.
    bool AfterNewRowRemoved();
    void Import();
    void Export();

    int m_nCurrent = -1;
    int m_nFieldCount = kOutlineFieldCount;
    CString m_strPath;
    bool m_bEditing = false;
    bool m_bNew = false;
    CString m_result;

    QTableWidget* m_pList = nullptr;
    QLineEdit* m_pEdits[kOutlineFieldCount] = {};
    QLabel* m_pDisplays[kOutlineFieldCount] = {};
    QPushButton* m_pCreateOrSave = nullptr;
};
