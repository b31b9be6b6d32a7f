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

    // Enters a record named by the object's class (or by the name given).
    kvoReadTrace(const char* record, CFile* file, const char* field);
    template <class T>
    kvoReadTrace(const T* object, CFile* file, const char* field)
        : kvoReadTrace(Demangle(typeid(*object).name()).GetString(), file, field)
    {
    }
    kvoReadTrace(const kvoReadTrace&) = delete;
    kvoReadTrace& operator=(const kvoReadTrace&) = delete;

    // The next field of this record begins here.
    void Field(const char* field);

private:
    static CString Demangle(const char* mangled);

    CString m_record;
    CFile* m_file;
};
