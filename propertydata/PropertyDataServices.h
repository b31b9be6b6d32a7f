#pragma once

// What the drawing model asks of the property data, answered by this
// subsystem: the company and link placeholders of the text and title
// painters, and their TAB expansion through CStringHandler.

#include "drawing/model/kvoPropertyDataServices.h"

class CLinkFileData;
class CUserInfo;

class CPropertyDataServices : public kvoPropertyDataServices {
public:
    // The application's records.
    CPropertyDataServices();
    // Other records, which must outlive the services.
    CPropertyDataServices(const CUserInfo* userInfo, const CLinkFileData* linkFile);

    CString ResolveUserInfoPlaceholder(const CString& text) override;
    // The display form resolves. The painters hand the edit form the text
    // they keep after drawing: it comes back as it was, so that showing a
    // document never changes it (painting runs on several threads at once);
    // the link value is folded in where a record is written (FoldLinkValue).
    CString ResolveLinkPlaceholder(const CString& text, BOOL display) override;
    kvoTextHolder* NewTextHolder(const char* text) override;
    // Company tokens stay tokens: they show the registered company wherever
    // the document is opened.
    CString FoldLinkValue(const CString& text) override;

private:
    const CUserInfo* m_userInfo;
    const CLinkFileData* m_linkFile;
};
