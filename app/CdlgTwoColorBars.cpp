/*
 * Builds the two docked bars of the two-colour mode and turns clicks and typing into calls on the
 * view. The colour bar's handlers change its mode and ink members, then ApplyToActiveView hands
 * the whole state over; its buttons exist only after Create, which must run before a handler or
 * EnableGroups. The page bar is built in its constructor, and its page changes end in Update,
 * which rewrites the field, enables the page buttons and passes the page on. Both bars look up the
 * view through their StencilTargets at the moment of use and do without one when the lookup gives
 * null.
 */
#include "app/CdlgTwoColorBars.h"

#include "app/IStencilView.h"
#include "app/qelApp.h"
#include "app/qelMainFrame.h"
#include "app/qelStencilView.h"
#include "controls/CImageButtonEx.h"
#include "controls/nqNaviPalette.h"
#include "controls/nqToolBar.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/ResourceLookup.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct InkButton {
    int id;
    const char* name;
    // Checked buttons reuse the pressed picture: in the first row 2158 stands at index 2 and again
    // at 4, 5 and 6, and 2159 at index 7 is the checked and disabled one.
    UINT bitmaps[8];
};

// Normal, hot, pressed, disabled, then the same checked.
constexpr InkButton kInkButtons[6] = {
    {IDC_STENCIL_TWO_RED, "赤", {2155, 2156, 2158, 2157, 2158, 2158, 2158, 2159}},
    {IDC_STENCIL_TWO_BLACK, "黒", {2166, 2167, 2169, 2168, 2169, 2169, 2169, 2170}},
    {IDC_STENCIL_TWO_BLUE, "青", {2161, 2162, 2164, 2163, 2164, 2164, 2164, 2165}},
    {IDC_STENCIL_ONE_BLACK, "黒", {2150, 2151, 2153, 2152, 2153, 2153, 2153, 2154}},
    {IDC_STENCIL_ONE_BLUE, "青", {2145, 2146, 2148, 2147, 2148, 2148, 2148, 2149}},
    {IDC_STENCIL_ONE_RED, "赤", {2155, 2156, 2158, 2157, 2158, 2158, 2158, 2159}},
};

QLabel* Static(const char* utf8, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(utf8), parent);
    label->setAccessibleName(label->text());
    return label;
}

} // namespace

// Two pictures stand for the whole set: the folder is registered only while one of them is
// missing, so later calls cost two lookups. The second test reports whether registering helped.
BOOL RegisterStencilPictures()
{
    if (!HasBitmapResource(IDB_STENCIL_FIRST_INK) || !HasBitmapResource(IDB_STENCIL_HELP))
        RegisterNaviPictures(nqToolBar::DefaultFolder() + "STENCIL");
    return HasBitmapResource(IDB_STENCIL_FIRST_INK) && HasBitmapResource(IDB_STENCIL_HELP);
}

// The lambdas walk from the application to the view or canvas on each call, so the bars hold no
// pointer that a closed window or replaced document could leave dangling. A missing link in the
// chain gives null.
StencilTargets DefaultStencilTargets()
{
    StencilTargets t;
    t.view = []() -> IStencilView* {
        qelApp* app = AfxGetApp();
        qelMainFrame* frame = app ? app->GetMainWnd() : nullptr;
        return frame ? frame->GetStencilView() : nullptr;
    };
    t.canvas = []() -> kvoCanvas* {
        qelApp* app = AfxGetApp();
        qelMainFrame* frame = app ? app->GetMainWnd() : nullptr;
        kvoDocument* doc = frame ? frame->GetDocument() : nullptr;
        return doc ? doc->GetCanvas() : nullptr;
    };
    return t;
}

// --- colour bar ---

CdlgbarTowColorCtrl::CdlgbarTowColorCtrl(QWidget* parent, StencilTargets targets)
    : QDockWidget(parent), m_targets(std::move(targets)), m_body(new QWidget(this))
{
    setObjectName(QStringLiteral("twoColorBar"));
    SetDlgCtrlID(this, int(IDD_TWOCOLOR_COLORBAR));
    setAccessibleName(QStringLiteral("2色・単色刷"));
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    setAllowedAreas(Qt::LeftDockWidgetArea);
    setTitleBarWidget(new QWidget(this));
    setWidget(m_body);
}

// Searches by control id. Before Create the slots are null and the result is null, yet most
// callers here use it unchecked, so ids passed in must come from kInkButtons.
CImageButtonEx* CdlgbarTowColorCtrl::Button(int id) const
{
    for (CImageButtonEx* b : m_buttons)
        if (b && GetDlgCtrlID(b) == id)
            return b;
    return nullptr;
}

BOOL CdlgbarTowColorCtrl::Create()
{
    // A second call changes nothing and returns TRUE, even if the first one returned FALSE for
    // missing pictures.
    if (m_two)
        return TRUE;
    const BOOL pictures = RegisterStencilPictures();
    auto* box = new QVBoxLayout(m_body);
    box->setContentsMargins(8, 8, 8, 8);
    m_two = new QRadioButton(QStringLiteral("2色刷り"), m_body);
    m_one = new QRadioButton(QStringLiteral("単色"), m_body);
    SetDlgCtrlID(m_two, IDC_STENCIL_TWOCOLOR);
    SetDlgCtrlID(m_one, IDC_STENCIL_SINGLE);
    m_two->setAccessibleName(m_two->text());
    m_one->setAccessibleName(m_one->text());
    BOOL loaded = TRUE;
    for (int i = 0; i < 6; ++i) {
        const InkButton& b = kInkButtons[i];
        auto* button = new CImageButtonEx(m_body);
        SetDlgCtrlID(button, b.id);
        button->setAccessibleName(QString::fromUtf8(b.name));
        const UINT* p = b.bitmaps;
        // One failed load makes the result FALSE for good, but the loop goes on, so all six
        // buttons exist for the code that looks them up.
        loaded &= pictures && button->LoadBitmaps(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
        button->SizeToContent();
        // A button left without a usable width gets 64 by 32, so it still takes up room in the
        // layout.
        if (button->width() <= 1)
            button->setFixedSize(64, 32);
        else
            button->setFixedSize(button->size());
        connect(button, &CImageButtonEx::clicked, this, &CdlgbarTowColorCtrl::OnClicked);
        m_buttons[i] = button;
    }
    // Red is always colour 1: its button only marks that.
    Button(IDC_STENCIL_TWO_RED)->hide();
    box->addWidget(m_two);
    box->addWidget(Static("色1　 　色2", m_body));
    box->addWidget(Button(IDC_STENCIL_TWO_BLUE));
    box->addWidget(Static("色1　 　色2", m_body));
    box->addWidget(Button(IDC_STENCIL_TWO_BLACK));
    box->addSpacing(12);
    box->addWidget(m_one);
    box->addWidget(Button(IDC_STENCIL_ONE_BLACK));
    box->addWidget(Button(IDC_STENCIL_ONE_BLUE));
    box->addWidget(Button(IDC_STENCIL_ONE_RED));
    box->addStretch(1);
    // These marks match the members' initial values: two-colour ink 1 is blue, single ink 0 is
    // black. Change them together.
    for (int id : {IDC_STENCIL_TWO_RED, IDC_STENCIL_TWO_BLUE, IDC_STENCIL_ONE_BLACK})
        Button(id)->m_bChecked = TRUE;
    m_two->setChecked(true);
    connect(m_two, &QRadioButton::clicked, this, &CdlgbarTowColorCtrl::OnTwoColor);
    connect(m_one, &QRadioButton::clicked, this, &CdlgbarTowColorCtrl::OnSingle);
    EnableGroups();
    return loaded;
}

void CdlgbarTowColorCtrl::ApplyToActiveView()
{
    if (IStencilView* view = m_targets.view ? m_targets.view() : nullptr)
        view->SetSeparationColors(m_nOutput, m_nMode, m_nInk);
}

// Translates a button id into the ink number the view expects: 0 black, 1 blue, 2 red. The red
// button of the two-colour group has no case, since colour 1 is not a choice.
void CdlgbarTowColorCtrl::OnClicked(int id)
{
    switch (id) {
    case IDC_STENCIL_TWO_BLACK: OnTwoColorInk(id, 0); break;
    case IDC_STENCIL_TWO_BLUE: OnTwoColorInk(id, 1); break;
    case IDC_STENCIL_ONE_BLACK: OnSingleInk(id, 0); break;
    case IDC_STENCIL_ONE_BLUE: OnSingleInk(id, 1); break;
    case IDC_STENCIL_ONE_RED: OnSingleInk(id, 2); break;
    default: break;
    }
}

void CdlgbarTowColorCtrl::CheckOnly(std::initializer_list<int> group, int id)
{
    for (int each : group)
        if (CImageButtonEx* b = Button(each)) {
            b->m_bChecked = each == id;
            b->Redraw();
        }
}

void CdlgbarTowColorCtrl::OnTwoColorInk(int id, int ink)
{
    // m_nInk holds the ink of the current mode, while the other mode's ink waits in its own
    // member. In mode 1 a click on black sets m_nInk to 0 and leaves m_nTwoColorInk at its old
    // value until OnSingle saves it.
    int& target = m_nMode == 1 ? m_nInk : m_nTwoColorInk;
    if (target == ink)
        return;
    target = ink;
    ApplyToActiveView();
    CheckOnly({IDC_STENCIL_TWO_BLACK, IDC_STENCIL_TWO_BLUE}, id);
    Button(IDC_STENCIL_TWO_RED)->m_bChecked = TRUE;
}

void CdlgbarTowColorCtrl::OnSingleInk(int id, int ink)
{
    int& target = m_nMode == 0 ? m_nInk : m_nSingleInk;
    if (target == ink)
        return;
    target = ink;
    ApplyToActiveView();
    CheckOnly({IDC_STENCIL_ONE_BLACK, IDC_STENCIL_ONE_BLUE, IDC_STENCIL_ONE_RED}, id);
}

void CdlgbarTowColorCtrl::OnTwoColor()
{
    if (m_nMode == 1)
        return;
    m_nMode = 1;
    // The outgoing ink must be saved before m_nInk is overwritten. With the initial values, going
    // to single saves 1 and sends (0, 0, 0) to the view; coming back saves 0 and sends (0, 1, 1).
    m_nSingleInk = m_nInk;
    m_nInk = m_nTwoColorInk;
    EnableGroups();
    ApplyToActiveView();
}

void CdlgbarTowColorCtrl::OnSingle()
{
    if (m_nMode == 0)
        return;
    m_nMode = 0;
    m_nTwoColorInk = m_nInk;
    m_nInk = m_nSingleInk;
    EnableGroups();
    ApplyToActiveView();
}

// Reads m_nMode, so a mode switch has to set that first.
void CdlgbarTowColorCtrl::EnableGroups()
{
    for (int id : {IDC_STENCIL_TWO_RED, IDC_STENCIL_TWO_BLACK, IDC_STENCIL_TWO_BLUE})
        Button(id)->setEnabled(m_nMode == 1);
    for (int id : {IDC_STENCIL_ONE_BLACK, IDC_STENCIL_ONE_BLUE, IDC_STENCIL_ONE_RED})
        Button(id)->setEnabled(m_nMode != 1);
}

// --- page bar ---

CdlgTowColorPageCtrl::CdlgTowColorPageCtrl(QWidget* parent, StencilTargets targets)
    : QDockWidget(parent), m_targets(std::move(targets)), m_body(new QWidget(this))
{
    setObjectName(QStringLiteral("twoColorPageBar"));
    SetDlgCtrlID(this, int(IDD_TWOCOLOR_PAGEBAR));
    setAccessibleName(QStringLiteral("ページ"));
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    setAllowedAreas(Qt::BottomDockWidgetArea);
    setTitleBarWidget(new QWidget(this));
    setWidget(m_body);
    m_body->setMinimumHeight(36);
    // The body gets its own resize events, so a filter is needed for the dock widget to see them.
    m_body->installEventFilter(this);

    m_label = Static("ページ(&A)", m_body);
    m_label->setText(QStringLiteral("ページ(&A)"));
    // The accessible name leaves out the shortcut mark "(&A)" that the visible text carries.
    m_label->setAccessibleName(QStringLiteral("ページ"));
    m_edit = new QLineEdit(m_body);
    m_edit->setAccessibleName(QStringLiteral("ページ"));
    m_label->setBuddy(m_edit);
    m_count = Static("/ 全ページ", m_body);
    auto button = [this](const char* text, int id) {
        auto* b = new QPushButton(QString::fromUtf8(text), m_body);
        b->setAccessibleName(QString::fromUtf8(text));
        SetDlgCtrlID(b, id);
        return b;
    };
    m_first = button("|<", IDC_STENCIL_PAGE_FIRST);
    m_prev = button("<　前ページ", IDC_STENCIL_PAGE_PREV);
    m_next = button("次ページ　>", IDC_STENCIL_PAGE_NEXT);
    m_last = button(">|", IDC_STENCIL_PAGE_LAST);
    m_first->hide();
    m_last->hide();
    SetDlgCtrlID(m_label, IDC_STENCIL_PAGE_LABEL);
    SetDlgCtrlID(m_edit, IDC_STENCIL_PAGE_EDIT);
    SetDlgCtrlID(m_count, IDC_STENCIL_PAGE_COUNT);
    // Places at the bar's template size; Centre moves them sideways only.
    m_label->setGeometry(0, 9, 66, 20);
    m_edit->setGeometry(0, 7, 44, 22);
    m_count->setGeometry(0, 9, 56, 20);
    m_prev->setGeometry(0, 6, 110, 24);
    m_next->setGeometry(0, 6, 110, 24);
    m_first->setGeometry(0, 6, 30, 24);
    m_last->setGeometry(0, 6, 30, 24);
    connect(m_edit, &QLineEdit::textChanged, this, &CdlgTowColorPageCtrl::OnEditChanged);
    connect(m_first, &QPushButton::clicked, this, &CdlgTowColorPageCtrl::FirstPage);
    connect(m_prev, &QPushButton::clicked, this, &CdlgTowColorPageCtrl::PreviousPage);
    connect(m_next, &QPushButton::clicked, this, &CdlgTowColorPageCtrl::NextPage);
    connect(m_last, &QPushButton::clicked, this, &CdlgTowColorPageCtrl::LastPage);
    Centre();
}

bool CdlgTowColorPageCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_body && event->type() == QEvent::Resize)
        Centre();
    return QDockWidget::eventFilter(watched, event);
}

// Offsets are left edges measured from the middle of the body. At a width of 800 the middle is
// 400, so the label goes to 210 and the next button to 515. The hidden first and last buttons are
// not moved.
void CdlgTowColorPageCtrl::Centre()
{
    const int half = m_body->width() / 2;
    const std::pair<QWidget*, int> places[] = {
        {m_label, -190}, {m_edit, -120}, {m_count, -70}, {m_prev, -10}, {m_next, 115}};
    for (const auto& [w, dx] : places)
        w->move(half + dx, w->y());
}

void CdlgTowColorPageCtrl::SetPage(int page)
{
    m_nPage = page;
    kvoCanvas* canvas = m_targets.canvas ? m_targets.canvas() : nullptr;
    // Update and the page buttons work with the count taken here, so a change in the number of
    // pages needs a new SetPage. Without a canvas it is 0, which leaves the next button disabled.
    m_nPageCount = canvas ? canvas->GetPageCount() : 0;
    m_count->setText(QStringLiteral("/ %1").arg(m_nPageCount));
    m_count->setAccessibleName(m_count->text());
    Update();
}

void CdlgTowColorPageCtrl::Update()
{
    if (qelApp* app = AfxGetApp(); app && app->m_waitInfoDialog.GetWindow())
        app->m_waitInfoDialog.DestroyWindow();
    // setText emits textChanged at once, which would run OnEditChanged in the middle of this
    // update; the flag makes it return.
    m_writing = true;
    m_edit->setText(QString::number(m_nPage + 1));
    m_writing = false;
    m_edit->update();
    m_prev->setEnabled(m_nPage > 0);
    m_next->setEnabled(m_nPage < m_nPageCount - 1);
    if (IStencilView* view = m_targets.view ? m_targets.view() : nullptr)
        view->SetPage(m_nPage);
}

void CdlgTowColorPageCtrl::OnEditChanged(const QString& text)
{
    if (m_writing)
        return;
    // As the number at the start of the text reads: nothing typed is 0.
    int number = 0;
    const QString t = text.trimmed();
    int i = 0;
    // Stopping after nine digits keeps the number within int. isDigit and digitValue also accept
    // full-width digits.
    while (i < t.size() && t[i].isDigit() && i < 9)
        number = number * 10 + t[i++].digitValue();
    // Text that already means the current page stays as typed, so "03" may remain on page 3.
    if (number == m_nPage + 1)
        return;
    // The inner max keeps the upper bound from falling below 0 when there are no pages, as clamp
    // requires. With 12 pages, "15" gives min(14, 11) = 11, the last page; an empty field gives -1
    // and so page index 0.
    const int page = std::clamp(number - 1, 0, std::max(0, m_nPageCount - 1));
    if (page != m_nPage) {
        m_nPage = page;
        Update();
        return;
    }
    // The page stays but the text names another, such as "15" typed on the last of 12 pages. The
    // field is set back to "12", and the cursor is read first because setText moves it to the end.
    m_writing = true;
    const int cursor = m_edit->cursorPosition();
    m_edit->setText(QString::number(m_nPage + 1));
    m_edit->setCursorPosition(std::min(cursor, int(m_edit->text().size())));
    m_writing = false;
}

void CdlgTowColorPageCtrl::FirstPage()
{
    m_nPage = 0;
    Update();
}

void CdlgTowColorPageCtrl::PreviousPage()
{
    if (m_nPage > 0)
        --m_nPage;
    Update();
}

void CdlgTowColorPageCtrl::NextPage()
{
    if (m_nPage < m_nPageCount - 1)
        ++m_nPage;
    Update();
}

void CdlgTowColorPageCtrl::LastPage()
{
    m_nPage = std::max(0, m_nPageCount - 1);
    Update();
}
