#pragma once

// The pages of the reading-rule wizard that the import dialog runs for
// "新規" and "編集": the item list (704), the explanation (705) and the
// name to save under (706), with the two small item-name dialogs (668, 712).
// Every page ends with 1 for next, 0 for back and -1 for a confirmed cancel;
// the save page with 1 for OK and 2 for a confirmed cancel.

#include "platform/base/Types.h"
#include "platform/text/CString.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/ReadingRule.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

// The results of the pages.
constexpr int kPageNext = 1;
constexpr int kPageBack = 0;
constexpr int kPageCancelled = -1;
constexpr int kSavePageOk = 1;
constexpr int kSavePageCancelled = 2;

// The name of a new item.
const CString& NewItemName();

// Asks for the name of a new item with "項目を追加"; false when cancelled
// or when the rule has an item of that name (the user was told).
bool AskNewItemName(QWidget* owner, const ReadingRule& rule, CString& name);

// The first of prefix + "1", prefix + "2" … that no rule of the set has.
CString FirstFreeRuleName(const CPairWordRuleEx& rules, const CString& prefix);

// A modal dialog that Enter and Esc do not close; the close box does what
// its cancel does.
class CRuleWizardDialog : public QDialog {
    Q_OBJECT
public:
    explicit CRuleWizardDialog(QWidget* parent) : QDialog(parent) {}
    // The page's result.
    int DoModal() { return exec(); }
    virtual void OnCancel() { done(kPageCancelled); }
    void reject() override { OnCancel(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// "項目を追加".
class CdlgThingSampleCsvExItemName : public CRuleWizardDialog {
    Q_OBJECT
public:
    explicit CdlgThingSampleCsvExItemName(QWidget* parent);
    CString m_strName;
    // IDOK or IDCANCEL.
    int DoModal();
    void OnOK();
    void OnCancel() override { done(IDCANCEL); }

private:
    QLineEdit* m_pName = nullptr;
};

// "項目名の編集".
class dlgThingSampleRuleItemEdit : public CRuleWizardDialog {
    Q_OBJECT
public:
    explicit dlgThingSampleRuleItemEdit(QWidget* parent);
    CString m_strOldName;
    CString m_strNewName;
    // IDOK or IDCANCEL.
    int DoModal();
    void OnOK();
    void OnCancel() override { done(IDCANCEL); }

private:
    QLineEdit* m_pName = nullptr;
};

// "読み込みルールの作成（項目の設定）": the items of the rule, their names
// and order.
class dlgThingSampleRuleMake : public CRuleWizardDialog {
    Q_OBJECT
public:
    explicit dlgThingSampleRuleMake(QWidget* parent);
    void SetRule(const ReadingRule& rule) { m_rule = rule; }
    const ReadingRule& GetRule() const { return m_rule; }
    int DoModal();

    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnUp();
    void OnDown();
    void OnCancel() override;
    // The selected row, -1 for none.
    int GetSelected() const;
    void SelectItem(int index);

private:
    void Fill();
    void Move(int step);

    ReadingRule m_rule;
    QListWidget* m_pList = nullptr;
};

// "読み込みルールの作成（説明）".
class dlgThingSampleRuleGuide : public CRuleWizardDialog {
    Q_OBJECT
public:
    explicit dlgThingSampleRuleGuide(QWidget* parent);
    void OnCancel() override;
};

// "読み込みルールの保存".
class dlgThingSampleRuleSave : public CRuleWizardDialog {
    Q_OBJECT
public:
    explicit dlgThingSampleRuleSave(QWidget* parent);
    CString m_strName;
    int DoModal();
    void OnOK();
    void OnCancel() override;

private:
    QLineEdit* m_pName = nullptr;
};

// Asks whether the wizard is to end; true unless the answer is No.
bool ConfirmEndRuleMaking(QWidget* owner);
