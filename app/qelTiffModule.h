#pragma once

// The TIFF module "Quarrix20.dll": loaded once at start-up, its entry points
// looked up into one table, freed at exit. A missing export leaves its
// pointer NULL; a caller that finds NULL treats its operation as failed.

#include "platform/base/Types.h"
#include "quarrix/Quarrix.h"

using QuarrixProc = void (*)();

struct QuarrixEntryPoints {
    QUARRIX_FILEtoDIB_Init_t pFILEtoDIB_Init = nullptr;
    QUARRIX_FILEtoDIB_GetPage_t pFILEtoDIB_GetPage = nullptr;
    QUARRIX_FILEtoDIB_Term_t pFILEtoDIB_Term = nullptr;
    QUARRIX_FreePageInfo_t pFreePageInfo = nullptr;
    QuarrixProc pGetFileColor = nullptr;
    QuarrixProc pGetFileType = nullptr;
    QUARRIX_GetFilePageCnt_t pGetFilePageCnt = nullptr;
    QUARRIX_GetFileInfo_t pGetFileInfo = nullptr;
    QUARRIX_ChangeColor_t pChangeColor = nullptr;
    QuarrixProc pConvertDIBtoHBITMAP = nullptr;
    QUARRIX_ConvertHBITMAPtoDIB_t pConvertHBITMAPtoDIB = nullptr;
    QUARRIX_ChangeResolution_t pChangeResolution = nullptr;
    QUARRIX_ChangeSize_t pChangeSize = nullptr;
    QuarrixProc pMerge = nullptr;
    QuarrixProc pDIBtoFILE_Init = nullptr;
    QuarrixProc pDIBtoFILE_SetPage = nullptr;
    QuarrixProc pDIBtoFILE_Term = nullptr;
    QuarrixProc pGetDIBFromFile = nullptr;
    QUARRIX_WriteFileFromDIB_t pWriteFileFromDIB = nullptr;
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
