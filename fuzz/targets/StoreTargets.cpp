// The two SQLite stores of the common data folder, each file of any bytes:
// the property records read, added to, changed and deleted; the station
// tables looked up as the station search does. A file that is no store,
// or a store that would hold the program, must end in a message.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "propertydata/LineNameDb.h"
#include "propertydata/ThingOutlineStore.h"

#include <QString>

#include <cstdio>
#include <vector>

namespace fuzz {

namespace {

// SQLite's journal or log of an earlier input would be played into this one.
void ForgetJournals(const std::string& path)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        std::remove((path + suffix).c_str());
}

} // namespace

int OutlineStore(const uint8_t* data, size_t size)
{
    const std::string path = WriteScratch("db.sqlite", data, size);
    ForgetJournals(path);
    ThingOutlineStore store(CString(path.c_str()));
    std::vector<ThingOutlineRow> rows;
    if (!store.Load(rows))
        return 0;
    Reached();
    OutlineRecord record;
    for (int f = 0; f < kOutlineFieldCount; ++f)
        record << QStringLiteral("値%1").arg(f);
    store.Add({record});
    if (!rows.empty()) {
        store.Update(rows.front().id, record);
        store.Delete(rows.back().id);
    }
    store.Load(rows);
    return 0;
}

int LineNameStore(const uint8_t* data, size_t size)
{
    const std::string path = WriteScratch("LineName.sqlite", data, size);
    ForgetJournals(path);
    LineNameDb db(QString::fromStdString(path));
    std::vector<LineNameEntry> prefectures, lines, stations;
    if (!db.Prefectures(prefectures))
        return 0;
    Reached();
    db.Lines(prefectures.empty() ? 13 : prefectures.front().code.toLongLong(), lines);
    db.Stations(lines.empty() ? 11302 : lines.front().code.toLongLong(), stations);
    ZipAddress address;
    bool found = false;
    db.LookupZip(QStringLiteral("1000001"), address, found);
    return 0;
}

} // namespace fuzz
