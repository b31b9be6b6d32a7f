#include "platform/cloud/ConflictName.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// "base(n)" with n of one to nine digits: the counter of an earlier copy.
// Anything else in the last brackets ("(A)", "(-2)", "(1)x") is part of the
// name, so it is kept and a counter added behind it.
bool splitCounter(const CStringW& name, CStringW& base, int& counter)
{
    const int open = name.ReverseFind(u'(');
    if (open < 1 || name.GetLength() < open + 3 || name.GetAt(name.GetLength() - 1) != u')')
        return false;
    const CStringW digits = name.Mid(open + 1, name.GetLength() - open - 2);
    if (digits.GetLength() > 9)
        return false;
    int value = 0;
    for (char16_t c : digits.str()) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    base = name.Left(open);
    counter = value;
    return true;
}

} // namespace

CStringW MakeConflictName(int type, const CStringW& fileName, std::vector<CStringW>& existingNames)
{
    CStringW base = fileName;
    CStringW extension;
    if (type == 2) {
        const int dot = fileName.ReverseFind(u'.');
        if (dot >= 0) {
            base = fileName.Left(dot);
            extension = fileName.Mid(dot);
        }
    }
    int number = 1;
    CStringW stem;
    int counter = 0;
    if (splitCounter(base, stem, counter) && counter < 999999999) {
        base = stem;
        number = counter + 1;
    }
    for (;; ++number) {
        const CStringW tail = CStringW(u"(") + CStringW::FromUtf8(std::to_string(number)) + CStringW(u")") + extension;
        CStringW stemFits = base;
        while (!stemFits.IsEmpty() && (stemFits + tail).ToUtf8().size() > kMaxSharedNameBytes) {
            // A character goes whole with its combining marks: a decomposed
            // ガ (カ and its voiced mark) never becomes カ, and a character
            // outside the basic plane is never split.
            const QString stem = stemFits.ToQString();
            QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, stem);
            boundaries.toEnd();
            const qsizetype cut = boundaries.toPreviousBoundary();
            stemFits = stemFits.Left(int(std::max<qsizetype>(cut, 0)));
        }
        const CStringW candidate = stemFits + tail;
        if (std::find(existingNames.begin(), existingNames.end(), candidate) == existingNames.end()) {
            existingNames.push_back(candidate);
            return candidate;
        }
    }
}
