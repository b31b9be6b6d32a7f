// Picture buttons as assistive tools see them: push buttons named by their
// label, checkable, checked while their owner marks them, and pressed by the
// press action as by a click.
#include "controls/CImageButtonEx.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>

namespace {

class ImageButtonAccessible : public QAccessibleWidget {
public:
    // The role is fixed here as Button; the checkable part comes from state(), which reads
    // m_bChecked afresh at each query, so an owner may change that field without telling this
    // object.
    explicit ImageButtonAccessible(CImageButtonEx* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = static_cast<CImageButtonEx*>(widget())->m_bChecked != 0;
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        QWidget* w = widget();
        // An unknown action name or a disabled button is ignored, just as a disabled button takes
        // no mouse click.
        if (name != pressAction() || !w->isEnabled())
            return;
        // The middle of the button, so that the release falls inside it and counts as a click; a
        // button 31 wide gives 15.5.
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        const QPointF global = w->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        // On a release Qt reports the buttons still held, hence NoButton here where the press has
        // LeftButton.
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }
};

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    // Qt asks the factories by class name; null leaves other classes to the remaining factories.
    if (className == QLatin1String("CImageButtonEx"))
        if (auto* button = qobject_cast<CImageButtonEx*>(object))
            return new ImageButtonAccessible(button);
    return nullptr;
}

} // namespace

void InstallImageButtonAccessible()
{
    // A static local is initialised once, so repeated calls install one factory.
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
}
