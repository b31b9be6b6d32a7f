/*
 * Asks how far a picture should be reduced and leaves the answer as a number in m_nChoice. The
 * constructor ties each radio button to its number, and OnInitDialog preselects print. OK ends the
 * run with the number as it stands, while Cancel and the close box first set it to 0. No resizing
 * happens here; the caller acts on the number.
 */
#include "output/CdlgResizeImage.h"

#include "platform/ui/ControlId.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/MessageBox.h"
#include "resources/PictureEditIds.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CdlgResizeImage::CdlgResizeImage(QWidget* parent) : CPictureEditModal(parent)
{
    SetDlgCtrlID(this, int(IDD_RESIZE_IMAGE));
    setWindowTitle(QStringLiteral("画像サイズの変更"));
    setAccessibleName(windowTitle());
    setFont(PaneFont());
    auto* box = new QVBoxLayout(this);
    box->addWidget(NamedLabel("大きなサイズの画像を貼り付けようとしています。", this));
    box->addWidget(NamedLabel("用途に応じた画像サイズに変更することをおすすめします。", this));
    auto* group = new QGroupBox(QStringLiteral("画面サイズの変更"), this);
    group->setAccessibleName(group->title());
    auto* radios = new QVBoxLayout(group);
    auto radio = [&](int id, const char* text) {
        auto* r = NamedItem(new QRadioButton(QString::fromUtf8(text), group), id, text);
        radios->addWidget(r);
        return r;
    };
    m_pPrint = radio(IDC_RESIZE_PRINT, "印刷用(解像度大) (&P) (350dpi)");
    m_pWeb = radio(IDC_RESIZE_WEB, "Web用(解像度小) (&W) (96dpi)");
    m_pKeep = radio(IDC_RESIZE_KEEP, "サイズ変更しない(&N)");
    // The & in a button's text marks its shortcut letter; the accessible names give the same
    // wording without it.
    m_pPrint->setAccessibleName(QStringLiteral("印刷用(解像度大) (P) (350dpi)"));
    m_pWeb->setAccessibleName(QStringLiteral("Web用(解像度小) (W) (96dpi)"));
    m_pKeep->setAccessibleName(QStringLiteral("サイズ変更しない(N)"));
    box->addWidget(group);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = NamedItem(new QPushButton(QStringLiteral("OK"), this), IDOK, "OK");
    auto* cancel = NamedItem(new QPushButton(QStringLiteral("キャンセル"), this), IDCANCEL, "キャンセル");
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    row->addWidget(ok);
    row->addWidget(cancel);
    box->addLayout(row);
    connect(m_pPrint, &QRadioButton::clicked, this, [this] { m_nChoice = 1; });
    connect(m_pWeb, &QRadioButton::clicked, this, [this] { m_nChoice = 2; });
    connect(m_pKeep, &QRadioButton::clicked, this, [this] { m_nChoice = 0; });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    SwallowDialogKeys(this);
}

bool CdlgResizeImage::OnInitDialog()
{
    m_pPrint->setChecked(true);
    // clicked is emitted for user clicks but not for setChecked, so the number has to be set by
    // hand to match the preselected button.
    m_nChoice = 1;
    return true;
}

void CdlgResizeImage::OnOK()
{
    EndDialog(IDOK);
}

void CdlgResizeImage::OnCancel()
{
    // Discards a choice already clicked: picking Web sets 2, and cancelling afterwards still
    // leaves 0, which means keep the size.
    m_nChoice = 0;
    EndDialog(IDCANCEL);
}
