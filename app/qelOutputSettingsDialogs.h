#pragma once

// Three small settings dialogs of the view's output: where printed pages
// are shifted to, how pictures go out to printers and files, and the order
// of the property list.

#include "platform/base/Types.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QComboBox;
class QLineEdit;

constexpr int IDC_PRINTPOS_RIGHT = 1401;
constexpr int IDC_PRINTPOS_DOWN = 1402;
constexpr int IDC_OUTPUT_BITMAP = 1411;
constexpr int IDC_OUTPUT_OLD = 1412;
constexpr int IDC_OUTPUT_DIRECT = 1413;
constexpr int IDC_SORT_KEY = 1421;
constexpr int IDC_SORT_ASCENDING = 1422;
constexpr int IDC_SORT_DESCENDING = 1423;

// Shows the OK and cancel of these dialogs; tests answer them.
using SettingsDialogPresenter = std::function<int(QDialog& dialog)>;
SettingsDialogPresenter SetSettingsDialogPresenter(SettingsDialogPresenter presenter);

// "印字位置の調整": the print offsets in whole millimetres.
class qelPrintPosDialog : public QDialog {
    Q_OBJECT
public:
    explicit qelPrintPosDialog(QWidget* parent = nullptr);
    int DoModal();
    // x, y in 0.1 mm, shown truncated to millimetres.
    void SetOffset(int x, int y);
    // The typed millimetres as 0.1 mm (what does not read as a number is 0).
    void GetOffset(int* x, int* y) const;
    QLineEdit* RightEdit() const { return m_right; }
    QLineEdit* DownEdit() const { return m_down; }

private:
    QLineEdit* m_right;
    QLineEdit* m_down;
};

// "その他の設定": how pictures are drawn for print and export.
class CSETOTHERDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSETOTHERDlg(QWidget* parent = nullptr);
    // The button of m_dwDIOLDMode / m_dwDIPRINTMode is checked first.
    int DoModal();
    QButtonGroup* Buttons() const { return m_buttons; }

    DWORD m_dwDIOLDMode = 0;
    DWORD m_dwDIPRINTMode = 0;

private:
    void OnChoice(int id);
    QButtonGroup* m_buttons;
};

// "物件の並び順": key and direction of the property list's order.
class CSelectSortDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSelectSortDlg(QWidget* parent = nullptr);
    // Starts from the application's order; OK stores it there and in the
    // profile's "ItemSort" section.
    int DoModal();
    QComboBox* KeyList() const { return m_key; }
    QButtonGroup* Direction() const { return m_direction; }

    int m_nSelectSort = 0; // 0 name, 1 date
    int m_nSortType = 0;   // 0 ascending, 1 descending

public slots:
    void accept() override;

private:
    QComboBox* m_key;
    QButtonGroup* m_direction;
};
