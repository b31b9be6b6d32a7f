/*
 * Builds the fixed-size guide windows and the loading window from Qt widgets that carry
 * Win32-style control ids. The CGuideDialog constructor makes the check box and OK; a derived
 * constructor then adds its texts or picture and calls PlaceButtons, which finds OK again by its
 * id. Closing with OK runs accept, which copies the check box into m_bDontShowAgain, and
 * RunItemLockedMessage hands that flag to its caller.
 */
#include "output/GuideDialogs.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceLookup.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* Text(QWidget* parent, const char* utf8, const QRect& place, bool wrap = false)
{
    auto* label = new QLabel(QString::fromUtf8(utf8), parent);
    label->setAccessibleName(label->text());
    label->setWordWrap(wrap);
    label->setGeometry(place);
    return label;
}

} // namespace

CGuideDialog::CGuideDialog(QWidget* parent, UINT templateId, const char* caption) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(caption));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(templateId));
    m_pCheck = new QCheckBox(QStringLiteral("次回からこのメッセージを表示しない(&N)"), this);
    // The & in the label is Qt's mark for the Alt+N shortcut; the accessible name is spelled
    // without it.
    m_pCheck->setAccessibleName(QStringLiteral("次回からこのメッセージを表示しない"));
    SetDlgCtrlID(m_pCheck, IDC_GUIDE_DONT_SHOW);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setAccessibleName(ok->text());
    ok->setDefault(true);
    SetDlgCtrlID(ok, IDOK);
    // accept is virtual, so the click reaches CGuideDialog::accept and sets the flag although the
    // base slot is named here.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CGuideDialog::PlaceButtons(int width, int height, QPoint check, QPoint ok)
{
    setFixedSize(width, height);
    // No layout manages the guide, so the check box has to take its size from its text here.
    m_pCheck->adjustSize();
    m_pCheck->move(check);
    QWidget* button = GetDlgItem(this, IDOK);
    button->resize(110, 28);
    button->move(ok);
}

void CGuideDialog::AddPicture(UINT bitmap, const QRect& place)
{
    auto* picture = new QLabel(this);
    SetDlgCtrlID(picture, IDC_GUIDE_PICTURE);
    picture->setAccessibleName(QStringLiteral("説明図"));
    CBitmap image;
    if (LoadBitmapResource(bitmap, &image) && image.Bitmap())
        picture->setPixmap(QPixmap::fromImage(image.Bitmap()->image));
    else
        picture->setFrameShape(QFrame::Box);
    // The label does not scale its pixmap: a bitmap larger than the rectangle is cut off.
    picture->setGeometry(place);
}

int CGuideDialog::DoModal()
{
    // Esc or the title bar ends exec without accept, so the result is IDCANCEL and the flag stays
    // FALSE in a new dialog.
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CGuideDialog::accept()
{
    m_bDontShowAgain = m_pCheck->isChecked();
    QDialog::accept();
}

dlgItemLockedMsg::dlgItemLockedMsg(QWidget* parent) : CGuideDialog(parent, IDD_ITEM_LOCKED_MSG, "操作説明ガイド")
{
    constexpr int kHeight = 330;
    auto* first = Text(this, "この図形はロックされています。", QRect(15, 15, 480, 20));
    QFont bold = first->font();
    bold.setBold(true);
    first->setFont(bold);
    Text(this, "ロックを解除するには", QRect(15, 42, 480, 20));
    Text(this, "図形を右クリック→［ロック操作］→［ロック解除］を選択してください。", QRect(15, 62, 480, 20));
    AddPicture(IDB_ITEM_LOCKED_GUIDE, QRect(15, 92, 480, 130));
    // Both controls start at 330 - 75 = 255, below the picture, which ends at 92 + 130 = 222.
    PlaceButtons(510, kHeight, QPoint(15, kHeight - 75), QPoint(380, kHeight - 75));
}

dlgTemplateMsg::dlgTemplateMsg(QWidget* parent) : CGuideDialog(parent, IDD_TEMPLATE_MSG, "テンプレートから新規作成")
{
    Text(this,
         "テンプレートは、「ブリンケルトデザイナー3」で作成できるチラシの見本です。チラシを一から作成するときの手本とする"
         "こともできますし、テンプレートに手を加えてオリジナルのチラシを作ることもできます。",
         QRect(15, 15, 430, 70), true);
    Text(this,
         "テンプレートに文字や図形を追加したいときは画面左側の[文字][直線][四角形]などのボタンを選び、追加したい場所で"
         "マウスをドラッグしてください。",
         QRect(15, 95, 430, 55), true);
    Text(this, "テンプレート上の文字／文章を変更したいときは、文字／文章をダブルクリックしてください。編集可能状態になります。",
         QRect(15, 160, 430, 55), true);
    PlaceButtons(460, 290, QPoint(15, 240), QPoint(335, 238));
}

dlgTemplateMsgEx::dlgTemplateMsgEx(QWidget* parent) : CGuideDialog(parent, IDD_TEMPLATE_MSG_EX, "操作説明ガイド")
{
    AddPicture(IDB_TEMPLATE_GUIDE, QRect(15, 12, 710, 560));
    PlaceButtons(740, 658, QPoint(15, 583), QPoint(590, 583));
}

CdlgProgress::CdlgProgress(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("読み込み中"));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(IDD_TEMPLATE_PROGRESS));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("テンプレート読み込み中･･･　"), this);
    text->setAccessibleName(text->text());
    m_pBar = new QProgressBar(this);
    m_pBar->setAccessibleName(QStringLiteral("進行状況"));
    SetDlgCtrlID(m_pBar, IDC_TEMPLATE_PROGRESS_BAR);
    m_pBar->setRange(0, 100);
    m_pBar->setValue(50);
    layout->addWidget(text);
    layout->addWidget(m_pBar);
    resize(300, 90);
}

void CdlgProgress::SetProgressPos(int position)
{
    // QProgressBar ignores a value outside the 0 to 100 range, so the bar then stays where it was.
    m_pBar->setValue(position);
    update();
}

void CdlgProgress::showEvent(QShowEvent* event)
{
    // Centres on the parent's top-level window, frame included: a 300 x 90 window over the centre
    // (500, 400) moves to (350, 355). Without a parent the position is left alone.
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->frameGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

BOOL RunItemLockedMessage()
{
    dlgItemLockedMsg dialog(QApplication::activeWindow());
    dialog.DoModal();
    return dialog.m_bDontShowAgain;
}
