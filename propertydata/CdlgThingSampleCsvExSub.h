#pragma once

// "ルール・項目の設定" (665): the items of a reading rule tied to the columns
// of the loaded property list, slot by slot, with units and value
// replacements ("値を置換", 666); and the item order dialog "項目一覧" (667).

#include "platform/base/Types.h"
#include "platform/text/CString.h"
#include "propertydata/PropertyListReader.h"
#include "propertydata/ReadingRule.h"
#include "propertydata/RuleWizardPages.h"

#include <array>

class COutlineHost;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

class CdlgThingSampleCsvExSub : public CRuleWizardDialog {
    Q_OBJECT
public:
    explicit CdlgThingSampleCsvExSub(QWidget* parent);

    // The loaded list and whether its first line holds the column names.
    void SetTable(const PropertyRecordTable& table, BOOL headerLine);
    // Copies the rule; index is kept as the current item until opening.
    bool SetRule(const ReadingRule& rule, int index);
    const ReadingRule& GetRule() const { return m_rule; }
    // 1 for "保存", 0 for "＜戻る", -1 for a confirmed cancel.
    int DoModal();
    void OnInitDialog();

    // The record shown, 1-based; 0 with none.
    int GetRecord() const;
    void OnRecordSpin(int value);
    void OnRecordEntered();
    void OnItemChosen(int index);
    void CommitItemName(bool markModified = true);
    void OnSlotButton(int slot);
    void OnReplace(int slot);
    void OnUnitFocus(int slot);
    void CommitUnit(int slot);
    void OnCancel() override;
    bool IsModified() const { return m_bModified; }
    QString PreviewText() const;

    // The last folders of the rule file import and export.
    void SetHost(COutlineHost* host) { m_pHost = host; }

    // Handlers of the hidden controls, which nothing reaches.
    void OnOrder();
    void OnAddItem();
    void OnDeleteItem();
    // "入力": the edited rule replaced by one read from a file.
    void OnRuleIn();
    // "出力": the edited rule written into a chosen folder under the rule name.
    void OnRuleOut();
    // "使い方をみる": the rule guide page of the installation folder.
    void OnHowTo();
    void SetRuleNameText(const CString& name) { m_strRuleName = name; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillColumns();
    void FillItems();
    void ShowSlots();
    void ShowSlot(int slot);
    void UpdatePreview();
    CString ColumnTitle(int column) const;
    RuleItem* NamedItemOfBox();
    int RecordCount() const;

    COutlineHost* m_pHost = nullptr;
    CString m_strRuleName;
    ReadingRule m_rule;
    int m_nCurrentItem = -1;
    BOOL m_bHeader = TRUE;
    BOOL m_bRecords = FALSE;
    PropertyRecordTable m_table;
    int m_nFocusedUnit = -1;
    std::array<CString, kRuleColumnCount> m_savedUnits;
    BYTE m_bModified = 0;
    bool m_bFilling = false;

    QComboBox* m_pItem = nullptr;
    QTreeWidget* m_pColumns = nullptr;
    QLineEdit* m_pRecord = nullptr;
    QSpinBox* m_pSpin = nullptr;
    std::array<QPushButton*, kRuleColumnCount> m_pSlotButtons {};
    std::array<QLineEdit*, kRuleColumnCount> m_pColumnBoxes {};
    std::array<QPushButton*, kRuleColumnCount> m_pReplace {};
    std::array<QLineEdit*, kRuleColumnCount> m_pUnits {};
    QPlainTextEdit* m_pPreview = nullptr;
};

// "値を置換": the 13 pairs of one slot, changed in place on OK only.
class CdlgThingSampleCsvExReplace : public CRuleWizardDialog {
    Q_OBJECT
public:
    explicit CdlgThingSampleCsvExReplace(QWidget* parent);
    void SetColumn(RuleColumn* column) { m_pColumn = column; }
    // IDOK or IDCANCEL.
    int DoModal();
    void OnOK();
    void OnCancel() override { done(IDCANCEL); }

private:
    RuleColumn* m_pColumn = nullptr;
    std::array<QCheckBox*, kRulePairCount> m_pChecks {};
    std::array<QLineEdit*, kRulePairCount> m_pA {};
    std::array<QLineEdit*, kRulePairCount> m_pB {};
};

// "項目一覧": the order of the items.
class CdlgThingSampleCsvExSort : public CRuleWizardDialog {
    Q_OBJECT
public:
    explicit CdlgThingSampleCsvExSort(QWidget* parent);
    void SetRule(const ReadingRule& rule) { m_rule = rule; }
    const ReadingRule& GetRule() const { return m_rule; }
    // IDOK or IDCANCEL.
    int DoModal();
    void OnUp();
    void OnDown();
    void OnCancel() override { done(IDCANCEL); }
    int GetRemembered() const { return m_nRemembered; }

private:
    void Fill();
    void Move(int step);

    ReadingRule m_rule;
    int m_nRemembered = -1;
    QListWidget* m_pList = nullptr;
};
