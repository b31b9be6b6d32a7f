#include "propertydata/PropertyDataRecords.h"

#include "drawing/model/kvo2DBannerDraw.h"
#include "drawing/model/kvoBanner.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoText.h"
#include "platform/system/KnownFolders.h"
#include "propertydata/CLinkFileData.h"
#include "propertydata/CUserInfo.h"

#include <vector>

namespace {

CString& commonDataFolder()
{
    static CString folder;
    return folder;
}

// A token of the link file gets its value as default; a company token, and
// any other text, stays.
bool fold(CString& text, const CLinkFileData& linkFile)
{
    if (text.IsEmpty() || CUserInfo::IsPlaceholder(text))
        return false;
    const CString folded = linkFile.ResolvePlaceholder(text, FALSE);
    if (folded == text)
        return false;
    text = folded;
    return true;
}

} // namespace

void SetCommonDataFolder(const CString& folder)
{
    commonDataFolder() = folder;
    if (!folder.IsEmpty() && folder.Right(1) != "/")
        commonDataFolder() += "/";
}

CString GetCommonDataFolder()
{
    if (commonDataFolder().IsEmpty()) {
        CString shared;
        SHGetFolderPath(CSIDL_COMMON_APPDATA, shared);
        if (!shared.IsEmpty() && shared.Right(1) != "/")
            shared += "/";
        return shared + "Brinkelt/";
    }
    return commonDataFolder();
}

CUserInfo& AppUserInfo()
{
    static CUserInfo record;
    return record;
}

CLinkFileData& AppLinkFile()
{
    static CLinkFileData record;
    return record;
}

BOOL LoadStartLinkFile(const char* path, CString& imageFolder, CString& pdfFolder, CString& mapFolder)
{
    CLinkFileData& link = AppLinkFile();
    link.Reset();
    if (!link.Load(path))
        return FALSE;
    const auto& images = link.GetImageFolders();
    imageFolder = images.empty() ? CString() : images.begin()->second;
    pdfFolder = link.GetPdfFolder();
    mapFolder = link.GetMapFolder();
    return TRUE;
}

int FoldLinkValuesForSave(kvoGraphicObject* root, const CLinkFileData& linkFile)
{
    int changed = 0;
    // An explicit stack: groups may nest deeply.
    std::vector<kvoGraphicObject*> pending{root};
    while (!pending.empty()) {
        kvoGraphicObject* object = pending.back();
        pending.pop_back();
        if (!object)
            continue;
        if (auto* group = dynamic_cast<kvoGroup*>(object)) {
            for (int i = group->GetChildCount() - 1; i >= 0; --i)
                pending.push_back(group->GetChild(i));
        } else if (auto* text = dynamic_cast<kvoText*>(object)) {
            CString t = text->GetText();
            if (fold(t, linkFile)) {
                text->SetText(t);
                ++changed;
            }
        } else if (auto* banner = dynamic_cast<kvo2DBanner*>(object)) {
            if (kvo2DBannerDraw* draw = banner->GetBannerDraw()) {
                CString t = draw->GetStyle()->ownText;
                if (fold(t, linkFile)) {
                    draw->GetStyle()->ownText = t;
                    draw->GetStyle()->SyncPointers();
                    ++changed;
                }
            }
        }
    }
    return changed;
}
