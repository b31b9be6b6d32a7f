// The property-list import: a list read with a reading rule into outline
// texts, relation-rule files, the outline samples file, and the object-file
// preview of the company record's pictures page.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/image/CDib.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/OutlineSamples.h"
#include "propertydata/OutlineText.h"
#include "propertydata/PropertyListReader.h"
#include "propertydata/ReadingRule.h"
#include "propertydata/RelationRuleSet.h"
#include "propertydata/dlgUserInputMainSheet.h"

#include <algorithm>

namespace fuzz {

namespace {

// The readers' failure messages are answered at once.
void AnswerMessages()
{
    static const bool quiet = [] {
        SetMessageBoxHook([](const MessageBoxCall&) { return IDOK; });
        return true;
    }();
    (void)quiet;
}

} // namespace

int PropertyList(const uint8_t* data, size_t size)
{
    // An options byte, the rule file's length in two bytes, the rule file,
    // then the list: a CSV file, or a workbook when the options say so.
    if (size < 3)
        return 0;
    AnswerMessages();
    const uint8_t options = data[0];
    const size_t ruleSize = std::min(size - 3, size_t(data[1] | data[2] << 8));
    const uint8_t* rule = data + 3;
    const uint8_t* list = rule + ruleSize;
    const size_t listSize = size - 3 - ruleSize;
    CPairWordRuleEx rules;
    rules.ReadRuleFile(WriteScratch("list-rule.xml", rule, ruleSize).c_str());
    CPropertyListReader reader;
    const bool workbook = options & 8;
    reader.m_strFilePath = PathFromNative(WriteScratch(workbook ? "list.xlsx" : "list.csv", list, listSize));
    if (!(workbook ? reader.ReadExcelFile() : reader.ReadCsvFile()))
        return 0;
    const OutlineOptions outline{(options & 1) != 0, (options & 2) != 0, (options & 4) != 0};
    const int rows = int(std::min<size_t>(reader.m_records.size(), 6));
    int made = 0;
    for (const auto& [key, r] : rules.GetRules()) {
        for (int row = -1; row <= rows; ++row) {
            CString text;
            made += BuildOutlineText(r, reader.m_records, row, outline, text) == OutlineResult::Text;
        }
    }
    if (made > 0)
        Reached();
    return 0;
}

int RelationRule(const uint8_t* data, size_t size)
{
    const std::string path = WriteScratch("relation.xml", data, size);
    RelationRuleSet set;
    set.AddRuleFile(path.c_str());
    set.ReadFile(path.c_str());
    if (!set.Files().empty()) {
        Reached();
        set.Select(set.Files().front().name);
    }
    size_t sum = 0;
    for (const RelationRuleItem& item : set.Items())
        sum += size_t(set.Translate(item.name, item.pairs[0].A).GetLength());
    return sum == size_t(-1);
}

int OutlineSamplesFile(const uint8_t* data, size_t size)
{
    const std::vector<OutlineSample> samples = LoadOutlineSamples(PathFromNative(WriteScratch("db.xdb", data, size)));
    if (samples.size() > 1)
        Reached();
    size_t sum = 0;
    for (const OutlineSample& s : samples)
        sum += size_t(OutlineSampleBody(s.body).GetLength() + s.title.GetLength());
    return sum == size_t(-1);
}

int ObjectPreview(const uint8_t* data, size_t size)
{
    // As the confirmation page makes the preview of a chosen object file:
    // its stored picture written out, then scaled into a JPEG file.
    const CString object = PathFromNative(WriteScratch("picture.dmv", data, size));
    const CString preview = PathFromNative(WriteScratch("picture.dmv.jpg", nullptr, 0));
    CDib thumbnail;
    if (!ReadObjectThumbnail(object, thumbnail) || !thumbnail.Write(preview))
        return 0;
    Reached();
    ConvertPreviewPicture(preview, preview, TRUE, 350, 0);
    return 0;
}

} // namespace fuzz
