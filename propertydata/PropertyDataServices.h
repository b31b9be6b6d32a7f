#pragma once

// What the drawing model asks of the property data, answered by this
// subsystem: the text painters' TAB expansion through CStringHandler. The
// placeholders pass through unchanged until the company information and the
// link file are read.

#include "drawing/model/kvoPropertyDataServices.h"

class CPropertyDataServices : public kvoPropertyDataServices {
public:
    CString ResolveUserInfoPlaceholder(const CString& text) override { return text; }
    CString ResolveLinkPlaceholder(const CString& text, BOOL) override { return text; }
    kvoTextHolder* NewTextHolder(const char* text) override;
};
