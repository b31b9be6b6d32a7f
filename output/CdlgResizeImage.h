#pragma once

// "画像サイズの変更": before a large picture is edited, the user chooses to
// reduce it for print (long side 1,400 pixels), for the web (384) or to
// keep it. The choice is read after the run, whatever it returned; a
// cancelled question keeps the size.

#include "output/PictureEditModal.h"

class QRadioButton;

class CdlgResizeImage : public CPictureEditModal {
    Q_OBJECT
public:
    explicit CdlgResizeImage(QWidget* parent = nullptr);

    // 0 keep the size, 1 print, 2 web.
    int m_nChoice = 0;

    void OnOK();
    void OnCancel();

protected:
    bool OnInitDialog() override;
    void OnCloseBox() override { OnCancel(); }

private:
    QRadioButton* m_pPrint;
    QRadioButton* m_pWeb;
    QRadioButton* m_pKeep;
};
