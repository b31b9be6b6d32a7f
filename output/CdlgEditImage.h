#pragma once

// "画像編集（色調補正）": the picture editor's second stage. It shows the
// picture as handed in ("元画像") and as corrected ("加工後"), with a
// brightness slider of five steps and a change to one colour (none, blue,
// grey, red). "チラシに貼り付け" ends the editor with the corrected picture,
// "<<<切り抜き・回転に戻る" goes back to the first stage and "キャンセル"
// ends the editor.

#include "output/CPictureCorrector.h"
#include "output/PictureEditModal.h"
#include "platform/text/CString.h"

#include <QFrame>

class CBitmap;
class QRadioButton;
class QSlider;

// One of the two pictures, fitted into the pane with its proportions.
class CdlgImage : public QFrame {
    Q_OBJECT
public:
    explicit CdlgImage(QWidget* parent = nullptr);
    // Kept, not owned; NULL leaves the picture as it was.
    void SetBitmap(CBitmap* bitmap);
    // Where the picture lands in the client area.
    static QRect FitRect(int clientWidth, int clientHeight, int bitmapWidth, int bitmapHeight);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CBitmap* m_pBitmap = nullptr;
};

class CdlgEditImage : public CPictureEditModal {
    Q_OBJECT
public:
    explicit CdlgEditImage(QWidget* parent = nullptr);

    void SetSourceFile(const CString& path) { m_strSourceFile = path; }
    // The corrected picture as a BMP after IDOK.
    CString GetResultFile() const { return m_strResultFile; }

    // The slider at position 0 ... 4 (brightness -2 ... +2).
    void OnBrightness(int position);
    // A radio button or its swatch: IDC_EI_NONE, _BLUE, _GREY or _RED.
    void OnColour(int id);
    void OnPaste();
    void OnBack();
    void OnCancel();

    CdlgImage* GetSourcePane() const { return m_pSource; }
    CdlgImage* GetResultPane() const { return m_pResult; }
    QSlider* GetSlider() const { return m_pSlider; }
    CPictureCorrector& GetCorrector() { return m_corrector; }
    bool IsModified() const { return m_bModified; }
    int GetTint() const;

    bool m_bBlue = false;
    bool m_bGrey = false;
    bool m_bRed = false;
    bool m_bExitConfirmed = false;

protected:
    bool OnInitDialog() override;
    void OnCloseBox() override { OnCancel(); }
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ApplyTint();
    void Repaint();
    QRect SwatchRect(int radioId) const;

    CdlgImage* m_pSource = nullptr;
    CdlgImage* m_pResult = nullptr;
    QSlider* m_pSlider = nullptr;
    CString m_strSourceFile;
    CString m_strResultFile;
    CPictureCorrector m_corrector;
    bool m_bModified = false;
};
