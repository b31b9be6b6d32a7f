/*
 * Asks for a colour, through the installed hook if there is one, else with a modal QColorDialog.
 */
#include "platform/ui/ColorDialog.h"

#include <QColorDialog>
#include <QPointer>

namespace {

ColorDialogHook& Hook()
{
    static ColorDialogHook hook;
    return hook;
}

} // namespace

ColorDialogHook SetColorDialogHook(ColorDialogHook hook)
{
    ColorDialogHook old = std::move(Hook());
    Hook() = std::move(hook);
    return old;
}

BOOL RunColorDialog(const ColorDialogCall& call, COLORREF* chosen)
{
    if (Hook())
        return Hook()(call, chosen);
    // COLORREF holds red in the low byte: 0x0000FF opens the dialog on pure red (255, 0, 0).
    const COLORREF c = call.initial;
    // On the heap: the owner may go while the dialog runs, taking it along.
    QPointer<QColorDialog> dialog = new QColorDialog(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)),
                                                     call.owner);
    const int result = dialog->exec();
    // Null here means the owner was destroyed during exec() and deleted the dialog with it, so
    // there is nothing left to read or delete.
    if (!dialog)
        return FALSE;
    const QColor picked = dialog->selectedColor();
    delete dialog;
    if (result != QDialog::Accepted || !picked.isValid())
        return FALSE;
    if (chosen)
        *chosen = COLORREF(picked.red()) | COLORREF(picked.green()) << 8 | COLORREF(picked.blue()) << 16;
    return TRUE;
}
