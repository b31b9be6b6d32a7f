#pragma once

// What the text and title painters call in the property data: the
// placeholders of the company information and the link file, and the text
// holder that expands TABs.

#include "platform/text/CString.h"

// CStringHandler as the painters use it.
class kvoTextHolder {
public:
    virtual ~kvoTextHolder() = default;
    // Spaces up to the next multiple of width columns; the column count.
    virtual int ExpandTabs(int width) = 0;
    // -1: the whole text; else token i or NULL.
    virtual const char* GetAt(int i) const = 0;
};

class kvoPropertyDataServices {
public:
    virtual ~kvoPropertyDataServices() = default;
    // CUserInfo::ResolvePlaceholder.
    virtual CString ResolveUserInfoPlaceholder(const CString& text) = 0;
    // CLinkFileData::ResolvePlaceholder.
    virtual CString ResolveLinkPlaceholder(const CString& text, BOOL display) = 0;
    // A holder with its own copy of text (NULL for none); the caller deletes it.
    virtual kvoTextHolder* NewTextHolder(const char* text) = 0;
    // A text as it leaves the document: a link token with the link value as
    // its default (%%KEY[value]%%), so that it shows that value where the
    // link file is not loaded; any other text as it is.
    virtual CString FoldLinkValue(const CString& text) { return text; }
};

kvoPropertyDataServices* GetPropertyDataServices();
// NULL puts the stand-in back.
void SetPropertyDataServices(kvoPropertyDataServices* services);

// The text every record writer stores for an object: saving, the clipboard,
// object files and templates all write records, so a link value reaches
// each of them and no kind holding text can be left out.
CString TextForRecord(const CString& text);
