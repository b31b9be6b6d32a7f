#pragma once

// "物件概要をCSVから読み込む", the first form of the CSV outline import: the
// records of one CSV file, relation pages that tie CSV columns to outline
// items, value replacements, named relation rules, and the outline preview
// pasted onto the flyer. Nothing in the program opens it yet.

#include "platform/base/Types.h"
#include "platform/text/CString.h"
#include "propertydata/CdlgRelatePage.h"
#include "propertydata/CdlgThingSampleCsvExMain.h"
#include "propertydata/CsvFile.h"
#include "propertydata/RelationRuleSet.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTableView;
class CsvRecordModel;
class CsvHeaderModel;

class CdlgThingSampleCsv : public QDialog, public RelatePageOwner {
    Q_OBJECT
public:
    CdlgThingSampleCsv(QWidget* parent, COutlineHost* host);
    ~CdlgThingSampleCsv() override;

    void SetCsvPath(const CString& path) { m_strCsvPath = path; }
    void SetRuleName(const CString& name) { m_strRuleName = name; }
    const CString& GetRuleName() const { return m_strRuleName; }

    int DoModal();
    void OnInitDialog();
    // What the dialog does when it first becomes visible; once.
    void OnShowWindow();
    BOOL LoadCsvFile();

    void UpdatePreview() override;
    void UpdateButtons() override;

    void SelectRecord(int row);
    void SelectHeader(int row);
    void OnRelate();
    void OnRelease();
    void OnReplace();
    void OnEdit();
    void OnRuleChosen();
    void OnSave();
    void OnDelete();
    void OnClose();
    void OnTab(int tab);
    void OnPaste();

    CdlgRelatePage* GetSalePage() const { return m_pSalePage; }
    CdlgRelatePage* GetRentPage() const { return m_pRentPage; }
    CdlgRelatePage* GetCurrentPage() const { return m_pCurrentPage; }
    RelationRuleSet& GetRules() { return m_rules; }
    int GetChosenRecord() const { return m_nChosenRecord; }
    int GetChosenHeader() const { return m_nChosenHeader; }
    int GetPasteCount() const { return m_nPasteCount; }
    bool IsEditMode() const { return m_bEditMode; }
    // The field of a data row (0-based, after the header row); empty when missing.
    CString GetField(int row, int column) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillRuleBox();
    void SelectEntry(const CString& text);
    int EditedEntry() const;
    CString SelectedRuleText() const;
    void MarkEdited();
    void RecomputeItems();
    void RecomputeItem(int k);
    void SetEditMode(bool on);
    // The saving steps; true when the rule was written.
    bool SaveRule();
    void ApplyListColours();

    COutlineHost* m_pHost;
    int m_bLineBreak = 1;
    CdlgRelatePage* m_pSalePage = nullptr;
    CdlgRelatePage* m_pRentPage = nullptr;
    CdlgRelatePage* m_pCurrentPage = nullptr;
    RelationRuleSet m_rules;
    CString m_strCsvPath;
    int m_nChosenRecord = -1;
    int m_nChosenHeader = -1;
    int m_nPasteCount = 0;
    bool m_bEditMode = false;
    CString m_strRuleName;

    CCsvFile m_csv;
    bool m_bInitialised = false;
    bool m_bShown = false;
    bool m_bFilling = false;
    CsvRecordModel* m_pRecordModel = nullptr;
    CsvHeaderModel* m_pHeaderModel = nullptr;
    QTableView* m_pRecords = nullptr;
    QTableView* m_pHeaders = nullptr;
    QComboBox* m_pRule = nullptr;
    QPushButton* m_pEdit = nullptr;
    QPushButton* m_pSave = nullptr;
    QPushButton* m_pDelete = nullptr;
    QPushButton* m_pRelate = nullptr;
    QPushButton* m_pRelease = nullptr;
    QPushButton* m_pReplace = nullptr;
    QTabBar* m_pTabs = nullptr;
    QCheckBox* m_pBreak = nullptr;
    QCheckBox* m_pNonValue = nullptr;
    QPlainTextEdit* m_pPreview = nullptr;
    QPushButton* m_pPaste = nullptr;
};
