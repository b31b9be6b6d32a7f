#pragma once

// The page "ﾌｧｲﾙ": a texture that tiles a picture file the user picks.

#include "drawing/model/kvoTextureDraw.h"
#include "propbars/qelFillTab.h"

class QLineEdit;
class QPushButton;
struct FileDialogCall;

// The picture-file dialog run: the dialog never offers a sizing frame,
// whatever flags its caller set (the flags as run stay in call).
constexpr DWORD OFN_ENABLESIZING = 0x00800000;
class CViewFileDialog {
public:
    explicit CViewFileDialog(const FileDialogCall& call);
    ~CViewFileDialog();
    // IDOK with the path in GetPathName, else IDCANCEL.
    int DoModal();
    const FileDialogCall& GetOFN() const;
    FileDialogCall& GetOFN();
    CString GetPathName() const { return m_strPath; }

private:
    std::unique_ptr<FileDialogCall> m_pCall;
    CString m_strPath;
};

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
    QPushButton* m_pBrowse = nullptr;
    QLineEdit* m_pName = nullptr;
    kvoTextureDraw m_texture;
};
