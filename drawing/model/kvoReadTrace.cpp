/*
 * Keeps one place per thread: the record and field a document reader last entered, with the stream
 * offset. Constructing a trace or calling Field overwrites it, Describe turns it into text and
 * Reset clears it. It outlives the trace objects, so it can still be described after an exception
 * has unwound them.
 */
#include "drawing/model/kvoReadTrace.h"

#include "platform/io/CFile.h"

#include <cxxabi.h>

#include <cstdlib>

namespace {

struct Place {
    const std::type_info* type = nullptr;
    const char* record = nullptr;
    const char* field = nullptr;
    unsigned long long offset = 0;
    bool marked = false;
};

// Each thread keeps the place of the document it reads.
thread_local Place t_last;

unsigned long long PositionOf(CFile* file)
{
    // A position query that throws counts as offset 0, so tracing does not interrupt the read.
    try {
        return file ? file->GetPosition() : 0;
    } catch (...) {
        return 0;
    }
}

} // namespace

void kvoReadTrace::Reset()
{
    t_last = Place{};
}

CString kvoReadTrace::Describe()
{
    if (!t_last.marked)
        return CString();
    const CString record = t_last.type ? Demangle(t_last.type->name()) : CString(t_last.record ? t_last.record : "");
    CString text;
    text.Format("offset %llu, record %s, field %s", t_last.offset, record.GetString(),
                t_last.field ? t_last.field : "");
    return text;
}

kvoReadTrace::kvoReadTrace(const char* record, CFile* file, const char* field) : m_record(record), m_file(file)
{
    Field(field);
}

kvoReadTrace::kvoReadTrace(const std::type_info* type, CFile* file, const char* field) : m_type(type), m_file(file)
{
    Field(field);
}

void kvoReadTrace::Field(const char* field)
{
    t_last = Place{m_type, m_record, field, PositionOf(m_file), true};
}

CString kvoReadTrace::Demangle(const char* mangled)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence the free below; on failure the
    // mangled name is used.
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    CString name(status == 0 && plain ? plain : mangled);
    std::free(plain);
    return name;
}
