#pragma once

// "自社情報の登録 - 駅名検索": the address of a postal code, and prefecture,
// line and station picked from LineName.sqlite. The company wizard's page 1
// passes its values in and takes the four texts back after OK.

#include "platform/text/CString.h"
#include "propertydata/LineNameDb.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;

class dlgUserInputLineName : public QDialog {
    Q_OBJECT
public:
    explicit dlgUserInputLineName(QWidget* parent = nullptr);
    // A database other than the data root's (tests, an office's own file).
    dlgUserInputLineName(const LineNameDb& db, QWidget* parent);

    int DoModal();
    void OnInitDialog();

    // In and out, code page 932. Only the postal code is read at opening;
    // the others are replaced by OK only where the user chose something.
    CString m_strZip;
    CString m_strAddress;
    CString m_strLine;
    CString m_strStation;

    void OnPrefChanged();
    void OnLineChanged();
    void OnZipLookup();
    void OnOK();

    // "１２３－４５６７" → "123" and "4567".
    static void SplitZip(const QString& zip, QString& upper, QString& lower);

private:
    void Build();
    void FillPrefectures();
    // A database failure is told once per opening; the lists stay empty.
    void Report(const QString& error);

    LineNameDb m_db;
    QStringList m_prefCodes;
    QStringList m_lineCodes;
    QStringList m_stationCodes;
    QComboBox* m_pPref = nullptr;
    QComboBox* m_pLine = nullptr;
    QComboBox* m_pStation = nullptr;
    QLineEdit* m_pZipUpper = nullptr;
    QLineEdit* m_pZipLower = nullptr;
    QLineEdit* m_pAddress1 = nullptr;
    QLineEdit* m_pAddress2 = nullptr;
    bool m_reported = false;
};
