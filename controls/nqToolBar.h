#pragma once

// The main window's top tool bar: the editing commands as picture buttons
// and the zoom list, all drawn from the bitmap files of one folder.

#include "controls/CBar3DQZ.h"

class nqToolBar : public CBar3DQZ {
    Q_OBJECT
public:
    explicit nqToolBar(QWidget* parent = nullptr);

    // Builds the bar from the pictures in folder (ending in a separator);
    // by default the TOOLBAR folder beside the program. Missing pictures are
    // reported one by one and leave their item without them.
    BOOL SetupMainToolBar(QWidget* parent, const CString& folder = CString());

    void OnItemClicked(int index) override;

    // The picture of path, or a message and null when the file is missing.
    CBarPicture LoadToolbarPicture(const CString& path);
    BOOL AddImageSeparatorChecked(const CString& path);

    // The folder of the program file.
    static CString DefaultFolder();
};

// The folder part of a program path (code page 932), cut at its last
// separator without splitting a double-byte character; empty without one.
CString GetModuleFolder(const CString& programPath);
