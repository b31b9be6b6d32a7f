#pragma once

// A catalogue item of the property-data CD explorer becomes drawing objects:
// its product picture, and under it one text per imported field laid out
// after the template file "qs.dmv". The setting holds which fields are
// imported, in which order, and their text templates.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <cstddef>
#include <vector>

class kvoDocument;
class kvoGraphicObject;
class kvoGroup;
class kvoText;

// The product fields in their fixed order: "品番", "品名", "価格", "スペック".
const std::vector<CString>& ProductFieldNames();

// The template file's name in the user data folder.
constexpr const char* kProductTemplateFile = "qs.dmv";

// The six strings of a dropped item, read within its bytes; FALSE when
// fewer than six end inside them.
BOOL SplitProductData(const char* data, size_t size, std::vector<CString>& strings);

// True when the first occurrence of name in text is at its start.
BOOL TextStartsWith(const CString& text, const CString& name);
// text without its first length(prefix) bytes; empty when text or prefix is
// empty or prefix does not occur in text.
CString TextAfterPrefix(const CString& text, const CString& prefix);

class qelQSESetting {
public:
    // All four fields imported, one template each with the text prototype's text.
    qelQSESetting();
    virtual ~qelQSESetting();
    qelQSESetting(const qelQSESetting&) = delete;
    qelQSESetting& operator=(const qelQSESetting&) = delete;

    // A copy of the names and clones of the templates; no document.
    qelQSESetting* Clone() const;
    // The templates of the file's group sorted top to bottom, and the
    // imported names in their vertical order. An unreadable file leaves
    // the setting as it was (FALSE).
    BOOL Read(const char* path);
    // The templates written as one group, the imported ones flagged.
    BOOL Save(const char* path);
    // A new group of the picture and the field texts, centred on (0, 0) and
    // selected; NULL when the picture is refused or cannot be loaded. data
    // holds the six strings of a drop (SplitProductData).
    kvoGroup* CreateObjects(const std::vector<CString>& data, const char* templatePath);

    void SetDocument(kvoDocument* doc) { m_pDocument = doc; }
    kvoDocument* GetDocument() const { return m_pDocument; }

    std::vector<CString> m_names;
    std::vector<kvoText*> m_templates;  // owned

    // The first template whose text starts with name; NULL for none.
    kvoText* FindTemplate(const CString& name) const;

private:
    void DeleteTemplates();

    kvoDocument* m_pDocument = nullptr;
};

// Builds the objects with the template at templatePath and puts them on
// the document's current page centred on (x, y): the group, or a clone of
// its only child. One undo step; the object is selected. Returns what went
// onto the page, NULL for nothing.
kvoGraphicObject* InsertProductObjects(qelQSESetting& setting, kvoDocument* document,
                                       const std::vector<CString>& data, const char* templatePath, int x, int y);

// The prepared template file: 品番, 品名, 価格 and スペック one under the
// other, all imported. FALSE when it cannot be written.
BOOL WriteDefaultQSESetting(const char* path);
