#include "propbars/qelFillSelectCtrl.h"

#include "drawing/model/kvoFillDraw.h"
#include "drawing/view/kvoColorDrawing.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "propbars/qelBarTemplate.h"
#include "propbars/qelFillTab.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

// The classic metrics the swatch is measured with: edges of 2 pixels,
// scroll thumbs of 17.
constexpr int kEdge = 2;
constexpr int kThumb = 17;

struct PaletteLayout {
    int cx, cy;
    QRect tab, ok, cancel;  // dialog units
};

const PaletteLayout kLayout280{143, 144, {7, 7, 129, 112}, {31, 123, 50, 14}, {86, 123, 50, 14}};
const PaletteLayout kLayout305{167, 144, {7, 7, 153, 112}, {55, 123, 50, 14}, {110, 123, 50, 14}};

QRect ToPixels(const QWidget* w, const QRect& du)
{
    return DialogUnitsToPixels(w, du.x(), du.y(), du.width(), du.height());
}

} // namespace

QPoint qelPlaceFillPopup(const QRect& button, const QSize& palette, const QSize& virtualScreen)
{
    const int bottom = button.top() + button.height();
    int x = button.left();
    if (button.left() + palette.width() > virtualScreen.width())
        x = virtualScreen.width() - palette.width();
    int y = bottom;
    if (bottom + palette.height() + 20 > virtualScreen.height())
        y = button.top() - palette.height();
    return QPoint(x, y);
}

QPoint qelPlaceFillPopup2(const QRect& button, const QSize& palette, const QRect& workArea)
{
    const int right = workArea.left() + workArea.width();
    const int workBottom = workArea.top() + workArea.height();
    const int bottom = button.top() + button.height();
    int x = button.left();
    if (button.left() + palette.width() > right)
        x = right - palette.width();
    int y = bottom;
    if (bottom + palette.height() > workBottom)
        y = button.top() - palette.height();
    return QPoint(x, y);
}

// --- the swatch --------------------------------------------------------------------

qelFillSelectCtrl::qelFillSelectCtrl(QWidget* parent) : qelFillSwatch(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    SetWindowSize();
}

qelFillSelectCtrl::~qelFillSelectCtrl()
{
    delete m_pPopup;
}

void qelFillSelectCtrl::SetWindowSize()
{
    const int arrow = std::max(kThumb, 5 * kEdge);
    const int h = arrow + 2 * kEdge;
    const int w = std::max(width(), 2 * (arrow + kEdge));
    m_bSizing = TRUE;
    resize(w, h);
    m_bSizing = FALSE;
    m_rcArrow = RECT{w - arrow - kEdge, kEdge, w - kEdge, h - kEdge};
}

void qelFillSelectCtrl::resizeEvent(QResizeEvent*)
{
    // A layout that sizes the swatch as a plain item gets the swatch's own size back.
    if (!m_bSizing)
        SetWindowSize();
}

qelFillSelectPopup* qelFillSelectCtrl::NewPopup()
{
    return new qelFillSelectPopup(this, 280);
}

qelFillSelectPopup* qelFillSelectCtrl2::NewPopup()
{
    return new qelFillSelectPopup2(this);
}

void qelFillSelectCtrl::OnClicked()
{
    if (m_pPopup)
        return;
    QPointer<qelFillSelectCtrl> self(this);
    QPointer<qelFillSelectPopup> popup = NewPopup();
    m_pPopup = popup;
    update();
    popup->OnInitDialog();
    // The palette runs in a loop of its own rather than exec(): a dialog
    // opened from a page hides the popup for a while, which would end exec.
    QEventLoop loop;
    connect(popup, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(popup, &QObject::destroyed, &loop, &QEventLoop::quit);
    popup->show();
    loop.exec(QEventLoop::DialogExec);
    if (!self)
        return;
    if (popup && popup->result() == QDialog::Accepted) {
        kvoFillDraw* chosen = popup->GetFill();
        m_pFill.reset(chosen ? chosen->Clone() : nullptr);
        emit fillChosen(GetDlgCtrlID(this));
        if (!self)
            return;
    }
    delete popup;
    m_pPopup = nullptr;
    m_bPressed = FALSE;
    update();
}

void qelFillSelectCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        qelFillSwatch::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_bPressed = TRUE;
    repaint();
    OnClicked();
}

void qelFillSelectCtrl::mouseReleaseEvent(QMouseEvent*)
{
    if (m_bPressed) {
        m_bPressed = FALSE;
        update();
    }
}

void qelFillSelectCtrl::keyPressEvent(QKeyEvent* event)
{
    // The keyboard opens the palette as a push button would.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Down) {
        OnClicked();
        return;
    }
    qelFillSwatch::keyPressEvent(event);
}

void qelFillSelectCtrl::paintEvent(QPaintEvent*)
{
    QImage image(size(), QImage::Format_RGB32);
    const bool enabled = isEnabled();
    const bool pushed = m_pPopup || m_bPressed;
    const QRect arrow(QPoint(m_rcArrow.left, m_rcArrow.top), QPoint(m_rcArrow.right - 1, m_rcArrow.bottom - 1));
    QRect area(QPoint(kEdge, kEdge), QPoint(arrow.left() - 1, height() - kEdge - 1));
    {
        QPainter p(&image);
        p.fillRect(image.rect(), kvoSysColor::BtnFace);
        kvoDrawEdge(&p, image.rect(), FALSE);
        kvoDrawEdge(&p, arrow, !pushed);
        const QPoint c = arrow.center() + (pushed ? QPoint(1, 1) : QPoint(0, 0));
        QPolygon tri;
        tri << QPoint(c.x() - 3, c.y() - 1) << QPoint(c.x() + 3, c.y() - 1) << QPoint(c.x(), c.y() + 2);
        p.setPen(Qt::NoPen);
        p.setBrush(enabled ? kvoSysColor::BtnText : kvoSysColor::BtnShadow);
        p.drawPolygon(tri);
        if (m_pFill) {
            if (enabled || FillsWhenDisabled())
                qelPaintFill(&p, area, m_pFill.get());
            else
                p.fillRect(area, kvoSysColor::BtnFace);
        }
        if (hasFocus()) {
            area.adjust(1, 1, -1, -1);
            QPen pen(kvoSysColor::BtnText, 1, Qt::DotLine);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(area.adjusted(0, 0, -1, -1));
        }
        if (!m_pFill) {
            p.fillRect(area, enabled ? kvoSysColor::Window : kvoSysColor::BtnFace);
            p.setFont(font());
            p.setPen(enabled ? kvoSysColor::WindowText : kvoSysColor::GrayText);
            p.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("透明"));
        }
    }
    QPainter(this).drawImage(0, 0, image);
}

// --- the palettes ------------------------------------------------------------------

qelFillSelectPopup::qelFillSelectPopup(qelFillSelectCtrl* owner, UINT templateId)
    : qelFillSelectPopup(owner, templateId, new qelFillTab)
{
}

qelFillSelectPopup::qelFillSelectPopup(qelFillSelectCtrl* owner, UINT templateId, qelFillTab* tab)
    : QDialog(owner, Qt::Popup | Qt::FramelessWindowHint), m_pOwner(owner), m_pTab(tab)
{
    setAccessibleName(QStringLiteral("塗りつぶしの選択"));
    setFocusPolicy(Qt::StrongFocus);
    const PaletteLayout& layout = templateId == 305 ? kLayout305 : kLayout280;
    resize(ToPixels(this, QRect(0, 0, layout.cx, layout.cy)).size());
    m_pTab->setParent(this);
    SetDlgCtrlID(m_pTab, int(kTabId));
    m_pTab->setGeometry(ToPixels(this, layout.tab));
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    SetDlgCtrlID(m_pOk, IDOK);
    m_pOk->setAccessibleName(QStringLiteral("OK"));
    m_pOk->setGeometry(ToPixels(this, layout.ok));
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    SetDlgCtrlID(m_pCancel, IDCANCEL);
    m_pCancel->setAccessibleName(QStringLiteral("キャンセル"));
    m_pCancel->setGeometry(ToPixels(this, layout.cancel));
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    qApp->installEventFilter(this);
    m_reshow.setInterval(200);
    connect(&m_reshow, &QTimer::timeout, this, [this] { ShowAgainWhenFree(); });
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

qelFillSelectPopup::~qelFillSelectPopup() = default;

qelFillSelectPopup2::qelFillSelectPopup2(qelFillSelectCtrl* owner) : qelFillSelectPopup(owner, 305, new qelFillTab2)
{
}

kvoFillDraw* qelFillSelectPopup::GetFill() const
{
    return m_pTab ? m_pTab->GetHeldFill() : nullptr;
}

QPoint qelFillSelectPopup::Place(const QRect& button) const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize limits = screen ? screen->virtualSize() : QSize(1920, 1080);
    return qelPlaceFillPopup(button, size(), limits);
}

QPoint qelFillSelectPopup2::Place(const QRect& button) const
{
    const QScreen* screen = QGuiApplication::screenAt(button.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1040);
    return qelPlaceFillPopup2(button, size(), work);
}

void qelFillSelectPopup::closeEvent(QCloseEvent* event)
{
    // A dialog a page opens over the palette (another colour, a picture
    // file) takes the mouse away from it; the palette waits for its answer
    // instead of ending.
    if (HasNestedDialog()) {
        m_bHiddenForDialog = TRUE;
        event->accept();
        // Should the dialog never show, or go without a word, the palette
        // must not stay hidden with its loop running.
        m_reshow.start();
        return;
    }
    QDialog::closeEvent(event);
}

void qelFillSelectPopup::ShowAgainWhenFree()
{
    std::erase_if(m_nested, [](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
    if (!m_bHiddenForDialog || !m_nested.empty())
        return;
    m_bHiddenForDialog = FALSE;
    m_reshow.stop();
    show();
}

bool qelFillSelectPopup::HasNestedDialog()
{
    std::erase_if(m_nested, [](const QPointer<QWidget>& w) { return !w; });
    return !m_nested.empty();
}

bool qelFillSelectPopup::eventFilter(QObject* watched, QEvent* event)
{
    // Note the modal dialogs that open over the palette while it runs, from
    // their polish on: showing them closes the palette's popup before their
    // own show event comes.
    const QEvent::Type type = event->type();
    if (watched != this && watched->isWidgetType() &&
        (type == QEvent::Polish || type == QEvent::Show || type == QEvent::Hide)) {
        auto* w = static_cast<QWidget*>(watched);
        const auto known = std::find(m_nested.begin(), m_nested.end(), w);
        if (type == QEvent::Hide) {
            const bool wasKnown = known != m_nested.end();
            if (wasKnown)
                m_nested.erase(known);
            // The last dialog over the palette went: the palette comes back.
            if (wasKnown && m_bHiddenForDialog)
                QTimer::singleShot(0, this, [this] { ShowAgainWhenFree(); });
        } else if (known == m_nested.end() && w->isWindow() && w->windowType() != Qt::Popup &&
                   w->windowType() != Qt::ToolTip && w->isModal()) {
            m_nested.emplace_back(w);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void qelFillSelectPopup::paintEvent(QPaintEvent*)
{
    // The palette has no caption, only the raised frame of a modal window.
    QPainter p(this);
    kvoDrawEdge(&p, rect(), TRUE);
}

void qelFillSelectPopup::OnInitDialog()
{
    // The tabs first: their row may widen the palette, which is then
    // placed whole where it fits on the screen.
    const int tabWidth = m_pTab->width();
    m_pTab->Initialize();
    Widen(m_pTab->width() - tabWidth);
    PlaceByOwner();
    m_pTab->SetFill(m_pOwner ? m_pOwner->GetFill() : nullptr);
}

void qelFillSelectPopup::Widen(int grown)
{
    if (grown <= 0)
        return;
    resize(width() + grown, height());
    for (QWidget* button : {static_cast<QWidget*>(m_pOk), static_cast<QWidget*>(m_pCancel)})
        button->move(button->x() + grown / 2, button->y());
}

void qelFillSelectPopup::PlaceByOwner()
{
    if (m_pOwner)
        move(Place(QRect(m_pOwner->mapToGlobal(QPoint(0, 0)), m_pOwner->size())));
}

void qelFillSelectPopup::showEvent(QShowEvent* event)
{
    // The style's polish at the first show may set the tabs wider than
    // measured before: the palette grows and is placed again.
    if (const int grown = m_pTab->FitTabRow(); grown > 0) {
        Widen(grown);
        PlaceByOwner();
    }
    QDialog::showEvent(event);
}
