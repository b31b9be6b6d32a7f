#pragma once

// The XML helpers every XML file of the program goes through (company
// information, outline samples, reading rules), on pugixml. Callers pass and
// get code-page-932 strings; the documents themselves hold UTF-8. Reading
// keeps white space as it stands; writing adds no declaration and no layout.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <pugixml.hpp>

#include <memory>

// A document held by reference count, so that helpers and callers share it.
using XmlDocumentPtr = std::shared_ptr<pugi::xml_document>;
// Nodes and elements are handles into their document; the document must live.
using XmlNode = pugi::xml_node;
using XmlElement = pugi::xml_node;

// Files larger than this are not read: no XML file of the program comes near.
inline constexpr long long kXmlMaxFileBytes = 64LL * 1024 * 1024;

// The state of one document being written.
struct XmlDocWriter {
    XmlDocumentPtr document;
    XmlElement root;
    ~XmlDocWriter();
};

// A new document loaded from the file; true when it has a document element.
// The pointer is empty afterwards when the file is missing, too large or
// does not parse.
bool LoadXmlDocument(XmlDocumentPtr& document, const char* path);
// UTF-8 without declaration or indentation, through a temporary file renamed
// over the old one; FALSE (the old file untouched) when it cannot be written.
BOOL SaveXmlDocument(const XmlDocumentPtr& document, const char* path);

// The tag of an element; "#text", "#cdata-section", "#comment" for the others.
CString GetNodeName(XmlNode node);
// Every text below the node, in document order, white space as loaded.
CString GetNodeText(XmlNode node);

// A new document in the writer with its root element, returned in root.
void CreateXmlDocument(XmlDocWriter& writer, XmlElement& root, const char* rootName);
// A new last child of parent, returned in element.
void AppendChildElement(XmlDocWriter& writer, XmlElement& element, XmlElement parent, const char* name);
// The element's content becomes one text node; characters XML cannot carry
// (control characters other than tab, CR and LF) are left out.
void SetNodeText(XmlElement element, const char* text);
// The text of the first descendant element with that tag; empty when none.
CString GetChildElementText(XmlElement element, const char* tag);
// The first descendant element with that tag (document order); empty when none.
XmlElement FindDescendantElement(XmlNode node, const char* tag);
// The value of the first attribute of that exact name; empty when none.
CString GetAttributeValue(XmlNode node, const char* name);
void SetAttributeValue(XmlElement element, const char* name, const char* value);

// Code page 932 to the UTF-8 a document holds, without the characters XML
// cannot carry; a byte that is no character becomes U+FFFD on its own.
std::string XmlTextFromCp932(const CString& text);
