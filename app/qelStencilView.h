#pragma once

// The view of the two-colour output mode: the separated preview of one page,
// taken from the editing view, which keeps the separation engine. The
// mode's bars reach it through IStencilView; it has no commands of its own.

#include "app/IStencilView.h"
#include "app/qelCmdTarget.h"
#include "platform/base/Geometry.h"
#include "platform/base/Types.h"

#include <QPointer>
#include <QWidget>

class CDC;
class qelView;

class qelStencilView : public QWidget, public IStencilView, public qelCmdTarget {
    Q_OBJECT
public:
    explicit qelStencilView(QWidget* parent = nullptr);

    void SetEditView(qelView* view) { m_pEditView = view; }
    qelView* GetEditView() const { return m_pEditView; }

    // Stored in the editing view's engine, the bitmaps made again, repainted.
    void SetSeparationColors(int output, int mode, int colour1) override;
    void SetPage(int page) override;
    // Which image the next output takes; FALSE when the user cancelled.
    // Two colours: the choice stays for later outputs. One ink other than
    // black: "版下" makes colour 1 black (the caller puts it back).
    BOOL ChooseOutput();

    void OnDraw(CDC* dc);
    // Where a picture of that size goes in a client area: 10 % margins, the
    // aspect kept, centred along the side with room to spare.
    static CRect PreviewRect(CSize client, CSize picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<qelView> m_pEditView;
};
