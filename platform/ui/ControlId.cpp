/*
 * Keeps a control's id in a dynamic property of the widget itself, so the id goes away with the
 * widget.
 */
#include "platform/ui/ControlId.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kIdProperty = "qelCtrlId";
}

void SetDlgCtrlID(QWidget* w, int id)
{
    if (w)
        w->setProperty(kIdProperty, id);
}

int GetDlgCtrlID(const QWidget* w)
{
    return w ? w->property(kIdProperty).toInt() : 0;
}

QWidget* GetDlgItem(const QWidget* parent, int id)
{
    if (!parent)
        return nullptr;
    // Id 0 matches the first child that was never given an id.
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (GetDlgCtrlID(child) == id)
            return child;
    return nullptr;
}
