#pragma once

// The two small dialogs of a record import or export: the file format
// (only CSV is offered) and, for an import, which column of the file fills
// which field.

#include "platform/text/CString.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class dlgThingOutlineInputMode : public QDialog {
    Q_OBJECT
public:
    explicit dlgThingOutlineInputMode(QWidget* parent = nullptr);

    int m_direction = 0; // 1 export, anything else import
    int m_format = 1;    // 1 CSV, 2 Excel, 3 Access
    bool m_allowExcel = true;
    bool m_allowAccess = true;

    int DoModal();
    void OnInitDialog();

private:
    QPushButton* m_pButtons[3] = {};
};

class dlgThingOutlineInput : public QDialog {
    Q_OBJECT
public:
    explicit dlgThingOutlineInput(QWidget* parent = nullptr);

    QString m_sourceName;
    QStringList m_columnNames;
    // After 開始: per field the column index in decimal, or "-1".
    QStringList m_columnChoice;
    bool m_firstRowToo = false;

    int DoModal();
    void OnInitDialog();
    void OnStart();

private:
    QLabel* m_pTexts[5] = {};
    QString m_textTemplates[5];
    QCheckBox* m_pFirstRow = nullptr;
    QComboBox* m_pBoxes[26] = {};
    std::vector<int> m_preselection;
};
