#pragma once

// The small dialogs around the property outlines: how to make the outline
// (701), the reading rule before a list is read (702), the display options
// of the import (703) and a new name for an imported rule (713).

#include "platform/base/Types.h"
#include "platform/text/CString.h"
#include "propertydata/ReadingRule.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;

// The reference rules, in the order the import dialog lists them, and the
// automatic rule after them.
extern const char* const kReferenceRuleNames[3];
const CString& ReferenceRuleName(int i);
const CString& AutomaticRuleName();
bool IsReferenceRule(const CString& name);

// The names of the rule box: the reference rules and the automatic rule
// that the set holds, in that order, then every other rule in key order.
std::vector<CString> RuleBoxNames(const CPairWordRuleEx& rules);

// The message refusing a rule name; empty for a name that may be used.
CString CheckRuleName(const CString& name);
// The rule name typed into the edit; false, after telling the user and
// with the focus back in the edit, when CheckRuleName refuses it.
bool TakeRuleName(QWidget* owner, QLineEdit* edit, CString& name);

// "物件概要枠の作成": 0 nothing, 1 from a sample, 2 from a property list.
class dlgThingSampleOpen : public QDialog {
    Q_OBJECT
public:
    explicit dlgThingSampleOpen(QWidget* parent = nullptr);
    int DoModal();
    int GetChoice() const { return m_nChoice; }

private:
    int m_nChoice = 0;
};

// "読み込みルールを選択".
class dlgThingSampleRuleSelect : public QDialog {
    Q_OBJECT
public:
    explicit dlgThingSampleRuleSelect(QWidget* parent = nullptr);
    void SetPresetName(const CString& name) { m_strPreset = name; }
    // IDOK or IDCANCEL; the list is filled when it runs.
    int DoModal();
    // Fills the list from the rule folder and selects the preset.
    void OnInitDialog();
    BOOL IsCancelled() const { return m_bCancelled; }
    const CString& GetRuleName() const { return m_strRuleName; }

    void OnOK();
    void OnCancel();

private:
    CPairWordRuleEx m_rules;
    CString m_strPreset;
    BOOL m_bCancelled = TRUE;
    CString m_strRuleName;
    QComboBox* m_pCombo = nullptr;
};

// "表示オプション".
class dlgThingSampleExMainOption : public QDialog {
    Q_OBJECT
public:
    explicit dlgThingSampleExMainOption(QWidget* parent = nullptr);
    BOOL m_bBreak = TRUE;
    BOOL m_bNonValue = FALSE;
    int DoModal();
    void OnOK();

private:
    QCheckBox* m_pBreak = nullptr;
    QCheckBox* m_pNonValue = nullptr;
};

// "読込ルールの名称変更".
class dlgThingSampleRuleInport : public QDialog {
    Q_OBJECT
public:
    explicit dlgThingSampleRuleInport(QWidget* parent = nullptr);
    CString m_strName;
    int DoModal();
    void OnOK();
    void OnCancel();
    // Esc and the close box ask as "キャンセル" does.
    void reject() override { OnCancel(); }

private:
    QLineEdit* m_pName = nullptr;
};
