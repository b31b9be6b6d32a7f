#pragma once

// "物件概要の作成": composes an outline from the non-empty fields of one
// property record. Titles, separators and the default choices come from
// 物件情報/db.tdb.

#include "platform/text/CString.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class dlgThingOutlineDataSet : public QDialog {
    Q_OBJECT
public:
    explicit dlgThingOutlineDataSet(QWidget* parent = nullptr);

    // Set by the caller before DoModal, in the order they are offered.
    QStringList m_names;
    QStringList m_values;

    int DoModal();
    void OnInitDialog();
    // The composed text (code page 932, CR LF line breaks) after OK.
    const CString& GetResult() const { return m_result; }

    void OnAdd();
    void OnAddAll();
    void MoveField(bool up);
    void OnSelChange();
    void OnSetDefault();

private:
    void TakeParts();

    CString m_result;
    QListWidget* m_pFields = nullptr;
    QComboBox* m_pTitle = nullptr;
    QComboBox* m_pJoin = nullptr;
    QPlainTextEdit* m_pText = nullptr;
    QCheckBox* m_pTitleBreak = nullptr;
    QCheckBox* m_pItemBreak = nullptr;
    QPushButton* m_pUp = nullptr;
    QPushButton* m_pDown = nullptr;

    QString m_title;
    QString m_beforeName;
    QString m_between;
    bool m_breakBetween = false;
};

// Writes our titles, separators and default choices into db.tdb when the
// file does not exist yet; TRUE when it was written.
bool SeedThingOutlineSettings();
