#include "app/qelMainFrame.h"

#include "resources/AppIds.h"
#include "resources/MainMenu.h"
#include "resources/DocumentIds.h"
#include "resources/navi/NaviIds.h"
#include "drawing/view/kvoView.h"

#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The keys' commands the menu bar does not carry.
constexpr UINT ID_NEXT_PANE = 57680;
constexpr UINT ID_PREV_PANE = 57681;

void ForEachCommandEntry(QMenu* menu, const std::function<void(QAction*)>& f)
{
    for (QAction* a : menu->actions()) {
        if (a->menu())
            ForEachCommandEntry(a->menu(), f);
        else if (!a->isSeparator() && a->data().toUInt() != 0)
            f(a);
    }
}

} // namespace

void qelMainFrame::CreateMainMenu(QWidget* toolBar)
{
    // The menu bar stands above the main tool bar, both in the window's top
    // slot.
    auto* top = new QWidget(this);
    auto* layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QMenuBar(top);
    bar->setNativeMenuBar(false);
    LoadMainMenu(bar);
    const QColor back(kMainMenuBackground & 0xFF, (kMainMenuBackground >> 8) & 0xFF, (kMainMenuBackground >> 16) & 0xFF);
    bar->setStyleSheet(QString("QMenuBar { background-color: %1; }").arg(back.name()));
    bar->setAccessibleName(QString::fromUtf8("メニュー バー"));
    layout->addWidget(bar);
    if (toolBar)
        layout->addWidget(toolBar);
    setMenuWidget(top);

    for (QAction* popup : bar->actions()) {
        QMenu* menu = popup->menu();
        if (!menu)
            continue;
        // The favourites submenu is made anew as the menu bar is entered.
        connect(menu, &QMenu::aboutToShow, this, [this] { RebuildFavoritesMenu(); });
        // Entries are brought up to date as their popup opens; one nobody
        // handles is greyed.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenuCmdUI(menu, &m_route); });
        for (QAction* sub : menu->actions())
            if (QMenu* inner = sub->menu())
                connect(inner, &QMenu::aboutToShow, this, [this, inner] { UpdateMenuCmdUI(inner, &m_route); });
        ForEachCommandEntry(menu, [this](QAction* a) {
            connect(a, &QAction::triggered, this, [this, a] { OnCommand(a->data().toUInt()); });
        });
    }

}

void qelMainFrame::CreateAccelerators()
{
    // The frame's keys; each sends its command along the route, where a
    // command nobody handles does nothing. Ctrl+N, like Ctrl+L, enters and
    // leaves the two-colour output: 新規作成 only shows the key's text.
    const struct {
        QKeyCombination keys;
        UINT id;
    } table[] = {
        {Qt::Key_Escape, ID_ESCAPE},
        {Qt::Key_F2, ID_KVO_REPEAT_TOOL},
        {Qt::Key_Delete, ID_EDIT_CLEAR},
        {Qt::CTRL | Qt::Key_C, ID_EDIT_COPY},
        {Qt::CTRL | Qt::Key_X, ID_EDIT_CUT},
        {Qt::CTRL | Qt::Key_V, ID_EDIT_PASTE},
        {Qt::CTRL | Qt::Key_Y, ID_EDIT_REDO},
        {Qt::CTRL | Qt::Key_Z, ID_EDIT_UNDO},
        {Qt::CTRL | Qt::Key_A, ID_EDIT_SELECT_ALL},
        {Qt::CTRL | Qt::Key_P, ID_FILE_PRINT},
        {Qt::CTRL | Qt::Key_S, ID_FILE_SAVE},
        {Qt::CTRL | Qt::Key_I, ID_SAVE_IMAGE},
        {Qt::CTRL | Qt::Key_O, ID_FILE_OPEN},
        {Qt::CTRL | Qt::Key_U, ID_DESELECT},
        {Qt::CTRL | Qt::Key_B, ID_TOOL_SELECT},
        {Qt::CTRL | Qt::Key_J, ID_ORDER_FORWARD},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_J, ID_ORDER_TOP},
        {Qt::CTRL | Qt::Key_K, ID_ORDER_BACKWARD},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_K, ID_ORDER_BOTTOM},
        {Qt::Key_F8, ID_GRID_SNAP},
        {Qt::Key_Home, ID_FIT_PAGE},
        {Qt::Key_F1, ID_HELP_MANUAL},
        {Qt::Key_F6, ID_NEXT_PANE},
        {Qt::SHIFT | Qt::Key_F6, ID_PREV_PANE},
        {Qt::CTRL | Qt::Key_N, ID_NAVI_TWOCOLOUR},
        {Qt::CTRL | Qt::Key_L, ID_NAVI_TWOCOLOUR},
        {Qt::Key_PageUp, ID_ZOOM_IN},
        {Qt::Key_PageDown, ID_ZOOM_OUT},
    };
    for (const auto& k : table) {
        auto* shortcut = new QShortcut(QKeySequence(k.keys), this);
        shortcut->setObjectName(QString::number(k.id));
        const UINT id = k.id;
        connect(shortcut, &QShortcut::activated, this, [this, id] {
            // In the page's text input, F2 stays the input's own key, and
            // Esc on an empty input hands the keys back to the page first.
            QPlainTextEdit* input = m_pView ? m_pView->GetTextInput() : nullptr;
            if (input && input->isVisible() && input->hasFocus()) {
                if (id == ID_KVO_REPEAT_TOOL)
                    return;
                if (id == ID_ESCAPE && input->toPlainText().isEmpty())
                    m_pView->setFocus();
            }
            // Esc during a drag from the palette bar only ends the drag,
            // whatever tool is current.
            if (id == ID_ESCAPE && TakePaletteDrag())
                return;
            OnCommand(id);
        });
    }
}

QMenuBar* qelMainFrame::GetMainMenu() const
{
    return menuWidget() ? menuWidget()->findChild<QMenuBar*>(QString::number(IDR_MAINFRAME)) : nullptr;
}
