#pragma once

// The fill control of the drawing bars (item 732). The bars only show a fill
// in it, read its fill and hear when the user chose one. The bars make the
// swatch with its drop-down palette (qelFillSelectCtrl); tests put a plain
// one of their own in through SetFillSwatchFactory.

#include "platform/base/Types.h"

#include <QWidget>

#include <memory>

class kvoFillDraw;

class qelFillSwatch : public QWidget {
    Q_OBJECT
public:
    explicit qelFillSwatch(QWidget* parent = nullptr);
    ~qelFillSwatch() override;

    // Keeps a clone; NULL is no fill, shown as "透明".
    virtual void SetFill(const kvoFillDraw* fill);
    // Not owned by the caller; NULL for no fill.
    virtual kvoFillDraw* GetFill() const { return m_pFill.get(); }

signals:
    // The user chose a fill (the bars' message 0x0405); id is the swatch's.
    void fillChosen(int id);

protected:
    void paintEvent(QPaintEvent* event) override;

    std::unique_ptr<kvoFillDraw> m_pFill;
};

using qelFillSwatchFactory = qelFillSwatch* (*)(QWidget* parent);
// NULL puts the palette swatch back; returns the factory it replaces.
qelFillSwatchFactory SetFillSwatchFactory(qelFillSwatchFactory factory);
qelFillSwatch* CreateFillSwatch(QWidget* parent);
