/*
 * Lets the user pick a picture file and offers it to the owning tab as a texture. ResetSelection
 * builds the two controls on its first call, using the page width at that moment. OnBrowse writes
 * the chosen path into m_texture, shows it and passes that same object to the owner, so the next
 * pick rewrites it. SetFill takes a path the other way, from a given fill, without calling the
 * owner.
 */
#include "propbars/qelFillFilePage.h"

#include "platform/ui/ControlId.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

qelFileNamePage::qelFileNamePage(QWidget* parent) : qelFillTabPage(parent)
{
    setAccessibleName(QStringLiteral("ファイル"));
}

void qelFileNamePage::ResetSelection()
{
    // Later calls change nothing, so a file name already shown survives them.
    if (m_pBrowse || m_pName)
        return;
    const QFontMetrics fm = fontMetrics();
    const int h = std::max(18, fm.height() + 4);
    // The spaces around the caption are measured too and become the button's side padding.
    const int b = fm.horizontalAdvance(QStringLiteral("    参照...    "));
    const int r = width();
    m_pBrowse = new QPushButton(QStringLiteral("参照..."), this);
    SetDlgCtrlID(m_pBrowse, int(kBrowseId));
    m_pBrowse->setAccessibleName(QStringLiteral("参照..."));
    m_pBrowse->setGeometry(r - 10 - b, 10, b, h);
    m_pBrowse->show();
    m_pName = new QLineEdit(QStringLiteral("ファイルは指定されていません"), this);
    SetDlgCtrlID(m_pName, int(kNameId));
    m_pName->setAccessibleName(QStringLiteral("ファイル名"));
    m_pName->setReadOnly(true);
    // The field ends 10 pixels before the button: at page width 300 and button width 80 it is 190
    // wide, from 10 to 200, and the button starts at 210.
    m_pName->setGeometry(10, 10, std::max(0, r - 10 - b - 10 - 10), h);
    m_pName->show();
    connect(m_pBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

void qelFileNamePage::SetFill(kvoFillDraw* fill)
{
    if (!fill || !(fill->GetKind() & KVO_FILL_TEXTURE))
        return;
    const CString path = static_cast<kvoTextureDraw*>(fill)->GetFileName();
    // The page's own texture already holds this path, so it is not set again.
    if (fill != &m_texture)
        m_texture.SetImageFile(path.GetString());
    if (m_pName)
        m_pName->setText(ToQString(path));
}

void qelFileNamePage::OnBrowse()
{
    CExtFileDialog dialog(TRUE, nullptr, nullptr, 0,
                          "貼り付けられるすべてのファイル|*.BMP;*.WMF;*.JPG;*.TIF;*.PNG|"
                          "ﾋﾞｯﾄﾏｯﾌﾟﾌｧｲﾙ(*.BMP)|*.BMP|JPEGﾌｧｲﾙ(*.JPG)|*.JPG|"
                          "TIFFﾌｧｲﾙ(*.TIF)|*.TIF|PNGﾌｧｲﾙ(*.PNG)|*.PNG|"_sj.GetString(),
                          nullptr, nullptr, 1);
    if (dialog.DoModal() != IDOK)
        return;
    const CString path = dialog.GetPathName();
    // A picture that cannot be read still makes the texture: it keeps the
    // path, and the painter decides how it draws without one.
    m_texture.SetImageFile(path.GetString());
    if (m_pName)
        m_pName->setText(ToQString(path));
    if (m_pOwner)
        m_pOwner->ChooseFill(&m_texture);
}
