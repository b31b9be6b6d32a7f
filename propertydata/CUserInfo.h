#pragma once

// The agent's company information and its file User.xdb in the folder
// 自社情報 of the common data folder; the filler of its placeholders.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <array>

class CUserInfo {
public:
    // The fields in file order, each named after its tag.
    static constexpr int kFieldCount = 20;

    CUserInfo();

    // True when something exists at the file's path (rebuilt first).
    bool Exists();
    // Reads the file into the fields that it holds; a missing or unreadable
    // file changes nothing. TRUE when the file was read.
    BOOL Load();
    // Writes all fields, replacing the file only once the new one is
    // complete; its folder is made when missing. FALSE leaves the old file.
    BOOL Save();
    // Empties every field and saves.
    BOOL Reset();

    // The company value when the whole text (line breaks ignored) is one of
    // the company tokens; else the text unchanged.
    CString ResolvePlaceholder(const CString& text) const;
    // Whether the text (line breaks ignored) is a company token.
    static bool IsPlaceholder(const CString& text);

    const CString& GetPath() const { return m_path; }
    // The file's content for the fields as they stand.
    CString BuildFileText() const;

    // Field i in file order, and its tag.
    CString& Field(int i) { return *fieldPointers()[size_t(i)]; }
    static const char* FieldTag(int i);

    CString Company;
    CString Branch;
    CString URL;
    CString Email;
    CString TEL;
    CString FAX;
    CString ZIP;
    CString Location;
    CString line;
    CString station;
    CString map;
    CString BusinessHours;
    CString RegularHoliday;
    CString logo;
    CString License;
    CString JoiningGroup;
    CString FamilyName;
    CString FirstName;
    CString Portrait;
    CString PortableNumber;

private:
    void buildPath();
    std::array<CString*, kFieldCount> fieldPointers();
    std::array<const CString*, kFieldCount> fieldPointers() const;

    CString m_path;
};
