#pragma once

// Renders the first perspective scene (*.xvb) of "パース図" into a bitmap
// beside it, through the two outside 3-D libraries: the scene library
// reports the views, background image and colour, the z-buffer library
// renders view 0 at 1000 x 750. Neither ships with the program; their file
// names are settings, and a missing one is reported.

#include "platform/text/CString.h"

class QWidget;

struct qelPerspectiveSetup {
    CString commonDataFolder;  // with the folder "パース図"
    CString programFolder;     // tried first for the libraries
    CString zbufferLibrary;    // file name or path
    CString sceneLibrary;
    QWidget* mainWindow = nullptr;
};

// The libraries' file names when the settings name none.
constexpr const char* kDefaultZBufferLibrary = "libkeltzbuff.so";
constexpr const char* kDefaultSceneLibrary = "libkelt3d1.so";

// The bitmap's name (no extension) for a view: "パース図" for "現在の視点",
// the name without a leading "QEL", else the name; empty when the name could
// reach outside the folder (a separator, "..") or is empty.
CString PerspectiveBitmapName(const CString& viewName);

void ExtractPerspectiveDrawings(const qelPerspectiveSetup& setup);
