#pragma once

// The perspective palette (bar 1337): the bitmaps of "パース図", which the
// perspective extraction renders.

#include "app/qelPictureToolBar.h"

class qelPerszuToolBar : public qelPictureToolBar {
    Q_OBJECT
public:
    qelPerszuToolBar();

    const char* GetClassName() const override { return "qelPerszuToolBar"; }
    // The bitmaps only, without titles; selects nothing.
    BOOL ListPictures(const char* folder) override;
};
