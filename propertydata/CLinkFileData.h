#pragma once

// The link file another program may name at start ("S" start): the document
// to save to, picture, PDF and map folders, and values for link tokens of the
// forms %%KEY%% and %%KEY[default]%%.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <map>
#include <vector>

class CLinkFileData {
public:
    // Link files past this size are not read.
    static constexpr long long kMaxFileBytes = 16LL * 1024 * 1024;

    // Empties the texts, both maps and the path; the loaded flag stays.
    void Reset();
    // Reads the link file; a missing or unreadable one leaves the record
    // empty and the loaded flag as it was. TRUE when the file was read.
    BOOL Load(const char* path);
    // Whether something exists at the stored path.
    bool Exists() const;

    // The fields of a line, quoted fields unquoted.
    static std::vector<CString> SplitFields(const CString& line, char separator = ',');
    // Makes the missing folders of a document path; the file name itself is
    // never made a folder. FALSE when a folder cannot be made.
    static bool CreateSaveFolders(const CString& path);
    // display TRUE: the value a link token shows; FALSE: the token with the
    // current value as its default. Any other text comes back unchanged.
    CString ResolvePlaceholder(const CString& text, BOOL display) const;

    const CString& GetSaveFilePath() const { return SaveFilePath; }
    const CString& GetPdfFolder() const { return PdfFolder; }
    const CString& GetMapFolder() const { return MapFolder; }
    const CString& GetPath() const { return m_path; }
    BOOL IsLoaded() const { return m_loaded != 0; }
    // Image folders by label, in label order.
    int GetImageFolderCount() const { return int(ImageFolders.size()); }
    const std::map<CString, CString>& GetImageFolders() const { return ImageFolders; }
    // The folder of a label; empty when there is none.
    CString FindImageFolder(const CString& label) const;
    const std::map<CString, CString>& GetPlaceholders() const { return Placeholders; }

private:
    void applyLine(const std::vector<CString>& fields);

    CString SaveFilePath;
    std::map<CString, CString> ImageFolders;
    CString PdfFolder;
    CString MapFolder;
    // Keyed by the whole token, %%KEY%%.
    std::map<CString, CString> Placeholders;
    CString m_path;
    int m_loaded = 0;
};
