#pragma once

// "間取り図名の入力": the name of a new floor plan copied from the selected
// one. A name must be able to stand as a folder name of its own and must
// not be among the names the caller's list holds.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

constexpr UINT IDD_INPUT_VORLAN_NAME = 11715;
constexpr int IDC_VORLAN_NAME = 1245;
constexpr int IDC_VORLAN_NAME_LABEL = 1505;
constexpr int IDC_VORLAN_NAME_EXAMPLE = 1506;
constexpr int IDC_VORLAN_NAME_INTRO = 1507;
constexpr int IDC_VORLAN_NAME_ASK = 1212;
constexpr int IDC_VORLAN_NAME_LIMIT = 1213;

class qelInputVorlanNameDlg : public QDialog {
    Q_OBJECT
public:
    // The longest name in bytes of code page 932.
    static constexpr int kMaxNameBytes = 16;

    explicit qelInputVorlanNameDlg(QWidget* parent = nullptr);
    // The names that exist already (NULL: none are checked); not owned.
    void SetNameList(QComboBox* names) { m_pNames = names; }
    // Through the view's dialog runner; IDOK or IDCANCEL.
    int DoModal();
    // The message that refuses name, empty when the name is accepted.
    CString CheckName(const CString& name) const;

    QLineEdit* NameEdit() const { return m_edit; }
    // Code page 932; read after IDOK.
    CString m_strName;

public slots:
    void accept() override;

private:
    QComboBox* m_pNames = nullptr;
    QLineEdit* m_edit;
};
