/*
 * Asks for a paper width and height in whole millimetres and closes with OK only when both are
 * within the limits. accept() stores the numbers in the members before it tests them, so they are
 * valid only once DoModal() has returned IDOK.
 */
#include "app/qelPaperSizeDialog.h"

#include "app/qelDialogParts.h"

#include "platform/text/CString.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <cstdlib>

namespace {

// Both limits are themselves allowed: 50 and 2000 pass, 49 and 2001 are refused. The message in
// accept() is built from these constants and follows any change to them.
constexpr int kMinSize = 50;
constexpr int kMaxSize = 2000;

} // namespace

qelPaperSizeDialog::qelPaperSizeDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("用紙サイズの設定"));
    SetDlgCtrlID(this, int(IDD_PAPERSIZE));
    auto* grid = new QGridLayout(this);
    // The starting 0 is below kMinSize, so OK is refused while a field still holds it.
    m_editWidth = new QLineEdit(QStringLiteral("0"), this);
    m_editHeight = new QLineEdit(QStringLiteral("0"), this);
    SetDlgCtrlID(m_editWidth, IDC_PAPER_WIDTH);
    SetDlgCtrlID(m_editHeight, IDC_PAPER_HEIGHT);
    m_editWidth->setAccessibleName(QStringLiteral("幅"));
    m_editHeight->setAccessibleName(QStringLiteral("高さ"));
    grid->addWidget(NewDialogLabel("幅", this), 0, 0);
    grid->addWidget(m_editWidth, 0, 1);
    grid->addWidget(NewDialogLabel("mm", this), 0, 2);
    grid->addWidget(NewDialogLabel("高さ", this), 1, 0);
    grid->addWidget(m_editHeight, 1, 1);
    grid->addWidget(NewDialogLabel("mm", this), 1, 2);
    QDialogButtonBox* buttons = NewOkCancelButtons(this);
    grid->addWidget(buttons, 2, 0, 1, 3);
}

int qelPaperSizeDialog::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void qelPaperSizeDialog::accept()
{
    // Text that does not start with a number reads as 0 and so fails the range test; "210.5" reads
    // as 210.
    m_nWidth = std::atoi(m_editWidth->text().toLocal8Bit().constData());
    m_nHeight = std::atoi(m_editHeight->text().toLocal8Bit().constData());
    // The height is exchanged first, as the fields stand.
    const std::pair<int, QLineEdit*> checks[] = {{m_nHeight, m_editHeight}, {m_nWidth, m_editWidth}};
    // Stops at the first bad value, so 10 in both fields brings up one message, for the height.
    for (const auto& [value, edit] : checks) {
        if (value < kMinSize || value > kMaxSize) {
            RefuseEntry(this, edit,
                        CStringFromUtf8(QStringLiteral("%1 から %2 までの整数を入力してください。")
                                            .arg(kMinSize)
                                            .arg(kMaxSize)
                                            .toStdString()));
            return;
        }
    }
    QDialog::accept();
}
