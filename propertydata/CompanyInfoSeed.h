#pragma once

// What a fresh common data folder gets for the company information: the
// confirmation page's template 自社情報/User.html and the default pictures of
// 自社情報/デフォルト.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

// The template as shipped, in the program's code page.
CString CompanyInfoTemplateText();
// Writes them when the folder 自社情報 does not exist yet; TRUE when the
// template was written.
BOOL SeedCompanyInfoFolder();
