#pragma once

// The product-parts palette (bar 11702): the pictures of "商品画像", each
// with the text of its "<name>.txt" as description under the tiles.

#include "app/qelPictureToolBar.h"

class qelPartsToolBar : public qelPictureToolBar {
    Q_OBJECT
public:
    qelPartsToolBar();

    const char* GetClassName() const override { return "qelPartsToolBar"; }
    // Bitmaps, then "*.jpg", then "*.jpeg" files; the first tile selected.
    BOOL ListPictures(const char* folder) override;
    BOOL BeginDrag(kvoGraphicObject* object, int count) override;
    // The selected tile's title, its name when it has none, else nothing.
    void ShowDescription() override;
    QPlainTextEdit* GetDescriptionEdit() const { return m_pDescription; }
};
