#pragma once

// The property records of 物件情報/db.sqlite, table THING_OUTLINE: an ID the
// database assigns and the 26 text fields. Every call opens the file, does
// its work and closes it again; a missing file or table is made first.
// Failures come back as a text that names the file and the database's own
// error.

#include "platform/text/CString.h"
#include "propertydata/ThingOutlineFields.h"

#include <QString>

#include <cstdint>
#include <vector>

struct ThingOutlineRow {
    std::int64_t id = 0;
    OutlineRecord values;
};

class ThingOutlineStore {
public:
    explicit ThingOutlineStore(const CString& path = ThingOutlineDatabasePath());

    // The records in ascending ID.
    bool Load(std::vector<ThingOutlineRow>& rows);
    // Adds the records in one transaction: all of them or none.
    bool Add(const std::vector<OutlineRecord>& records);
    bool Update(std::int64_t id, const OutlineRecord& values);
    bool Delete(std::int64_t id);

    const QString& LastError() const { return m_error; }

private:
    QString m_path;
    QString m_error;
};
