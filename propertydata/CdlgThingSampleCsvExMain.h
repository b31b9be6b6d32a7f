#pragma once

// "物件一覧から物件概要を作成": the records of a property list, the reading
// rule, the outline it makes of the chosen record, and its paste onto the
// flyer; the user's rules are deleted, imported and exported here too.

#include "platform/base/Types.h"
#include "platform/text/CString.h"
#include "propertydata/CsvFile.h"
#include "propertydata/OutlineText.h"
#include "propertydata/PropertyListReader.h"
#include "propertydata/ReadingRule.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class RecordTableModel;

// What the dialog needs of the program around it.
class COutlineHost {
public:
    virtual ~COutlineHost() = default;
    // The text on the current page of the editing view, centred on the
    // view and moved by offset along both axes, selected, one undo step.
    // FALSE when there is no page to take it.
    virtual BOOL PasteOutlineText(const CString& text, int offset) = 0;
    // The cloud-share program told of a rule file (its name with ".xml").
    virtual void RuleFileSaved(const CString&) {}
    virtual void RuleFileDeleted(const CString&) {}
    // The last folders of the rule import and export; Set* store at once.
    virtual CString GetRuleImportFolder() { return CString(); }
    virtual void SetRuleImportFolder(const CString&) {}
    virtual CString GetRuleExportFolder() { return CString(); }
    virtual void SetRuleExportFolder(const CString&) {}
};

// The file name and extension of a path, cut to 60 bytes and "..." when
// longer; a double-byte character is never split.
CString ListFileNameForDisplay(const CString& path);

// Whether the list is read as CSV: its file name ends in ".csv", in any
// letter case; anything else is read as a workbook.
bool IsCsvListPath(const CString& path);

// The rule file the user picks, read; false when none was picked or the
// file holds no rule (the user was told). The folder is remembered.
bool AskRuleFile(QWidget* owner, COutlineHost* host, ReadingRule& rule);
// The rule written as fileName + ".xml" into a folder the user picks,
// after asking before a file of that name is replaced.
void ExportRuleFile(QWidget* owner, COutlineHost* host, ReadingRule rule, const CString& fileName);

// The registry key of the dialog's options below HKEY_CURRENT_USER.
extern const char* const kCsvExKey;

class CdlgThingSampleCsvExMain : public QDialog {
    Q_OBJECT
public:
    CdlgThingSampleCsvExMain(QWidget* parent, COutlineHost* host);
    ~CdlgThingSampleCsvExMain() override;

    void SetFilePath(const CString& path) { m_strFilePath = path; }
    void SetRuleName(const CString& name) { m_strRuleName = name; }
    const CString& GetRuleName() const { return m_strRuleName; }

    // The readers of the list; each shows its own failure message.
    BOOL ReadCsvFile();
    BOOL ReadExcelFile();
    PropertyRecordTable& GetRecords() { return m_records; }

    // Builds the contents once (the readers come first), then runs modally.
    int DoModal();
    void OnInitDialog();

    void UpdatePreview();
    void PasteOutline();
    void OnHeaderCheck();
    void OnRuleChanged();
    void OnDeleteRule();
    void OnImportRule();
    void OnExportRule();
    void OnOptions();
    // "新規" and "編集": the rule wizard, with this dialog hidden meanwhile.
    void NewRule();
    void EditRule();

    // The list row drawn as current; -1 before the list is built.
    int GetCurrentRecord() const { return m_nCurrentRecord; }
    void SelectRecord(int listRow);
    CPairWordRuleEx& GetRules() { return m_rules; }
    int GetPasteCount() const { return m_nPasteCount; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FillRuleBox(bool reload);
    void BuildRecordList(bool firstLineNames);
    void SetRuleButtons();
    void SelectRuleInBox(const CString& name);
    void SaveOptions();
    bool RuleBoxHolds(const CString& name) const;
    void RunRuleWizard(bool edit);
    // The wizard's saving; false when the save page is to open again.
    bool SaveWizardRule(bool edit, ReadingRule& work, const CString& name);
    void ShowSavedRule(const CString& name);

    COutlineHost* m_pHost;
    CString m_strFilePath;
    int m_nCurrentRecord = -1;
    CString m_strRuleName;
    CPairWordRuleEx m_rules;
    int m_nPasteCount = 0;
    BOOL m_bFirstLineNames = TRUE;
    BOOL m_bAutoNotePending = FALSE;
    PropertyRecordTable m_records;
    bool m_bInitialised = false;
    bool m_bFillingRules = false;
    // While running modally, the wizard runs between two runs of the loop.
    bool m_bInExec = false;
    int m_nPendingWizard = 0;   // 1 new, 2 edit

    RecordTableModel* m_pModel = nullptr;
    QTableView* m_pList = nullptr;
    QLabel* m_pFileName = nullptr;
    QCheckBox* m_pHeader = nullptr;
    QComboBox* m_pRule = nullptr;
    QPushButton* m_pEdit = nullptr;
    QPushButton* m_pNew = nullptr;
    QPushButton* m_pDelete = nullptr;
    QPushButton* m_pImport = nullptr;
    QPushButton* m_pExport = nullptr;
    QCheckBox* m_pBreak = nullptr;
    QCheckBox* m_pNonValue = nullptr;
    QPlainTextEdit* m_pPreview = nullptr;
    QPushButton* m_pPaste = nullptr;
};
