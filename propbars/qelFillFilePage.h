/*
 * Offers the tab a texture for a chosen picture file, held by the page itself and changed in place
 * by each pick.
 */
#pragma once

// The page "ﾌｧｲﾙ": a texture that tiles a picture file the user picks.

#include "controls/CExtFileDialog.h"
#include "drawing/model/kvoTextureDraw.h"
#include "propbars/qelFillTab.h"

class QLineEdit;
class QPushButton;

class qelFileNamePage : public qelFillTabPage {
    Q_OBJECT
public:
    static constexpr UINT kBrowseId = 111;
    static constexpr UINT kNameId = 112;

    explicit qelFileNamePage(QWidget* parent = nullptr);
    void SetFill(kvoFillDraw* fill) override;
    void ResetSelection() override;
    void OnBrowse();

    kvoTextureDraw* GetTexture() { return &m_texture; }
    QPushButton* GetBrowseButton() const { return m_pBrowse; }
    QLineEdit* GetNameField() const { return m_pName; }

private:
    // Both are NULL until the first ResetSelection; as children of the page they are deleted by
    // Qt.
    QPushButton* m_pBrowse = nullptr;
    QLineEdit* m_pName = nullptr;
    kvoTextureDraw m_texture;
};
