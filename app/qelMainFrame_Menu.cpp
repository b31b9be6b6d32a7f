#include "app/qelMainFrame.h"

#include "resources/AppIds.h"
#include "resources/MainMenu.h"

#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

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

    // The open entry of the menu opens a file as the open command does.
    m_appCommands.MapCommand(ID_MENU_FILE_OPEN, [this](UINT) { OnCommand(ID_FILE_OPEN); });
    // Keys of the menu's commands that have handlers here; Ctrl+Z is still
    // the view's own key.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_U), this), &QShortcut::activated, this,
            [this] { OnCommand(ID_DESELECT); });
}

QMenuBar* qelMainFrame::GetMainMenu() const
{
    return menuWidget() ? menuWidget()->findChild<QMenuBar*>(QString::number(IDR_MAINFRAME)) : nullptr;
}
