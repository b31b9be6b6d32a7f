/*
 * Pushes and pops Qt's override cursor, doing nothing when the application object is no
 * QApplication.
 */
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QCursor>

void BeginWaitCursor()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void EndWaitCursor()
{
    // An end without a matching begin is ignored.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}
