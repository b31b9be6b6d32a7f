#pragma once

// The dialog in which the user types a paper size of his own, in
// millimetres; OK takes each value only between 50 and 2000.

#include "platform/base/Types.h"

#include <QDialog>

class QLineEdit;

constexpr UINT IDD_PAPERSIZE = 1049;
constexpr int IDC_PAPER_WIDTH = 1152;
constexpr int IDC_PAPER_HEIGHT = 1086;

class qelPaperSizeDialog : public QDialog {
    Q_OBJECT
public:
    explicit qelPaperSizeDialog(QWidget* parent = nullptr);

    // IDOK with the two sizes filled, IDCANCEL.
    int DoModal();

    int m_nHeight = 0; // mm
    int m_nWidth = 0;  // mm

public slots:
    void accept() override;

private:
    QLineEdit* m_editWidth;
    QLineEdit* m_editHeight;
};
