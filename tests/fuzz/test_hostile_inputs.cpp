// What the readers make of the stored hostile inputs, beyond not crashing:
// each is refused with the reason its reader gives for it.

#include "output/PictureConvert.h"
#include "platform/cloud/DavListing.h"
#include "platform/sheet/SheetReader.h"
#include "propertydata/ReadingRule.h"
#include "quarrix/Quarrix.h"

#include <gtest/gtest.h>

#include <QFile>

#include <string>

namespace {

std::string Regression(const char* target, const char* name)
{
    return std::string(BRINKELT_FUZZ_REGRESSIONS_DIR "/") + target + "/" + name;
}

} // namespace

TEST(HostileInputs, WorkbooksThatLeaveThePackageOrOutgrowAListAreRefused)
{
    const struct {
        const char* file;
        SheetError error;
    } cases[] = {
        {"xlsx-target-above-the-package.xlsx", SheetError::CannotOpen},
        {"xlsx-sheet-above-the-package.xlsx", SheetError::NoSheet},
        {"xlsx-row-number-past-any-integer.xlsx", SheetError::NoSheet},
        {"xlsx-one-row-of-endless-cells.xlsx", SheetError::TooLarge},
        {"xlsx-row-wider-than-a-list.xlsx", SheetError::TooLarge},
    };
    for (const auto& c : cases) {
        SheetTable table;
        SheetError error = SheetError::None;
        EXPECT_FALSE(ReadActiveSheet(CString(Regression("workbook", c.file).c_str()), table, error)) << c.file;
        EXPECT_EQ(error, c.error) << c.file;
        EXPECT_TRUE(table.cells.empty()) << c.file;
    }
    // The same sheet within bounds still reads.
    SheetTable table;
    SheetError error = SheetError::None;
    ASSERT_TRUE(ReadActiveSheet(CString(BRINKELT_FUZZ_CORPUS_DIR "/workbook/two-cells.xlsx"), table, error));
    EXPECT_EQ(table.rows, 1);
    EXPECT_EQ(table.columns, 2);
    EXPECT_EQ(table.At(0, 0).text, "a");
    EXPECT_EQ(table.At(0, 1).number, 3.0);
}

extern "C" {
int QUARRIX_GetFileInfo(const char* path, int page, QuarrixFileInfo* info);
int QUARRIX_FILEtoDIB_Init(const char* path, int page, void** handle);
int QUARRIX_FILEtoDIB_GetPage(void* handle, QuarrixPageInfo* page);
void QUARRIX_FILEtoDIB_Term(void* handle);
void QUARRIX_FreePageInfo(QuarrixPageInfo* page);
}

TEST(HostileInputs, TiffModuleRefusesPagesPastThePictureLimitBeforeReadingThem)
{
    // Page facts still come (the preview names the size); the page is not read.
    const struct {
        const char* file;
        int width, height;
        bool read;
    } cases[] = {
        {"page-30000-square.tif", 30000, 30000, false},
        {"page-12000-square.tif", 12000, 12000, false},
        {"bmp-resolution-past-int.bmp", 4, 2, true},
    };
    for (const auto& c : cases) {
        const std::string path = Regression("tiffmodule", c.file);
        QuarrixFileInfo info;
        ASSERT_EQ(QUARRIX_GetFileInfo(path.c_str(), 0, &info), 1) << c.file;
        EXPECT_EQ(info.width, c.width) << c.file;
        EXPECT_EQ(info.height, c.height) << c.file;
        void* handle = nullptr;
        ASSERT_EQ(QUARRIX_FILEtoDIB_Init(path.c_str(), 1, &handle), 1) << c.file;
        QuarrixPageInfo page;
        EXPECT_EQ(QUARRIX_FILEtoDIB_GetPage(handle, &page), c.read ? 1 : 0) << c.file;
        QUARRIX_FreePageInfo(&page);
        QUARRIX_FILEtoDIB_Term(handle);
    }
    // A bitmap as tall as the smallest integer is no bitmap.
    QuarrixFileInfo info;
    EXPECT_EQ(QUARRIX_GetFileInfo(Regression("tiffmodule", "bmp-height-int-min.bmp").c_str(), 0, &info), 0);
}

TEST(HostileInputs, RuleFilesPastWhatTheProgramWritesAreSkipped)
{
    // Either file took minutes to look through, name by name.
    for (const char* file : {"twenty-thousand-items.xml", "items-nested-in-each-other.xml"}) {
        CPairWordRuleEx rules;
        rules.ReadRuleFile(Regression("readingrule", file).c_str());
        EXPECT_TRUE(rules.GetRules().empty()) << file;
    }
    CPairWordRuleEx rules;
    rules.ReadRuleFile(BRINKELT_FUZZ_CORPUS_DIR "/readingrule/one-item.xml");
    ASSERT_EQ(rules.GetRules().size(), 1u);
    const ReadingRule& rule = rules.GetRules().begin()->second;
    ASSERT_EQ(rule.items.size(), 2u);
    EXPECT_EQ(rule.items[0].columns[0].column, 3);
    EXPECT_EQ(rule.items[0].columns[0].pairs[0].active, 1);
}

TEST(HostileInputs, FolderListingWithAnEntryInASubFolderIsRefused)
{
    const auto parse = [](const std::string& path, std::vector<DavEntry>& entries) {
        QFile f(QString::fromStdString(path));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
        return ParseDavListing(f.readAll().toStdString(), "/g1234567/%E8%A1%A8/", entries);
    };
    std::vector<DavEntry> entries;
    EXPECT_FALSE(parse(Regression("davlisting", "entry-below-a-sub-folder.xml"), entries));
    // An escaped slash is part of a name: the listing stands, the synchroniser
    // judges the name.
    entries.clear();
    ASSERT_TRUE(parse(BRINKELT_FUZZ_CORPUS_DIR "/davlisting/folder-and-two-files.xml", entries));
    std::vector<std::string> names;
    for (const DavEntry& e : entries)
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string> {"", "a.xml", "b c.xml", "sub/name.xml"}));
}

TEST(HostileInputs, PictureEditorChecksTheStatedSizeOfAPictureQtCannotRead)
{
    for (const char* file : {"webp-16383-square.webp", "webp-lossless-16383-square.webp"})
        EXPECT_TRUE(ReadPictureAsStored(CString(Regression("picturefile", file).c_str())).empty()) << file;
    // TIFF too is a format Qt does not read here: its first page states the size.
    EXPECT_TRUE(ReadPictureAsStored(CString(Regression("tiffmodule", "page-30000-square.tif").c_str())).empty());
    for (const char* file : {"picturefile/small.png", "tiffmodule/grey-8x8.tif"})
        EXPECT_FALSE(ReadPictureAsStored(CString((std::string(BRINKELT_FUZZ_CORPUS_DIR "/") + file).c_str())).empty())
            << file;
}

// A file with "DICM" at byte 128 once reached a DICOM reader whose
// assertion on a damaged file ended the program: such files are refused,
// whatever they start like.
TEST(HostileInputs, AFileForTheDicomReaderIsRefused)
{
    for (const char* file : {"gif-header-dicom-mark", "webp-header-dicom-mark"})
        EXPECT_TRUE(ReadPictureAsStored(CString(Regression("picturefile", file).c_str())).empty()) << file;
}
