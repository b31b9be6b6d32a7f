/*
 * Answers the drawing model's placeholder questions from the company record and the link file, and
 * makes its text holders. Both records are borrowed pointers, and with a null one the text passes
 * through unchanged.
 */
#include "propertydata/PropertyDataServices.h"

#include "propertydata/CLinkFileData.h"
#include "propertydata/CStringHandler.h"
#include "propertydata/CUserInfo.h"
#include "propertydata/PropertyDataRecords.h"

namespace {

// Adapts CStringHandler to the holder interface of the drawing model by forwarding each call to a
// handler of its own.
class HandlerTextHolder : public kvoTextHolder {
public:
    explicit HandlerTextHolder(const char* text) : m_handler(text) {}
    int ExpandTabs(int width) override { return m_handler.ExpandTabs(width); }
    const char* GetAt(int i) const override { return m_handler.GetAt(i); }

private:
    CStringHandler m_handler;
};

} // namespace

CPropertyDataServices::CPropertyDataServices()
    : CPropertyDataServices(&AppUserInfo(), &AppLinkFile())
{
}

CPropertyDataServices::CPropertyDataServices(const CUserInfo* userInfo, const CLinkFileData* linkFile)
    : m_userInfo(userInfo), m_linkFile(linkFile)
{
}

CString CPropertyDataServices::ResolveUserInfoPlaceholder(const CString& text)
{
    return m_userInfo ? m_userInfo->ResolvePlaceholder(text) : text;
}

CString CPropertyDataServices::ResolveLinkPlaceholder(const CString& text, BOOL display)
{
    if (!display || !m_linkFile)
        return text;
    return m_linkFile->ResolvePlaceholder(text, TRUE);
}

// Only a text of four or more bytes that starts with "%%" and is no company token reaches the link
// file; "%%A" comes back as it is.
CString CPropertyDataServices::FoldLinkValue(const CString& text)
{
    // Most texts are no token at all: they go out without a look-up.
    if (!m_linkFile || text.GetLength() < 4 || text.Left(2) != "%%" || CUserInfo::IsPlaceholder(text))
        return text;
    return m_linkFile->ResolvePlaceholder(text, FALSE);
}

kvoTextHolder* CPropertyDataServices::NewTextHolder(const char* text)
{
    // No pointer is kept here, so the holder belongs to the receiver.
    return new HandlerTextHolder(text);
}
