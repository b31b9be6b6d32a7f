/*
 * Runs a modal, frameless start screen with seven fixed buttons and one exchangeable page. DoModal
 * prepares the pictures and the neutral page, then enters the event loop; button clicks arrive in
 * OnCommand, which either changes the page or acts for the whole screen. Pages end the screen
 * through EndScreen, which stores a result and posts a message back. The caller learns from
 * DoModal whether the screen was accepted, and m_nResult tells which way it ended.
 */
#include "library/dlgMainMenu.h"

#include "controls/CImageButtonEx.h"
#include "library/dlgMainMenuHost.h"
#include "library/dlgMainMenuPictures.h"
#include "library/dlgMainmenuTab1.h"
#include "library/dlgMainmenuTab1Ex.h"
#include "library/dlgMainmenuTab2.h"
#include "library/dlgMainmenuTab3.h"
#include "library/dlgMainmenuTabD.h"
#include "platform/image/CDibImage.h"
#include "platform/text/CString.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceLookup.h"
#include "resources/StartScreenIds.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace {

// One button's row: firstBitmap starts a run of consecutive bitmap ids, looks says how many there
// are, and place is in the screen's own coordinates.
struct ButtonPlace {
    int id;
    UINT firstBitmap;
    int looks;
    QRect place;
};

// The seven buttons: the four page buttons, then update, support, close.
const ButtonPlace kButtons[7] = {
    {IDC_MAINMENU_GALLERY, IDB_PAGE_GALLERY, 4, {13, 53, 223, 47}},
    {IDC_MAINMENU_OWNTEMPLATES, IDB_PAGE_OWNTEMPLATES, 4, {236, 53, 223, 47}},
    {IDC_MAINMENU_BLANK, IDB_PAGE_BLANK, 4, {459, 53, 164, 47}},
    {IDC_MAINMENU_OPEN, IDB_PAGE_OPEN, 4, {623, 53, 164, 47}},
    {IDC_MAINMENU_UPDATE, IDB_TOP_UPDATE, 3, {526, 0, 101, 40}},
    {IDC_MAINMENU_SUPPORT, IDB_TOP_SUPPORT, 3, {629, 0, 99, 40}},
    {IDC_MAINMENU_CLOSE, IDB_TOP_CLOSE, 3, {730, 0, 56, 40}},
};

// These stand in the order of kButtons, because the constructor reads both arrays with the same
// index.
const char* const kButtonNames[7] = {"テンプレートから作成", "MYテンプレートから作成", "白紙から作成",
                                     "ファイルを開く", "オンラインアップデート", "サポート情報ページ", "閉じる"};

// The order matters to SetPageBusy, which finds the button of page 1 at index 0 and that of page 4
// at index 3.
const int kPageButtons[4] = {IDC_MAINMENU_GALLERY, IDC_MAINMENU_OWNTEMPLATES, IDC_MAINMENU_BLANK,
                             IDC_MAINMENU_OPEN};

// The page button of an initial page; 0 for none.
int InitialPageButton(int page)
{
    // Pages 0 and 1 share the gallery, and 4 and 5 share the open page. OnPageMessage goes one
    // step further for 5.
    switch (page) {
    case 0:
    case 1:
        return IDC_MAINMENU_GALLERY;
    case 2:
        return IDC_MAINMENU_OWNTEMPLATES;
    case 3:
        return IDC_MAINMENU_BLANK;
    case 4:
    case 5:
        return IDC_MAINMENU_OPEN;
    default:
        return 0;
    }
}

// A widget counts as inside itself. A null widget gives false, so a screen without focus is
// treated as having none in the page.
bool IsInside(const QWidget* w, const QWidget* ancestor)
{
    for (; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

} // namespace

dlgMainMenu::dlgMainMenu(QWidget* parent) : QDialog(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setModal(true);
    for (int i = 0; i < 7; ++i) {
        m_buttons[i] = new CImageButtonEx(this);
        SetDlgCtrlID(m_buttons[i], kButtons[i].id);
        m_buttons[i]->setAccessibleName(QString::fromUtf8(kButtonNames[i]));
        m_buttons[i]->setToolTip(QString::fromUtf8(kButtonNames[i]));
        connect(m_buttons[i], &CImageButtonEx::clicked, this, [this](int id) { OnCommand(id); });
    }
}

dlgMainMenu::~dlgMainMenu()
{
    // Left to QWidget, the page would be destroyed as a child only after this class's own members
    // were gone.
    ClosePage(true);
}

CImageButtonEx* dlgMainMenu::GetButton(int id) const
{
    for (int i = 0; i < 7; ++i)
        if (kButtons[i].id == id)
            return m_buttons[i];
    return nullptr;
}

void dlgMainMenu::SetLastFilePreview(std::unique_ptr<CDibImage> preview)
{
    m_pLastFilePreview = std::move(preview);
    // The flag is set for a null preview too, which tells it apart from one that was never handed
    // over.
    m_bLastFilePreviewRead = TRUE;
}

int dlgMainMenu::DoModal()
{
    if (!OnInitDialog())
        return IDCANCEL;
    const int code = exec();
    // Every page, and with it every worker, is gone before the caller goes on.
    ClosePage(true);
    // The close button also accepts, so IDOK alone does not mean that something was chosen;
    // m_nResult tells the difference. Escape leads to IDCANCEL.
    return code == QDialog::Accepted ? IDOK : IDCANCEL;
}

BOOL dlgMainMenu::OnInitDialog()
{
    if (!HasBitmapResource(IDB_MAINMENU_BACKGROUND))
        RegisterStartScreenPictures();
    const QImage background = StartScreenImage(IDB_MAINMENU_BACKGROUND);
    // Without its background the screen is not shown at all: DoModal returns IDCANCEL before
    // entering the event loop.
    if (background.isNull())
        return FALSE;
    m_background = std::make_unique<QImage>(background);
    setFixedSize(kWidth, kHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // The screen's own origin is added because a primary screen need not begin at 0,0.
        move(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2);
    }
    setWindowTitle(ToQString("ブリンケルトデザイナー"_sj));
    for (int i = 0; i < 7; ++i) {
        const ButtonPlace& b = kButtons[i];
        // Buttons with four looks use four consecutive ids and repeat the first for the remaining
        // four arguments; the others pass just three.
        if (b.looks == 4)
            m_buttons[i]->LoadBitmaps(b.firstBitmap, b.firstBitmap + 1, b.firstBitmap + 2, b.firstBitmap + 3,
                                      b.firstBitmap, b.firstBitmap, b.firstBitmap, b.firstBitmap);
        else
            m_buttons[i]->LoadBitmaps(b.firstBitmap, b.firstBitmap + 1, b.firstBitmap + 2);
        m_buttons[i]->SizeToContent();
        // Comes after SizeToContent so that the place in the table has the last word.
        m_buttons[i]->setGeometry(b.place);
    }
    // The neutral id belongs to none of the page buttons, so all four start enabled.
    ButtonClicked(IDC_MAINMENU_NEUTRAL);
    SetDlgPage(IDC_MAINMENU_NEUTRAL);
    if (m_pApp)
        m_pApp->SetSingleInstanceWindow(DWORD(winId()));
    return TRUE;
}

void dlgMainMenu::ButtonClicked(UINT id)
{
    // The button of the page being shown is disabled and the other three are enabled, so a click
    // cannot ask for the page already open.
    for (int button : kPageButtons)
        if (CImageButtonEx* b = GetButton(button))
            b->setEnabled(UINT(button) != id);
}

void dlgMainMenu::ClosePage(bool now)
{
    dlgMainmenuPage* page = m_pCurrentPage;
    // Cleared first, so that code reached from PrepareToGo finds no current page rather than one
    // on its way out.
    m_pCurrentPage = nullptr;
    if (!page)
        return;
    page->PrepareToGo();
    page->hide();
    if (now)
        delete page;
    else
        page->deleteLater();
}

void dlgMainMenu::SetDlgPage(UINT id)
{
    // A page may ask for itself anew from its own handler: it goes once
    // that handler has returned.
    ClosePage(false);
    dlgMainmenuPage* page = nullptr;
    switch (id) {
    case IDC_MAINMENU_GALLERY: {
        auto* gallery = new dlgMainmenuTab1Ex(this, m_pApp);
        // Disabled during loading, the screen and its buttons ignore clicks until the templates
        // are in.
        setEnabled(false);
        gallery->LoadTemplates();
        setEnabled(true);
        page = gallery;
        break;
    }
    case IDC_MAINMENU_OWNTEMPLATES: {
        setEnabled(false);
        // Created under a disabled parent, this page starts disabled too; enabling the screen
        // below enables it again.
        auto* own = new dlgMainmenuTab1(this, m_pApp);
        own->LoadTemplates();
        setEnabled(true);
        page = own;
        break;
    }
    case IDC_MAINMENU_BLANK:
        page = new dlgMainmenuTab2(this, m_pApp);
        break;
    case IDC_MAINMENU_OPEN:
        page = new dlgMainmenuTab3(this, m_pApp);
        break;
    case IDC_MAINMENU_NEUTRAL:
        page = new dlgMainmenuTabD(this, m_pApp);
        break;
    default:
        // The old page is already closed here, so an unknown id leaves the screen without a page.
        return;
    }
    m_pCurrentPage = page;
    page->move(kPageX, kPageY);
    // A child added to a window that is already visible stays hidden until it is shown.
    page->show();
    page->FocusFirst();
}

void dlgMainMenu::SetPageBusy(int page, BOOL enable)
{
    // Only the value 1 counts as enabling; any other value puts the page into its busy state.
    const bool en = enable == 1;
    // Page 3, for example, takes index 2, the blank page's button. Numbers outside 1 to 4 change
    // nothing.
    const int own = page >= 1 && page <= 4 ? kPageButtons[page - 1] : 0;
    if (!own)
        return;
    if (CImageButtonEx* b = GetButton(own))
        b->setEnabled(en);
    // While a page is busy its own button is greyed and the other three vanish, so no page button
    // can leave it.
    for (int button : kPageButtons)
        if (button != own)
            GetButton(button)->setVisible(en);
    if (m_pCurrentPage)
        m_pCurrentPage->EnableWork(en);
    // The end of the work builds the page anew. The old one may be the caller, which is why
    // SetDlgPage closes it with deleteLater.
    if (en)
        OnCommand(own);
}

void dlgMainMenu::OnCommand(int id)
{
    switch (id) {
    case IDC_MAINMENU_GALLERY:
    case IDC_MAINMENU_OWNTEMPLATES:
    case IDC_MAINMENU_BLANK:
    case IDC_MAINMENU_OPEN:
    case IDC_MAINMENU_NEUTRAL:
        ButtonClicked(UINT(id));
        SetDlgPage(UINT(id));
        break;
    case IDC_MAINMENU_UPDATE:
        OnOnlineUpdate();
        break;
    case IDC_MAINMENU_SUPPORT:
        OnSupportPage();
        break;
    case IDC_MAINMENU_CLOSE:
        OnCloseButton();
        break;
    default:
        break;
    }
}

void dlgMainMenu::OnOnlineUpdate()
{
    // Stored before the update runs, yet the screen ends only if that succeeds. Otherwise it stays
    // open, and EndScreen or OnCloseButton can replace the value.
    m_nResult = 5;
    if (m_pApp && m_pApp->RunOnlineUpdate())
        accept();
}

void dlgMainMenu::OnSupportPage()
{
    if (m_pApp)
        m_pApp->OnSupportPage();
}

void dlgMainMenu::OnCloseButton()
{
    m_nResult = 999;
    accept();
}

bool dlgMainMenu::event(QEvent* event)
{
    if (DeliverPostedMessage(this, event))
        return true;
    return QDialog::event(event);
}

LRESULT dlgMainMenu::WindowProc(UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_MAINMENU_PAGE)
        OnPageMessage(wParam);
    return 0;
}

void dlgMainMenu::OnPageMessage(WPARAM wParam)
{
    // 0 is what EndScreen posts to finish the screen, 1 opens the initial page, and other values
    // are ignored.
    if (wParam == 0) {
        accept();
        return;
    }
    if (wParam != 1)
        return;
    // An initial page outside 0 to 5 has no button, and the page already shown stays.
    if (int button = InitialPageButton(m_nStartPage)) {
        // An empty gallery offers nothing to start from: the blank page does.
        if (button == IDC_MAINMENU_GALLERY && m_pApp &&
            !dlgMainmenuTemplateList::HasTemplates(m_pApp->GetCommonDataFolder() + "サンプル"_sj))
            button = IDC_MAINMENU_BLANK;
        OnCommand(button);
        if (m_nStartPage == 5)
            if (auto* open = dynamic_cast<dlgMainmenuTab3*>(m_pCurrentPage))
                open->OnBnClickedButton2();
    }
    if (m_bLogin && m_pApp) {
        m_pApp->CloseNimbrel();
        m_pApp->LaunchNimbrel();
        m_pApp->SendParentWindow(this);
        m_pApp->FirstLogin(TRUE);
    }
}

void dlgMainMenu::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_background)
        p.drawImage(0, 0, *m_background);
}

void dlgMainMenu::mousePressEvent(QMouseEvent* event)
{
    // No caption: any free spot of the surface drags the screen.
    if (event->button() != Qt::LeftButton)
        return QDialog::mousePressEvent(event);
    // The window system is asked to do the move first; the manual dragging below is the fallback
    // when it declines.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_bDragging = true;
    // Keeps the pointer's distance from the window's corner. A press at 500,300 on a window at
    // 400,250 stores 100,50, so moving to 520,310 puts the corner at 420,260.
    m_dragStart = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void dlgMainMenu::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragStart);
}

void dlgMainMenu::mouseReleaseEvent(QMouseEvent*)
{
    m_bDragging = false;
}

void dlgMainMenu::keyPressEvent(QKeyEvent* event)
{
    const bool inPage = m_pCurrentPage && IsInside(focusWidget(), m_pCurrentPage);
    switch (event->key()) {
    case Qt::Key_Escape:
        // The pages ignore Escape; on the screen itself it cancels.
        if (!inPage)
            reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter belongs to the page while the focus is in it; elsewhere it ends the screen just as
        // the close button does.
        if (inPage)
            m_pCurrentPage->OnEnter();
        else
            OnCloseButton();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

dlgMainmenuPage::dlgMainmenuPage(dlgMainMenu* screen, dlgMainMenuHost* app, UINT dialogId)
    : QWidget(screen), m_pScreen(screen), m_pApp(app), m_nDialogId(dialogId)
{
    // The screen is the Qt parent and so owns the page; m_pScreen is a plain pointer back to it.
    // The background fill is switched off because paintEvent paints the whole area white.
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(false);
}

void dlgMainmenuPage::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::white);
}

CImageButtonEx* dlgMainmenuPage::AddImageButton(int id, UINT firstBitmap, const QRect& place, const CString& name)
{
    auto* button = new CImageButtonEx(this);
    SetDlgCtrlID(button, id);
    // The four looks must have consecutive ids starting at firstBitmap.
    button->LoadBitmaps(firstBitmap, firstBitmap + 1, firstBitmap + 2, firstBitmap + 3);
    button->SizeToContent();
    button->setGeometry(place);
    button->setAccessibleName(ToQString(name));
    return button;
}

void dlgMainmenuPage::AddPagePicture(int id, UINT bitmap, const CString& name)
{
    auto* picture = new QLabel(this);
    SetDlgCtrlID(picture, id);
    const QImage image = StartScreenImage(bitmap);
    picture->setPixmap(QPixmap::fromImage(image));
    // The label takes the picture's own size at the page's top left corner, so no size needs
    // stating elsewhere.
    picture->setGeometry(QRect(QPoint(0, 0), image.size()));
    picture->setAccessibleName(ToQString(name));
}

void dlgMainmenuPage::EndScreen(int result)
{
    m_pScreen->m_nResult = result;
    // Posted rather than called, so that the page's handler returns before the screen ends;
    // DoModal deletes the page as soon as the event loop is left. The result is stored first,
    // ready for when the message arrives.
    PostMessage(m_pScreen, WM_MAINMENU_PAGE, 0, 0);
}
