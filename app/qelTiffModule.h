#pragma once

// The TIFF module "Quarrix20.dll": loaded once at start-up, its entry points
// looked up into one table, freed at exit. A missing export leaves its
// pointer NULL; a caller that finds NULL treats its operation as failed.

#include "platform/base/Types.h"
#include "quarrix/Quarrix.h"

using QuarrixProc = void (*)();

struct QuarrixEntryPoints {
    QuarrixProc pFILEtoDIB_Init = nullptr;
    QuarrixProc pFILEtoDIB_GetPage = nullptr;
    QuarrixProc pFILEtoDIB_Term = nullptr;
    QuarrixProc pFreePageInfo = nullptr;
    QuarrixProc pGetFileColor = nullptr;
    QuarrixProc pGetFileType = nullptr;
    QUARRIX_GetFilePageCnt_t pGetFilePageCnt = nullptr;
    QUARRIX_GetFileInfo_t pGetFileInfo = nullptr;
    QuarrixProc pChangeColor = nullptr;
    QuarrixProc pConvertDIBtoHBITMAP = nullptr;
    QuarrixProc pConvertHBITMAPtoDIB = nullptr;
    QuarrixProc pChangeResolution = nullptr;
    QuarrixProc pChangeSize = nullptr;
    QuarrixProc pMerge = nullptr;
    QuarrixProc pDIBtoFILE_Init = nullptr;
    QuarrixProc pDIBtoFILE_SetPage = nullptr;
    QuarrixProc pDIBtoFILE_Term = nullptr;
    QuarrixProc pGetDIBFromFile = nullptr;
    QuarrixProc pWriteFileFromDIB = nullptr;
    QuarrixProc pConvertFile = nullptr;
    QuarrixProc pCombineFile = nullptr;
    QuarrixProc pConvertDIBtoHBITMAP_BPP1 = nullptr;
    QuarrixProc pGetDIBFromFileForSmallColorView200x200 = nullptr;
    QuarrixProc pFitPage = nullptr;
    QuarrixProc pRotate = nullptr;
};

inline constexpr const char* kTiffModuleName = "Quarrix20.dll";

// TRUE when the module is loaded (already, or now).
BOOL LoadTiffLibrary();
void FreeTiffLibrary();
BOOL IsTiffLibraryLoaded();
// The table; all NULL while the module is not loaded.
const QuarrixEntryPoints& TiffEntryPoints();
