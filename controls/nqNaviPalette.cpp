/*
 * Runs a column of picture buttons described by one table of rows. The constructor only copies the
 * rows into button records; the real buttons come with LayoutButtons, which also renews their
 * check marks from the mode and sub-mode. A press arrives as WM_COMMAND in WindowProc and goes
 * through OnButton to mySelectButton, which stores the new page and sends the command through the
 * host. That command may delete the palette, so OnButton checks a QPointer before it touches a
 * member again. UpdateButtons separately greys buttons by the commands they stand for.
 */
#include "controls/nqNaviPalette.h"

#include "controls/CImageButtonEx.h"
#include "controls/CdlgGraphics.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceLookup.h"
#include "platform/ui/SysColors.h"
#include "resources/AppIds.h"
#include "resources/MainMenu.h"
#include "resources/navi/NaviIds.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPointer>

namespace {

struct Row {
    const char* label;
    UINT id;
    int kind;
    int subMode;
    UINT bitmaps[8];
    int y;
};

// normal, hot, pressed, disabled, checked, checked hot, checked pressed,
// checked disabled.
const Row kRows[] = {
    {"メインメニュー", IDC_NAVI_MAINMENU, 0, 0, {2089, 2090, 2091, 0, 2090, 2090, 2090, 0}, 0},
    {"新規作成", IDC_NAVI_NEWPLAN, 2, 1, {673, 675, 676, 0, 677, 677, 676, 0}, 30},
    {"間取り図", IDC_NAVI_FLOORPLAN, 2, 2, {2061, 2062, 2063, 0, 2064, 2064, 2063, 0}, 63},
    {"画像", IDC_NAVI_PICTURES, 2, 3, {2065, 2066, 2067, 0, 2068, 2068, 2067, 0}, 95},
    {"似顔絵", IDC_NAVI_PORTRAITS, 2, 4, {2069, 2070, 2071, 0, 2072, 2072, 2071, 0}, 127},
    {"地図", IDC_NAVI_MAPS, 2, 6, {2077, 2078, 2079, 0, 2080, 2080, 2079, 0}, 159},
    {"文字図形", IDC_NAVI_TEXTSHAPE, 0, 7, {2081, 2082, 2083, 0, 2084, 2084, 2083, 0}, 191},
    {"物件概要", IDC_NAVI_OUTLINE, 0, 8, {2085, 2086, 2087, 0, 2088, 2088, 2087, 0}, 223},
    {"自社情報", IDC_NAVI_COMPANY, 2, 9, {2176, 2177, 2178, 0, 2179, 2179, 2178, 0}, 255},
    {"お気に入り", IDC_NAVI_FAVOURITES, 2, 10, {805, 806, 807, 0, 808, 808, 807, 0}, 287},
    {"2色・単色刷", IDC_NAVI_TWOCOLOUR, 0, 11, {809, 810, 811, 0, 812, 812, 811, 0}, 319},
};

constexpr DWORD kBorderBits = CBRS_BORDER_LEFT | CBRS_BORDER_TOP | CBRS_BORDER_RIGHT | CBRS_BORDER_BOTTOM;

// Where the picker opens, from the palette's top-left corner.
constexpr int kPickerLeft = 138;
constexpr int kPickerTop = 186;

} // namespace

// The picker's callback keeps the host's address, so the host has to outlive the picker.
std::unique_ptr<nqGraphicsPicker> nqNaviHost::CreateGraphicsPicker(QWidget* parent)
{
    return std::make_unique<CdlgGraphics>(parent, [this](UINT id) { SendCommand(id); });
}

nqNaviPalette::nqNaviPalette(nqNaviHost* host, QWidget* parent) : QWidget(parent), m_host(host)
{
    // The eleven rows fill the first of the eighteen slots. The rest keep id 0 and no pictures, so
    // OnButton and PlaceButton pass them by. Rows beyond kButtonCount would be written past the
    // array.
    int i = 0;
    for (const Row& r : kRows) {
        Button& b = m_buttons[i++];
        b.label = CStringFromUtf8(r.label);
        b.id = r.id;
        b.kind = r.kind;
        b.subMode = r.subMode;
        std::copy(std::begin(r.bitmaps), std::end(r.bitmaps), b.bitmaps);
        b.shown = TRUE;
        b.y = r.y;
        b.cx = kClientWidth;
        b.cy = r.y == 0 ? 30 : 32;
    }
    LoadBitmapResource(IDB_NAVI_BACKGROUND, &m_bmpBackground);
    LoadBitmapResource(IDB_NAVI_BOTTOM, &m_bmpBottom);
    const QString caption = QStringLiteral("ナビパレット");
    setWindowTitle(caption);
    setAccessibleName(caption);
    // Qt no longer clears the area before painting, so paintEvent has to cover every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

nqNaviPalette::~nqNaviPalette()
{
    // The picker is a Qt child of the palette and is also owned by this pointer. Deleting it here
    // takes it off the child list, so the QWidget destructor does not delete it again.
    m_pGraphicsPicker.reset();
    for (Button& b : m_buttons)
        DestroyButton(b);
}

BOOL nqNaviPalette::Create(QWidget* parent, UINT, DWORD style, UINT id)
{
    if (!parent)
        return FALSE;
    m_dwStyle = style & ~kBorderBits;
    // A change of parent hides a Qt widget, so the caller has to show the palette afterwards.
    setParent(parent);
    SetDlgCtrlID(this, int(id));
    // Without borders the window is as wide as its client area.
    setFixedWidth(kClientWidth);
    return TRUE;
}

QSize nqNaviPalette::sizeHint() const
{
    // 351 is the bottom of the last row, 319 + 32. A taller palette asks to keep its present
    // height.
    return QSize(kClientWidth, std::max(height(), 351));
}

void nqNaviPalette::ResetSelection()
{
    // Goes back to the starting page without sending a command; -1 matches no tool, so the picker
    // loses its check mark.
    m_nMode = 0;
    m_nSubMode = 0;
    LayoutButtons();
    SetGraphicsTool(-1);
}

// Goes past the m_bInSelect guard of OnButton, so a command started by a press can still report
// its page here.
void nqNaviPalette::UpdateSelectButton(UINT id) { mySelectButton(id, FALSE); }

void nqNaviPalette::SetGraphicsTool(int toolCommand)
{
    // The picker is made at its first opening; a tool reported before that is dropped, not kept
    // for later.
    if (m_pGraphicsPicker)
        m_pGraphicsPicker->SelectToolButton(toolCommand);
}

void nqNaviPalette::ShowGraphicsPicker(int show)
{
    QWidget* w = m_pGraphicsPicker ? m_pGraphicsPicker->GetWindow() : nullptr;
    if (w)
        w->setVisible(show != 0);
}

void nqNaviPalette::HideGraphicsPicker() { ShowGraphicsPicker(0); }

void nqNaviPalette::LayoutButtons()
{
    // A sub-mode button exists only while its mode is the current one. Repeated runs make no
    // duplicates, since PlaceButton moves and resets a button it finds.
    for (Button& b : m_buttons) {
        if (b.kind == 2 && !(b.mode == m_nMode && b.shown))
            DestroyButton(b);
        else
            PlaceButton(b);
    }
}

void nqNaviPalette::DestroyButton(Button& b)
{
    delete b.button;
    b.button = nullptr;
}

void nqNaviPalette::PlaceButton(Button& b)
{
    if (!b.bitmaps[0])
        return;
    CBitmap normal;
    // Without its picture a button would have nothing to show or size by.
    if (!LoadBitmapResource(b.bitmaps[0], &normal))
        return;
    const CSize size = normal.GetSize();
    const RECT rect{b.x, b.y, b.x + size.cx, b.y + size.cy};
    if (!b.button) {
        b.button = new CImageButtonEx;
        b.button->Create(rect, this, b.id);
        b.button->setAccessibleName(ToQString(b.label));
        // Without a disabled picture the checked-hot and checked-pressed ids are cleared too, in
        // the record itself. The floor-plan row therefore passes on 2061, 2062, 2063, 0, 2064, 0,
        // 0, 0.
        if (!b.bitmaps[3]) {
            b.bitmaps[5] = 0;
            b.bitmaps[6] = 0;
        }
        const UINT* ids = b.bitmaps;
        b.button->LoadBitmaps(ids[0], ids[1], ids[2], ids[3], ids[4], ids[5], ids[6], ids[7]);
    } else {
        b.button->setGeometry(rect.left, rect.top, size.cx, size.cy);
        b.button->ResetStates();
    }
    // Plain buttons get no mark here. After the outline button m_nSubMode is 8, which no kind 2
    // row carries, so no sub-mode button is checked.
    if (b.kind == 1)
        b.button->m_bChecked = b.mode == m_nMode;
    else if (b.kind == 2)
        b.button->m_bChecked = b.subMode == m_nSubMode;
    b.button->Redraw();
}

LRESULT nqNaviPalette::WindowProc(UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(DWORD(wParam));
        if (id >= IDC_NAVI_FIRST && id <= IDC_NAVI_LAST)
            OnButton(id);
    }
    return 0;
}

void nqNaviPalette::OnButton(UINT id)
{
    // The message box and the outline dialog run their own event loops, in which another press
    // could arrive; it is ignored until the first is done.
    if (m_bInSelect)
        return;
    m_bInSelect = TRUE;
    QPointer<nqNaviPalette> self(this);
    for (const Button& b : m_buttons) {
        if (b.id == id && b.id) {
            mySelectButton(id, TRUE);
            // Leaves before the loop reads m_buttons again, which may be gone by now.
            break;
        }
    }
    // The command may have ended the window and the palette with it.
    if (self)
        m_bInSelect = FALSE;
}

void nqNaviPalette::mySelectButton(UINT id, BOOL run)
{
    if (!m_host || !m_host->GetMainWindow())
        return;
    m_host->SetFocusToMainWindow();
    QPointer<nqNaviPalette> self(this);
    // Stores the page and lays out first, so the buttons already show the new page while the
    // command runs. The send comes last because the palette may not survive it.
    auto page = [&](int subMode, UINT command) {
        m_nMode = 0;
        m_nSubMode = subMode;
        LayoutButtons();
        if (run && command)
            m_host->SendCommand(command);
    };
    switch (id) {
    case IDC_NAVI_MAINMENU:
        page(0, ID_NAVI_MAINMENU);
        if (self)
            HideGraphicsPicker();
        break;
    case IDC_NAVI_FLOORPLAN: page(2, ID_FLOORPLAN_PALETTE); break;
    case IDC_NAVI_NEWPLAN:
        // Cancel returns with the mode and the sub-mode untouched.
        if (AfxMessageBox("間取り図作成画面に移りますか？"_sj, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return;
        // The check marks follow at the next layout.
        m_nMode = 0;
        m_nSubMode = 1;
        if (run) {
            m_host->SendCommand(ID_FLOORPLAN_PALETTE);
            m_host->StartFloorPlanEditor();
        }
        break;
    case IDC_NAVI_PICTURES: page(3, ID_NAVI_PICTURE_PALETTE); break;
    case IDC_NAVI_PORTRAITS: page(4, ID_NAVI_PORTRAIT_PALETTE); break;
    case IDC_NAVI_MAPS: page(6, ID_NAVI_MAP_PALETTE); break;
    case IDC_NAVI_TEXTSHAPE: {
        // Nobody runs the button's own command: the picker's buttons do the work.
        page(7, 0);
        if (!self)
            return;
        if (!m_pGraphicsPicker)
            m_pGraphicsPicker = m_host->CreateGraphicsPicker(this);
        if (QWidget* w = m_pGraphicsPicker ? m_pGraphicsPicker->GetWindow() : nullptr) {
            // Worked out at each opening, so it follows the main window: with the palette's corner
            // at (100, 80) the picker opens at (238, 266), just right of the 138-wide palette.
            w->move(mapToGlobal(QPoint(0, 0)) + QPoint(kPickerLeft, kPickerTop));
            w->show();
            w->raise();
        }
        break;
    }
    case IDC_NAVI_OUTLINE:
        // Given 0 because the command depends on the dialog's answer.
        page(8, 0);
        if (run) {
            switch (m_host->RunOutlineDialog()) {
            case 1: m_host->SendCommand(ID_NAVI_INSERT_OUTLINE); break;
            case 2: m_host->SendCommand(ID_NAVI_OUTLINE_FROM_LIST); break;
            default: break;
            }
        }
        break;
    case IDC_NAVI_COMPANY: page(9, ID_NAVI_COMPANY_PALETTE); break;
    case IDC_NAVI_FAVOURITES: page(10, ID_NAVI_FAVOURITES_PALETTE); break;
    case IDC_NAVI_TWOCOLOUR:
        page(11, ID_NAVI_TWOCOLOUR);
        if (self)
            HideGraphicsPicker();
        break;
    default: break;
    }
    // self is tested first, as m_host is itself a member of the palette. The focus goes back to
    // the main window even when the picker has just opened.
    if (self && m_host->GetMainWindow())
        m_host->SetFocusToMainWindow();
}

std::vector<UINT> nqNaviPalette::CommandsOfButton(UINT id)
{
    switch (id) {
    case IDC_NAVI_MAINMENU: return {ID_NAVI_MAINMENU};
    case IDC_NAVI_FLOORPLAN: return {ID_FLOORPLAN_PALETTE};
    // It leads on to the floor-plan editor, as the menu's entry does.
    case IDC_NAVI_NEWPLAN: return {ID_NEW_FLOORPLAN};
    case IDC_NAVI_PICTURES: return {ID_NAVI_PICTURE_PALETTE};
    case IDC_NAVI_PORTRAITS: return {ID_NAVI_PORTRAIT_PALETTE};
    case IDC_NAVI_MAPS: return {ID_NAVI_MAP_PALETTE};
    // Alive while any tool of the picker is.
    case IDC_NAVI_TEXTSHAPE: {
        std::vector<UINT> tools;
        for (const CdlgGraphics::Tool& t : CdlgGraphics::kTools)
            tools.push_back(t.command);
        return tools;
    }
    case IDC_NAVI_OUTLINE: return {ID_NAVI_INSERT_OUTLINE, ID_NAVI_OUTLINE_FROM_LIST};
    case IDC_NAVI_COMPANY: return {ID_NAVI_COMPANY_PALETTE};
    case IDC_NAVI_FAVOURITES: return {ID_NAVI_FAVOURITES_PALETTE};
    case IDC_NAVI_TWOCOLOUR: return {ID_NAVI_TWOCOLOUR};
    default: return {};
    }
}

void nqNaviPalette::UpdateButtons(const std::function<BOOL(UINT)>& enabled)
{
    for (Button& b : m_buttons) {
        if (!b.button)
            continue;
        const std::vector<UINT> commands = CommandsOfButton(b.id);
        if (commands.empty())
            continue;
        // One runnable command is enough; once it is found, the rest are not asked.
        bool any = false;
        for (UINT c : commands)
            any = any || enabled(c);
        if (b.button->isEnabled() != any)
            b.button->setEnabled(any);
    }
}

void nqNaviPalette::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect client = rect();
    const QImage* back = m_bmpBackground.Bitmap() ? &m_bmpBackground.Bitmap()->image : nullptr;
    // A null image has no size, and with a step of 0 the tiling loops would not advance.
    if (back && !back->isNull()) {
        for (int y = 0; y < client.height(); y += back->height())
            for (int x = 0; x < client.width(); x += back->width())
                p.drawImage(x, y, *back);
    } else {
        p.fillRect(client, QColor::fromRgb(ToQRgb(GetSysColor(COLOR_BTNFACE))));
    }
    const QImage* bottom = m_bmpBottom.Bitmap() ? &m_bmpBottom.Bitmap()->image : nullptr;
    if (bottom && !bottom->isNull())
        for (int x = 0; x < client.width(); x += bottom->width())
            p.drawImage(x, client.height() - bottom->height(), *bottom);
}

int RegisterNaviPictures(const CString& folder)
{
    const QDir dir(ToQString(folder));
    int count = 0;
    for (const QString& name : dir.entryList({QStringLiteral("*.bmp")}, QDir::Files)) {
        bool number = false;
        const UINT id = name.chopped(4).toUInt(&number);
        if (!number || !id)
            continue;
        const QImage image(dir.filePath(name));
        if (image.isNull())
            continue;
        RegisterBitmapResource(id, image);
        ++count;
    }
    return count;
}
