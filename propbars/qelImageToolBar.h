#pragma once

// The bar of a selected picture: its frame line, and the replacement of its
// picture by another file while the object keeps its place, size and frame.

#include "propbars/qelDialogBar.h"

class QPushButton;

// Whether a picture file of this name and size in bytes is too big to be
// pasted: the limits go by the name's ending, in any case; other endings
// have none.
BOOL IsPictureTooBig(const char* name, unsigned long long size);
// Opens the file and checks its size, telling the user why it cannot be
// used; TRUE when it can.
BOOL CheckPictureFile(const char* path);
// Whether the file reads as a picture at all.
BOOL CanLoadPicture(const char* path);
// The name ends in ".WMF", ".EMF" or ".DXF", in any case.
BOOL IsMetafileName(const char* name);

class qelImageToolBar : public qelDrawToolBar {
    Q_OBJECT
public:
    qelImageToolBar() : qelDrawToolBar(0x103) { m_bDarkLook = TRUE; }
    const char* GetClassName() const override { return "qelImageToolBar"; }
    void EnableControls(BOOL enable) override;
    void CreateControls() override;
    void Apply(qelOwnedPtrArray<kvoGraphicObject>& targets) override;
    void UpdateFromSelection(qelOwnedPtrArray<kvoGraphicObject>& targets) override;
    // "画像ファイル入替...".
    void OnReplace();

    QPushButton* GetReplaceButton() const { return m_pReplace; }
    const CString& GetPath() const { return m_strPath; }

private:
    // Where the file dialog starts; FALSE when the user cancelled the
    // folder choice.
    BOOL ChooseStartFolder(CString& folder);

    QPushButton* m_pReplace = nullptr;
    // The picture file between the bar's steps.
    CString m_strPath;
};
