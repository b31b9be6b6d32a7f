#pragma once

// What a fresh common data folder gets for the company information: the
// confirmation page's template 自社情報/User.html.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

// The template as shipped, in the program's code page.
CString CompanyInfoTemplateText();
// Writes 自社情報/User.html when the folder 自社情報 does not exist yet;
// TRUE when it wrote it.
BOOL SeedCompanyInfoFolder();
