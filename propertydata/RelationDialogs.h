#pragma once

// The small dialogs of the first CSV outline import: the replacement editor
// of one outline item with its ten rows, the name of a rule to save, the
// choice of the CSV file and the choice between typing and reading an outline.

#include "platform/base/Types.h"
#include "platform/text/CString.h"
#include "propertydata/RelationRuleSet.h"

#include <QDialog>
#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;

// One row of the replacement editor: search text "を" replacement "に置換".
class CdlgPairItem : public QWidget {
    Q_OBJECT
public:
    explicit CdlgPairItem(QWidget* parent = nullptr);
    void SetPair(const CString& a, const CString& b, int active);
    void GetPair(CString& a, CString& b, int& active) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void EnableEdits();

    QCheckBox* m_pActive = nullptr;
    QLineEdit* m_pSearch = nullptr;
    QLineEdit* m_pReplace = nullptr;
};

// "値を置換": the ten value replacements of one outline item.
class CdlgPairItemEdit : public QDialog {
    Q_OBJECT
public:
    explicit CdlgPairItemEdit(QWidget* parent = nullptr);
    void SetItemName(const CString& name) { m_strItemName = name; }
    // Indexes outside 0 … 9 are ignored.
    void SetPairAt(int i, const CString& a, const CString& b, int active);
    void GetPairAt(int i, CString& a, CString& b, int& active) const;
    int DoModal();
    void OnInitDialog();
    void OnOK();
    CdlgPairItem* GetRow(int i) const { return m_rows[size_t(i)]; }

private:
    std::array<CdlgPairItem*, kRelationPairCount> m_rows {};
    std::array<ReplaceRulePair, kRelationPairCount> m_pairs;
    CString m_strItemName;
    QLabel* m_pHeading = nullptr;
};

// "設定を保存": the name a relation rule is saved under.
class CdlgSaveRuleName : public QDialog {
    Q_OBJECT
public:
    explicit CdlgSaveRuleName(QWidget* parent = nullptr);
    int DoModal();
    void OnOK();
    const CString& GetName() const { return m_strName; }

private:
    CString m_strName;
    QLineEdit* m_pName = nullptr;
};

// "物件概要をCSVから読み込む": the CSV file to read.
class CdlgSelectCsvFile : public QDialog {
    Q_OBJECT
public:
    explicit CdlgSelectCsvFile(QWidget* parent = nullptr);
    int DoModal();
    void OnBrowse();
    void OnOK();
    const CString& GetPath() const { return m_strPath; }
    // Kept between two openings for the whole process.
    static CString& LastPath();

private:
    CString m_strPath;
    QLineEdit* m_pPath = nullptr;
};

// "物件概要枠の作成": 1 type the outline, 2 read it from CSV, 0 close.
class CdlgSelectThingSample : public QDialog {
    Q_OBJECT
public:
    explicit CdlgSelectThingSample(QWidget* parent = nullptr);
    int DoModal();
    int GetChoice() const { return m_nChoice; }

private:
    int m_nChoice = 0;
};
