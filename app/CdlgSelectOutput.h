#pragma once

// Before a print or export in the two-colour mode: which image goes out,
// the page as it prints or a plate master, each shown as a thumbnail. And
// the mode's help window "画像が荒れる場合は".

#include "platform/base/Geometry.h"
#include "platform/base/Types.h"
#include "resources/TwoColorIds.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class CBitmap;
class CTwoColorSeparator;
class QRadioButton;

// Where a picture of size lands in frame: fitted with its aspect kept and
// centred along the side with room to spare.
CRect FitThumbnail(CSize picture, const CRect& frame);

// A frame showing a bitmap (not owned) as a thumbnail, with a one-pixel
// rectangle around it.
class CStencilThumbnail : public QWidget {
    Q_OBJECT
public:
    explicit CStencilThumbnail(QWidget* parent = nullptr);
    void SetBitmap(CBitmap* bitmap);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CBitmap* m_pBitmap = nullptr;
};

// The runner of the choice dialogs in place of exec(); tests answer them.
using OutputChoicePresenter = std::function<int(QDialog& dialog)>;
OutputChoicePresenter SetOutputChoicePresenter(OutputChoicePresenter presenter);

class CdlgSelectOutputStencil : public QDialog {
    Q_OBJECT
public:
    explicit CdlgSelectOutputStencil(QWidget* parent = nullptr);
    int DoModal();

    // 0 as printed, 2 the red plate ("色1　版下"), 1 the colour-2 plate.
    int m_nSelect = 0;
    // Owned by the separation engine.
    CBitmap* m_pPreview = nullptr;
    CBitmap* m_pRedPlate = nullptr;
    CBitmap* m_pBasePlate = nullptr;

private:
    CStencilThumbnail* m_thumbs[3];
    QRadioButton* m_radios[3];
};

class CdlgSelectOutputSingle : public QDialog {
    Q_OBJECT
public:
    explicit CdlgSelectOutputSingle(QWidget* parent = nullptr);
    int DoModal();

    // 0 as printed, 1 the plate master.
    int m_nSelect = 0;
    CBitmap* m_pPreview = nullptr;
    CBitmap* m_pMonochrome = nullptr;

private:
    CStencilThumbnail* m_thumbs[2];
    QRadioButton* m_radios[2];
};

// Before a print or export in the mode: asks which image goes out (two
// colours: the page or a plate master; one ink other than black: the page or
// its master) and sets the engine for it. IDOK, or IDCANCEL to stop the
// output. A black single ink goes out as it is, without asking.
int AskStencilOutput(QWidget* parent, CTwoColorSeparator& engine);

// Modeless; the frame makes it once and afterwards only shows it.
class CdlgStencilHelp : public QDialog {
    Q_OBJECT
public:
    explicit CdlgStencilHelp(QWidget* parent = nullptr);
};
