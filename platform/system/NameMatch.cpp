/*
 * Brings names to one lower-case form and compares them in it.
 */
#include "platform/system/NameMatch.h"

#include "platform/text/Cp932.h"

std::string FoldName(std::string_view name)
{
    std::string out(name);
    for (size_t i = 0; i < out.size(); ++i) {
        BYTE b = BYTE(out[i]);
        // In the pair 0x83 0x41 the second byte looks like 'A'; folding it would make another
        // character.
        if (IsDBCSLeadByte(b) && i + 1 < out.size())
            ++i;
        else if (b >= 'A' && b <= 'Z')
            out[i] = char(b - 'A' + 'a');
    }
    return out;
}

bool NamesEqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && FoldName(a) == FoldName(b);
}
