// A short fuzzing run of each reader from small seeds: bytes flipped,
// dropped, repeated and cut, under the sanitizer build.
#include "FuzzEntryPoints.h"
#include "PropertyDataTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace {

using Entry = void (*)(const uint8_t*, size_t);

// Works on its own copy and applies one to eight edits in a row, each at a fresh position. The
// text may become empty on the way, so the position falls back to 0 and the edits that need a byte
// are skipped.
std::string Mutate(std::string s, std::mt19937& rng)
{
    const int edits = 1 + int(rng() % 8);
    for (int e = 0; e < edits; ++e) {
        const size_t at = s.empty() ? 0 : rng() % s.size();
        switch (rng() % 6) {
        case 0: if (!s.empty()) s[at] = char(rng()); break;
        case 1: if (!s.empty()) s.erase(at, 1 + rng() % 16); break;
        // substr makes a copy first, so repeating a piece of the string into itself is well
        // defined; it is clipped at the end of the text.
        case 2: s.insert(at, s.substr(at, 1 + rng() % 32)); break;
        case 3: s.resize(at); break;
        // The literal has 13 characters and its closing NUL, so an index from 0 to 13 can also
        // insert a zero byte. The number must follow any change to the literal.
        case 4: s.insert(at, 1, "<>&\"[]%,\\\r\n\x81\xff"[rng() % 14]); break;
        case 5: s.insert(at, std::string(1 + rng() % 64, char(rng()))); break;
        }
    }
    return s;
}

// Needs at least one seed, because the mutation starts from the first. Nothing is compared: a
// crash or a sanitizer report is the failure.
void Fuzz(Entry entry, const std::vector<std::string>& seeds)
{
    // The fixed seed repeats the same sequence of inputs, but the clock ends the loop, so a slower
    // machine gets less far along it.
    std::mt19937 rng(20261214);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    for (const std::string& seed : seeds)
        entry(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
    std::string current = seeds.front();
    while (std::chrono::steady_clock::now() < end) {
        // About one round in four restarts from a seed; in the others the edits pile up on the
        // previous input and move further from well-formed text.
        if (rng() % 4 == 0)
            current = seeds[rng() % seeds.size()];
        current = Mutate(current, rng);
        // Repeated insertions could grow the input without end; the cap of 65536 bytes keeps each
        // round short.
        if (current.size() > 1 << 16)
            current.resize(1 << 16);
        entry(reinterpret_cast<const uint8_t*>(current.data()), current.size());
    }
}

} // namespace

TEST(FuzzReaders, XmlDocument)
{
    // The last seed is "<r/>" in UTF-16 with a byte order mark. Its length of 10 is given because
    // the text would otherwise end at the first zero byte.
    Fuzz(&FuzzXmlDocument, {"<r a='1'><SET>x<![CDATA[y]]><!--c--><b>z</b></SET></r>", "<?xml version=\"1.0\"?><a/>",
                           std::string("\xff\xfe<\0r\0/\0>\0", 10)});
}

TEST(FuzzReaders, UserInfo)
{
    Fuzz(&FuzzUserInfo, {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DATA>\n\t<SET>\n\t\t<Company>a&amp;b</Company>\n"
                        "\t\t<License>1\n2</License>\n\t\t<PersonCharge>p</PersonCharge>\n\t</SET>\n</DATA>\n"});
}

TEST(FuzzReaders, LinkFile)
{
    Fuzz(&FuzzLinkFile, {"IMAGE_FOLDER,/a,\"l,1\"\r\n%%K[d]%%,\"v\"\"x\",y\\nz\nPDF_FOLDER,/p\n%%[%%,]\n"});
}

TEST(FuzzReaders, ReadingRule)
{
    Fuzz(&FuzzReadingRule, {"<Rule><RuleName>r</RuleName><ItemName1>a<ItemOrder>3</ItemOrder><ColumnIndex1>-2x"
                            "<PairA-1>p</PairA-1><Active-1>1</Active-1><Unit1>u</Unit1></ColumnIndex1>"
                            "<ColumnIndex2>4</ColumnIndex2></ItemName1><ItemName2/></Rule>"});
}

TEST(FuzzReaders, XlsxSheetPart)
{
    // The seed mixes a shared string, a styled number, an inline string and a boolean, and has a
    // row and cells without a reference, so the edits start near each of these forms.
    Fuzz(&FuzzXlsxSheetPart, {"<worksheet><sheetData><row r=\"2\"><c r=\"B2\" t=\"s\"><v>1</v></c>"
                              "<c r=\"C2\" s=\"1\"><v>45000</v></c><c t=\"inlineStr\"><is><t>x</t></is></c>"
                              "<c r=\"E2\" t=\"b\"><v>1</v></c></row><row><c><v>1.5</v></c></row></sheetData></worksheet>"});
}

TEST(FuzzReaders, Workbook)
{
    QTemporaryDir dir;
    // The workbooks are made afresh by a Python script, so the test fails where that interpreter
    // is absent; empty output counts as failure.
    ASSERT_FALSE(RunTool("/usr/bin/python3", {BRINKELT_TEST_DATA_DIR "/make_workbooks.py", "make", dir.path()}).isEmpty());
    std::vector<std::string> seeds;
    for (const char* name : {"single.xlsx", "listing.xls"}) {
        const QByteArray bytes = ReadBytes(dir.filePath(name));
        ASSERT_FALSE(bytes.isEmpty()) << name;
        // The size is passed because workbook bytes contain zeros.
        seeds.emplace_back(bytes.constData(), size_t(bytes.size()));
    }
    Fuzz(&FuzzWorkbook, seeds);
}
