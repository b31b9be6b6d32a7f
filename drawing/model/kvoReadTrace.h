#pragma once

// Where the reading of a document stopped: the record (the object's class)
// and the field last entered, with the stream offset at which that field
// began. A refused document is logged with it; the user's message stays as
// it is.

#include "platform/text/CString.h"

#include <typeinfo>

class CFile;

class kvoReadTrace {
public:
    // Forgets the last place: a new document is being read.
    static void Reset();
    // "offset N, record R, field F"; empty when nothing was marked.
    static CString Describe();

    // Enters a record named by the object's class (or by the name given,
    // which must live on: a literal). Nothing is copied or demangled here,
    // only when the place is described: every object read enters one.
    kvoReadTrace(const char* record, CFile* file, const char* field);
    template <class T>
    kvoReadTrace(const T* object, CFile* file, const char* field) : kvoReadTrace(&typeid(*object), file, field)
    {
    }
    kvoReadTrace(const kvoReadTrace&) = delete;
    kvoReadTrace& operator=(const kvoReadTrace&) = delete;

    // The next field of this record begins here; field must live on (a
    // literal).
    void Field(const char* field);

private:
    kvoReadTrace(const std::type_info* type, CFile* file, const char* field);
    static CString Demangle(const char* mangled);

    const std::type_info* m_type = nullptr;
    const char* m_record = nullptr;
    CFile* m_file;
};
