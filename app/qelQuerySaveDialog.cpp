/*
 * Asks whether to save the named file and reports one of three answers. Each button ends the
 * dialog with its own control id as the result, which DoModal passes on after reducing any other
 * result to IDCANCEL.
 */
#include "app/qelQuerySaveDialog.h"

#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "resources/DocumentIds.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

qelQuerySaveDialog::qelQuerySaveDialog(const CString& name, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()), m_strName(name)
{
    setWindowTitle(QStringLiteral("メインメニューを開く"));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(IDD_QUERYSAVE));
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icon->setAccessibleName(QStringLiteral("注意"));
    SetDlgCtrlID(icon, IDC_QUERYSAVE_ICON);
    m_text = new QLabel(this);
    // The resource text, with the file's name in its place.
    m_text->setText(QStringLiteral("作業中のファイル\"%1\"は編集中です。\r\n保存しますか？").arg(ToQString(m_strName)));
    m_text->setAccessibleName(m_text->text());
    SetDlgCtrlID(m_text, IDC_QUERYSAVE_TEXT);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(m_text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const struct {
        const char* text;
        int id;
    } items[] = {{"保存する(&M)", IDYES}, {"破棄する(&D)", IDNO}, {"編集画面に戻る(&C)", IDCANCEL}};
    for (const auto& item : items) {
        auto* button = new QPushButton(QString::fromUtf8(item.text), this);
        // The mnemonic mark is taken out of the spoken name: "保存する(&M)" becomes "保存する(M)".
        button->setAccessibleName(QString::fromUtf8(item.text).remove('&'));
        SetDlgCtrlID(button, item.id);
        // Copied for the lambda, which runs long after the loop variable and the items array are
        // gone.
        const int id = item.id;
        connect(button, &QPushButton::clicked, this, [this, id] { done(id); });
        buttons->addWidget(button);
        // Enter saves unless another button has the focus.
        if (id == IDYES)
            button->setDefault(true);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

// Escape or the window's close button ends exec with QDialog::Rejected, which is neither IDYES nor
// IDNO. Turning it into IDCANCEL keeps a dismissed question from counting as a decision to
// discard.
int qelQuerySaveDialog::DoModal()
{
    const int result = exec();
    return result == IDYES || result == IDNO ? result : IDCANCEL;
}

QString qelQuerySaveDialog::GetQuestion() const
{
    return m_text->text();
}
