#include "controls/CdlgGraphics.h"

#include "controls/CImageButtonEx.h"
#include "platform/ui/ControlId.h"

#include <QApplication>
#include <QKeyEvent>


const CdlgGraphics::Tool CdlgGraphics::kTools[kCount] = {
    {1548, "文字", 32863, 2093},   {1549, "タイトル", 32864, 2097}, {1550, "引き出し線", 32900, 2101},
    {1551, "直線", 32848, 2105},   {1552, "折れ線", 32877, 2109},   {694, "多角形", 32878, 2113},
    {1553, "四角形", 32849, 2117}, {1554, "角丸", 32851, 2121},     {1555, "楕円形", 32852, 2125},
    {698, "扇形", 32853, 2129},    {699, "弓形", 32854, 2133},      {700, "円弧", 32855, 2137},
};

namespace {

constexpr int kColumns[] = {7, 47, 87};
constexpr int kRows[] = {7, 47, 87, 127};
constexpr int kWidth = 138;
constexpr int kHeight = 204;
// Without its pictures a button still has a place to be pressed in.
constexpr int kFallbackSide = 36;

} // namespace

CdlgGraphics::CdlgGraphics(QWidget* parent, std::function<void(UINT)> send)
    : QWidget(parent, Qt::Tool), m_send(std::move(send))
{
    InstallImageButtonAccessible();
    const QString caption = QStringLiteral("文字・図形");
    setWindowTitle(caption);
    setAccessibleName(caption);
    SetDlgCtrlID(this, int(IDD_GRAPHICS_PICKER));
    for (int i = 0; i < kCount; ++i) {
        const Tool& t = kTools[i];
        auto* b = new CImageButtonEx;
        const int x = kColumns[i % 3], y = kRows[i / 3];
        b->Create(RECT{x, y, x + kFallbackSide, y + kFallbackSide}, this, UINT(t.control));
        b->setAccessibleName(QString::fromUtf8(t.label));
        b->setToolTip(b->accessibleName());
        const UINT n = t.firstBitmap;
        if (b->LoadBitmaps(n, n + 1, n + 2, n + 3, n + 3, n + 3, n + 3, n + 3))
            b->SizeToContent();
        connect(b, &CImageButtonEx::clicked, this, &CdlgGraphics::OnButton);
        m_buttons[i] = b;
    }
    setFixedSize(kWidth, kHeight);
}

CdlgGraphics::~CdlgGraphics() = default;

void CdlgGraphics::OnButton(int control)
{
    UINT command = 0;
    for (int i = 0; i < kCount; ++i) {
        const bool mine = kTools[i].control == control;
        m_buttons[i]->m_bChecked = mine;
        m_buttons[i]->Redraw();
        if (mine)
            command = kTools[i].command;
    }
    // Closed before the command runs, so that the tool starts on the page.
    hide();
    if (command && m_send)
        m_send(command);
}

// It closes as a popup does, yet stays a window of its own: assistive tools
// list no popup among the program's windows.
void CdlgGraphics::showEvent(QShowEvent* event)
{
    qApp->installEventFilter(this);
    QWidget::showEvent(event);
}

void CdlgGraphics::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

bool CdlgGraphics::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        // Escape closes it wherever the focus is, before any key of the
        // window sees it as a shortcut.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            hide();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
        // A click anywhere else closes it and goes on where it was aimed.
        if (auto* w = qobject_cast<QWidget*>(watched); w && w != this && !isAncestorOf(w))
            hide();
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void CdlgGraphics::SelectToolButton(int toolCommand)
{
    for (int i = 0; i < kCount; ++i) {
        m_buttons[i]->m_bChecked = int(kTools[i].command) == toolCommand;
        m_buttons[i]->Redraw();
    }
}
