// The outline samples of db.xdb as a table of fixtures (ours, missing, a
// SET without Title, a one-line Body), the Body's trimming, and the samples
// dialog's arrows and OK.
#include "PropertyDataTestSupport.h"

#include "platform/text/Cp932.h"

#include "DialogTestSupport.h"
#include "platform/ui/ControlId.h"
#include "propertydata/OutlineSamples.h"
#include "propertydata/dlgThingOutlineSample.h"
#include "resources/OutlineIds.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Read from the source tree itself and not from the test's folder, so the samples checked are the
// ones the project ships.
const char* const kOurs = BRINKELT_SOURCE_DIR "/resources/commondata/物件情報/db.xdb";

// Turns the code page 932 titles and bodies into UTF-8 pairs, so they compare with this file's
// literals and print readably when a check fails.
std::vector<std::pair<std::string, std::string>> Read(const QString& path)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const OutlineSample& s : LoadOutlineSamples(FromQString(path)))
        out.emplace_back(Cp932ToUtf8(s.title.str()), Cp932ToUtf8(s.body.str()));
    return out;
}

} // namespace

class OutlineSamples : public CommonDataFolderTest {};

TEST_F(OutlineSamples, FixturesGiveTheirSamplesPairedWithinEachSet)
{
    const QString dir = m_root.path();
    // The first SET has a Body but no Title and must vanish whole. If titles and bodies were
    // gathered in separate lists, "lost" would become the text of B. C has no Body and keeps its
    // place with an empty text.
    ASSERT_TRUE(WriteBytes(dir + "/noTitle.xdb",
                           "<DB><SET><Body>\nlost\n\t\t</Body></SET>"
                           "<SET><Title>B</Title><Body>\nb1\nb2\n\t\t</Body></SET>"
                           "<SET><Title>C</Title></SET><Other/><SET><Title>D</Title><Body>\nd\n\t\t</Body></SET></DB>"));
    ASSERT_TRUE(WriteBytes(dir + "/oneLine.xdb", "<X><SET><Title>T</Title><Body>abc</Body></SET></X>"));
    // The SET already holds a Title when the file breaks off, yet T must not appear: a file that
    // does not parse gives no samples of its own.
    ASSERT_TRUE(WriteBytes(dir + "/broken.xdb", "<DB><SET><Title>T</Title>"));
    using Samples = std::vector<std::pair<std::string, std::string>>;
    // This prompt entry comes first in each result, even when the file is missing, so callers find
    // at least one entry.
    const std::pair<std::string, std::string> choose{"  選択 ↓  ", ""};
    const struct {
        const char* name;
        QString path;
        Samples expected;
    } cases[] = {
        {"missing", dir + "/none.xdb", {choose}},
        {"does not parse", dir + "/broken.xdb", {choose}},
        {"a SET without Title shifts nothing", dir + "/noTitle.xdb",
         {choose, {"B", "b1\r\nb2"}, {"C", ""}, {"D", "d"}}},
        {"a one-line Body keeps its characters", dir + "/oneLine.xdb", {choose, {"T", "abc"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.path), c.expected);
    }
    const Samples ours = Read(QString::fromUtf8(kOurs));
    ASSERT_GE(ours.size(), 4u);
    // Starts at 1 because entry 0 is the prompt, whose body is empty.
    for (size_t i = 1; i < ours.size(); ++i) {
        SCOPED_TRACE(ours[i].first);
        EXPECT_FALSE(ours[i].second.empty());
        // rfind with position 0 looks only at the start, so a result of 0 means the body begins
        // with ◆.
        EXPECT_EQ(ours[i].second.rfind("◆", 0), 0u) << "starts on its first item";
        EXPECT_NE(ours[i].second.back(), '\t');
        EXPECT_EQ(ours[i].second.find("\n\n"), std::string::npos);
    }
}

TEST(OutlineSampleBody, DropsOnlyTheBreaksAroundTheText)
{
    // The break before the text and the last break with the tabs after it are layout of the XML
    // and go. Breaks inside the text stay and become "\r\n", so "\na\nb\n\t\t" gives "a\r\nb". A
    // tab with no break before it belongs to the text, as in "text\t".
    const struct {
        const char* stored;
        const char* body;
    } cases[] = {
        {"\nline\n\t\t", "line"},
        {"\na\nb\n\t\t", "a\r\nb"},
        {"\r\na\r\n\t\t", "a"},
        {"one line", "one line"},
        {"ab", "ab"},
        {"", ""},
        {"\n\t\t", ""},
        {"text\t", "text\t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(OutlineSampleBody(c.stored).str(), std::string(c.body));
    }
}

TEST_F(OutlineSamples, TheDialogStepsThroughTheSamplesAndHandsBackTheEditedText)
{
    ASSERT_TRUE(WriteBytes(m_root.filePath("物件情報/db.xdb"),
                           "<DB><SET><Title>一</Title><Body>\n◆価格／1\n\t\t</Body></SET></DB>"));
    dlgThingOutlineSample dialog;
    CString result;
    const int answer = RunScripted<dlgThingOutlineSample>(dialog, [&](dlgThingOutlineSample& d) {
        auto* combo = FindItem<QComboBox>(d, IDC_SAMPLE_COMBO);
        auto* up = FindItem<QPushButton>(d, IDC_SAMPLE_UP);
        auto* down = FindItem<QPushButton>(d, IDC_SAMPLE_DOWN);
        auto* ok = FindItem<QPushButton>(d, IDOK);
        auto* edit = FindItem<QPlainTextEdit>(d, IDC_SAMPLE_EDIT);
        // The one sample of the file and the prompt in front of it.
        ASSERT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(0), QStringLiteral("  選択 ↓  "));
        EXPECT_FALSE(up->isEnabled());
        EXPECT_TRUE(down->isEnabled());
        // OK follows the text and not the choice: it is off while the edit is empty, and typing
        // under the prompt further down turns it on.
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_TRUE(edit->toPlainText().isEmpty());
        down->click();
        EXPECT_EQ(combo->currentIndex(), 1);
        EXPECT_FALSE(down->isEnabled()) << "the last sample";
        EXPECT_TRUE(up->isEnabled());
        EXPECT_EQ(edit->toPlainText(), QStringLiteral("◆価格／1"));
        EXPECT_TRUE(ok->isEnabled());
        edit->setPlainText(QStringLiteral("◆価格／2\n◆所在地／市"));
        // Going back to the prompt drops the edited text, so OK goes off again.
        up->click();
        EXPECT_EQ(combo->currentIndex(), 0);
        EXPECT_FALSE(ok->isEnabled());
        edit->setPlainText(QStringLiteral("手で\n書いた"));
        EXPECT_TRUE(ok->isEnabled());
    });
    EXPECT_EQ(answer, IDOK);
    // The editor's "\n" comes back as "\r\n", the line break that the samples themselves use.
    EXPECT_EQ(dialog.GetText(), "手で\r\n書いた"_sj);
    // The price was changed to 2 in the editor, so finding the old line once shows that edits stay
    // in the dialog.
    EXPECT_EQ(ReadBytes(m_root.filePath("物件情報/db.xdb")).count("◆価格／1"), 1) << "the file is left alone";
}
