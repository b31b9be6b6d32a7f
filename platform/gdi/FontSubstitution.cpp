#include "platform/gdi/FontSubstitution.h"

#include <array>
#include <utility>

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
    QString name = face.trimmed();
    if (name.startsWith(QLatin1Char('@')))
        name.remove(0, 1);
    for (const auto& [from, to] : kTable) {
        if (name.compare(QString::fromUtf8(from), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(to);
    }
    return name.isEmpty() ? QString::fromLatin1(kPGothic) : name;
}

QStringList FaceFamilies(const QString& face)
{
    QString first = SubstituteFaceName(face);
    QStringList list{first};
    if (first != QLatin1String(kPGothic))
        list << QString::fromLatin1(kPGothic);
    return list;
}
