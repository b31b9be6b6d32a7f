/*
 * Loads the TIFF module on demand, looks its exports up by name into one shared table and passes a
 * part of that table on to the page preview control. The module handle tells whether the table is
 * filled: loading sets the handle first, and freeing empties the table before the handle goes.
 */
#include "app/qelTiffModule.h"

#include "controls/CDialogBMPPreviewCtrl.h"
#include "platform/system/Module.h"

namespace {

HMODULE g_hTiffModule = nullptr;
QuarrixEntryPoints g_entry;

// Needs g_hTiffModule to be set. A missing export stores null, and the cast is unchecked, so the
// slot's type must match the export's real signature.
template <class T>
void bind(T& slot, const char* name)
{
    slot = reinterpret_cast<T>(GetProcAddress(g_hTiffModule, name));
}

} // namespace

BOOL LoadTiffLibrary()
{
    // Repeated calls do not load again, so a single FreeTiffLibrary ends the use for everyone.
    if (g_hTiffModule)
        return TRUE;
    g_hTiffModule = LoadLibrary(kTiffModuleName);
    // The handle stays null after a failure, so a later call tries again.
    if (!g_hTiffModule)
        return FALSE;
    bind(g_entry.pFILEtoDIB_Init, "QUARRIX_FILEtoDIB_Init");
    bind(g_entry.pFILEtoDIB_GetPage, "QUARRIX_FILEtoDIB_GetPage");
    bind(g_entry.pFILEtoDIB_Term, "QUARRIX_FILEtoDIB_Term");
    bind(g_entry.pFreePageInfo, "QUARRIX_FreePageInfo");
    bind(g_entry.pGetFileColor, "QUARRIX_GetFileColor");
    bind(g_entry.pGetFileType, "QUARRIX_GetFileType");
    bind(g_entry.pGetFilePageCnt, "QUARRIX_GetFilePageCnt");
    bind(g_entry.pGetFileInfo, "QUARRIX_GetFileInfo");
    bind(g_entry.pChangeColor, "QUARRIX_ChangeColor");
    bind(g_entry.pConvertDIBtoHBITMAP, "QUARRIX_ConvertDIBtoHBITMAP");
    bind(g_entry.pConvertHBITMAPtoDIB, "QUARRIX_ConvertHBITMAPtoDIB");
    bind(g_entry.pChangeResolution, "QUARRIX_ChangeResolution");
    bind(g_entry.pChangeSize, "QUARRIX_ChangeSize");
    bind(g_entry.pMerge, "QUARRIX_Merge");
    bind(g_entry.pDIBtoFILE_Init, "QUARRIX_DIBtoFILE_Init");
    bind(g_entry.pDIBtoFILE_SetPage, "QUARRIX_DIBtoFILE_SetPage");
    bind(g_entry.pDIBtoFILE_Term, "QUARRIX_DIBtoFILE_Term");
    bind(g_entry.pGetDIBFromFile, "QUARRIX_GetDIBFromFile");
    bind(g_entry.pWriteFileFromDIB, "QUARRIX_WriteFileFromDIB");
    bind(g_entry.pConvertFile, "QUARRIX_ConvertFile");
    bind(g_entry.pCombineFile, "QUARRIX_CombineFile");
    bind(g_entry.pConvertDIBtoHBITMAP_BPP1, "QUARRIX_ConvertDIBtoHBITMAP_BPP1");
    bind(g_entry.pGetDIBFromFileForSmallColorView200x200, "QUARRIX_GetDIBFromFileForSmallColorView200x200");
    bind(g_entry.pFitPage, "QUARRIX_FitPage");
    bind(g_entry.pRotate, "QUARRIX_Rotate");
    // The page preview reads its pictures through the module too.
    static QuarrixPreviewCalls preview;
    // These are copies of the table's pointers, so they are taken after the lookups. The struct is
    // static because its address is still in use after this function returns.
    preview.GetFileInfo = g_entry.pGetFileInfo;
    preview.FILEtoDIB_Init = g_entry.pFILEtoDIB_Init;
    preview.FILEtoDIB_GetPage = g_entry.pFILEtoDIB_GetPage;
    preview.FILEtoDIB_Term = g_entry.pFILEtoDIB_Term;
    preview.ChangeSize = g_entry.pChangeSize;
    preview.ChangeColor = g_entry.pChangeColor;
    preview.FreePageInfo = g_entry.pFreePageInfo;
    CDialogBMPPreviewCtrl::SetModuleCalls(&preview);
    // Tells only that the module is loaded; single entries may still be null.
    return TRUE;
}

void FreeTiffLibrary()
{
    if (!g_hTiffModule)
        return;
    // The table and the preview's calls go first, since after FreeLibrary the pointers would lead
    // into unloaded code.
    g_entry = QuarrixEntryPoints();
    CDialogBMPPreviewCtrl::SetModuleCalls(nullptr);
    FreeLibrary(g_hTiffModule);
    g_hTiffModule = nullptr;
}

BOOL IsTiffLibraryLoaded()
{
    return g_hTiffModule != nullptr;
}

// A held reference follows later loading and freeing; a pointer copied out of the table does not.
const QuarrixEntryPoints& TiffEntryPoints()
{
    return g_entry;
}
