#include "propertydata/CUserInfo.h"

#include "platform/system/FileSystem.h"
#include "platform/xml/XmlDocument.h"
#include "propertydata/PropertyDataRecords.h"

#include <algorithm>

namespace {

const char* const kTags[CUserInfo::kFieldCount] = {
    "Company", "Branch", "URL", "Email", "TEL", "FAX", "ZIP", "Location", "line", "station",
    "map", "BusinessHours", "RegularHoliday", "logo", "License", "JoiningGroup", "FamilyName",
    "FirstName", "Portrait", "PortableNumber",
};
// The older name of FamilyName, still read.
const char* const kPersonCharge = "PersonCharge";
constexpr int kFamilyName = 16;

CString escaped(const CString& value)
{
    CString s = value;
    s.Replace("&", "&amp;");
    s.Replace("<", "&lt;");
    s.Replace(">", "&gt;");
    return s;
}

CString withCrLf(const CString& value)
{
    // A value still holding CR LF (not yet saved and read) keeps one CR.
    CString s = value;
    s.Replace("\r\n", "\n");
    s.Replace("\n", "\r\n");
    return s;
}

enum class Shape { Plain, Zip, CrLf, FullName };

struct Token {
    const char* utf8;
    CString CUserInfo::*field;
    Shape shape;
};

const Token kTokens[] = {
    {"%%会社名%%", &CUserInfo::Company, Shape::Plain},
    {"%%支店名%%", &CUserInfo::Branch, Shape::Plain},
    {"%%URL%%", &CUserInfo::URL, Shape::Plain},
    {"%%Email%%", &CUserInfo::Email, Shape::Plain},
    {"%%TEL%%", &CUserInfo::TEL, Shape::Plain},
    {"%%FAX%%", &CUserInfo::FAX, Shape::Plain},
    {"%%郵便番号%%", &CUserInfo::ZIP, Shape::Zip},
    {"%%所在地%%", &CUserInfo::Location, Shape::Plain},
    {"%%最寄路線%%", &CUserInfo::line, Shape::Plain},
    {"%%最寄駅%%", &CUserInfo::station, Shape::Plain},
    {"%%営業時間%%", &CUserInfo::BusinessHours, Shape::Plain},
    {"%%定休日%%", &CUserInfo::RegularHoliday, Shape::Plain},
    {"%%免許番号%%", &CUserInfo::License, Shape::CrLf},
    {"%%加盟団体%%", &CUserInfo::JoiningGroup, Shape::CrLf},
    {"%%担当者%%", &CUserInfo::FamilyName, Shape::Plain},
    {"%%担当者姓%%", &CUserInfo::FamilyName, Shape::Plain},
    {"%%担当者名%%", &CUserInfo::FirstName, Shape::Plain},
    {"%%担当者姓名%%", &CUserInfo::FamilyName, Shape::FullName},
    {"%%携帯番号%%", &CUserInfo::PortableNumber, Shape::Plain},
};

// The token table in the program's code page, made once.
const std::vector<CString>& tokenTexts()
{
    static const std::vector<CString> texts = [] {
        std::vector<CString> t;
        for (const Token& token : kTokens)
            t.push_back(CStringFromUtf8(token.utf8));
        return t;
    }();
    return texts;
}

CString withoutLineBreaks(const CString& text)
{
    CString s = text;
    s.Remove('\r');
    s.Remove('\n');
    return s;
}

int tokenIndex(const CString& text)
{
    const CString bare = withoutLineBreaks(text);
    const std::vector<CString>& texts = tokenTexts();
    for (size_t i = 0; i < texts.size(); ++i)
        if (bare == texts[i])
            return int(i);
    return -1;
}

} // namespace

CUserInfo::CUserInfo()
{
    buildPath();
}

void CUserInfo::buildPath()
{
    m_path = GetCommonDataFolder() + "自社情報/User.xdb"_sj;
}

std::array<CString*, CUserInfo::kFieldCount> CUserInfo::fieldPointers()
{
    return {&Company, &Branch, &URL, &Email, &TEL, &FAX, &ZIP, &Location, &line, &station,
            &map, &BusinessHours, &RegularHoliday, &logo, &License, &JoiningGroup, &FamilyName,
            &FirstName, &Portrait, &PortableNumber};
}

std::array<const CString*, CUserInfo::kFieldCount> CUserInfo::fieldPointers() const
{
    std::array<const CString*, kFieldCount> fields;
    const std::array<CString*, kFieldCount> own = const_cast<CUserInfo*>(this)->fieldPointers();
    std::copy(own.begin(), own.end(), fields.begin());
    return fields;
}

const char* CUserInfo::FieldTag(int i)
{
    return i >= 0 && i < kFieldCount ? kTags[i] : "";
}

bool CUserInfo::Exists()
{
    buildPath();
    return GetFileAttributes(m_path) != INVALID_FILE_ATTRIBUTES;
}

BOOL CUserInfo::Load()
{
    if (!Exists())
        return FALSE;
    XmlDocumentPtr document;
    if (!LoadXmlDocument(document, m_path))
        return FALSE;
    const std::array<CString*, kFieldCount> fields = fieldPointers();
    for (XmlNode set = document->document_element().first_child(); set; set = set.next_sibling()) {
        if (set.type() != pugi::node_element || GetNodeName(set) != "SET")
            continue;
        for (XmlNode item = set.first_child(); item; item = item.next_sibling()) {
            if (item.type() != pugi::node_element)
                continue;
            const CString name = GetNodeName(item);
            if (name == kPersonCharge) {
                *fields[kFamilyName] = GetNodeText(item);
                continue;
            }
            for (int i = 0; i < kFieldCount; ++i)
                if (name == kTags[i]) {
                    *fields[size_t(i)] = GetNodeText(item);
                    break;
                }
        }
    }
    return TRUE;
}

CString CUserInfo::BuildFileText() const
{
    CString text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DATA>\n\t<SET>\n";
    const std::array<const CString*, kFieldCount> fields = fieldPointers();
    for (int i = 0; i < kFieldCount; ++i)
        text.AppendFormat("\t\t<%s>%s</%s>\n", kTags[i], escaped(*fields[size_t(i)]).GetString(), kTags[i]);
    text += "\t</SET>\n</DATA>\n";
    return text;
}

BOOL CUserInfo::Save()
{
    buildPath();
    const int slash = m_path.ReverseFind('/');
    if (slash > 0)
        CreateFolderTree(m_path.Left(slash));
    return WriteFileAtomically(m_path, XmlTextFromCp932(BuildFileText())) ? TRUE : FALSE;
}

BOOL CUserInfo::Reset()
{
    for (CString* field : fieldPointers())
        field->Empty();
    return Save();
}

bool CUserInfo::IsPlaceholder(const CString& text)
{
    return tokenIndex(text) >= 0;
}

CString CUserInfo::ResolvePlaceholder(const CString& text) const
{
    const int i = tokenIndex(text);
    if (i < 0)
        return text;
    const Token& token = kTokens[i];
    const CString& value = this->*token.field;
    switch (token.shape) {
    case Shape::Plain:
        return value;
    case Shape::Zip: {
        const CString mark = "〒"_sj;
        return value.Left(mark.GetLength()) == mark ? value : mark + value;
    }
    case Shape::CrLf:
        return withCrLf(value);
    case Shape::FullName:
        return FamilyName + " " + FirstName;
    }
    return text;
}
