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
};

kvoPropertyDataServices* GetPropertyDataServices();
// NULL puts the stand-in back.
void SetPropertyDataServices(kvoPropertyDataServices* services);
