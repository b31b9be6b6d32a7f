/*
 * Turns a requested face name into the families to try in order. SubstituteFaceName cleans the
 * name and looks it up in a fixed table; FaceFamilies adds the fallback and remembers the answer
 * per thread, which needs no lock.
 */
#include "platform/gdi/FontSubstitution.h"

#include <QHash>

#include <array>
#include <utility>
#include <vector>

namespace {

const char* const kPGothic = "IPAPGothic";
const char* const kGothic = "IPAGothic";
const char* const kMincho = "IPAMincho";
const char* const kPMincho = "IPAPMincho";

// Full-width letters and spaces as the faces are written in Japanese.
const std::array<std::pair<const char*, const char*>, 18> kTable{{
    {"ＭＳ Ｐゴシック", kPGothic},
    {"MS PGothic", kPGothic},
    {"ＭＳ ゴシック", kGothic},
    {"MS Gothic", kGothic},
    {"ＭＳ 明朝", kMincho},
    {"MS Mincho", kMincho},
    {"ＭＳ Ｐ明朝", kPMincho},
    {"MS PMincho", kPMincho},
    {"MS UI Gothic", kPGothic},
    {"メイリオ", kPGothic},
    {"Meiryo", kPGothic},
    {"Meiryo UI", kPGothic},
    {"ＭＳ ＵＩ ゴシック", kPGothic},
    // The bitmap system faces were fixed-pitch.
    {"System", kGothic},
    {"FixedSys", kGothic},
    {"Terminal", kGothic},
    {"ＭＳ Ｐ ゴシック", kPGothic},
    {"ＭＳ Ｐ 明朝", kPMincho},
}};

} // namespace

QString SubstituteFaceName(const QString& face)
{
    // Converted to QString once, on the first call, rather than on each lookup.
    static const std::vector<std::pair<QString, QString>> table = [] {
        std::vector<std::pair<QString, QString>> decoded;
        for (const auto& [from, to] : kTable)
            decoded.emplace_back(QString::fromUtf8(from), QString::fromLatin1(to));
        return decoded;
    }();
    // Spaces go first, so that an '@' behind them is still found at the start.
    QString name = face.trimmed();
    if (name.startsWith(QLatin1Char('@')))
        name.remove(0, 1);
    for (const auto& [from, to] : table) {
        // The whole name must match, whatever its case: "ms gothic" gives IPAGothic.
        if (name.compare(from, Qt::CaseInsensitive) == 0)
            return to;
    }
    return name.isEmpty() ? QString::fromLatin1(kPGothic) : name;
}

QStringList FaceFamilies(const QString& face)
{
    // Asked for every font made, and a page names a few faces.
    constexpr qsizetype kMaxKnown = 256;
    thread_local QHash<QString, QStringList> known;
    if (auto it = known.constFind(face); it != known.constEnd())
        return *it;
    QString first = SubstituteFaceName(face);
    QStringList list{first};
    // Keeps the fallback from being listed twice: "Meiryo" gives one family, "MS Gothic" gives
    // IPAGothic and then IPAPGothic.
    if (first != QLatin1String(kPGothic))
        list << QString::fromLatin1(kPGothic);
    // Emptied before the insertion, so the new entry survives to be returned.
    if (known.size() >= kMaxKnown)
        known.clear();
    return *known.insert(face, list);
}
