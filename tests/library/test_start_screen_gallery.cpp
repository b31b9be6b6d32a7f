// The gallery of the start screen: the filter file and the pass rule as a
// table over a Shift-JIS fixture, the captions, and the page offscreen with
// its lists, its picture for an empty result and its messages.
#include "StartScreenFixture.h"

#include "controls/CDibWnd.h"
#include "controls/CImageButtonEx.h"
#include "library/dlgMainMenu.h"
#include "library/dlgMainmenuGalleryFilter.h"
#include "library/dlgMainmenuTab1Ex.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "resources/StartScreenIds.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

using namespace startfixture;
using openfixture::Local;

namespace {

// Five templates, four of them in the filter file. Fields 2-7 the
// categories, 8-11 B5 A4 B4 A3･A2, 12-14 the selling points.
//   001見本: category 1, A4, 設備充実
//   002査定: category 2 with a 2 in field 2 (bit 1), B4, 好立地･良環境
//   003看板: category 6, A3･A2, no selling point
//   004重複: first A4, then B5 (the second line counts), category 1, 価格重視
//   005未掲載: not in the file
const char* const kTemplates[] = {"001見本.KZB", "002査定.KZB", "003看板.KZB", "004重複.KZB", "005未掲載.KZB"};
// Field n, counted from 1, stands for bit n - 2. In 001見本 the ones in fields 2, 9 and 13 give bits
// 0, 7 and 11, that is 0x1 | 0x80 | 0x800. Each line needs the name and 13 numbers; a shorter one
// is a bad line.
const char* const kFilterFile = "001見本.KZB,1,0,0,0,0,0,0,1,0,0,0,1,0\r\n"
                                "002査定.KZB,2,0,0,0,0,0,0,0,1,0,1,0,0\r\n"
                                "003看板.KZB,0,0,0,0,0,1,0,0,0,1,0,0,0\r\n"
                                "004重複.KZB,1,0,0,0,0,0,0,1,0,0,0,0,1\r\n"
                                "004重複.KZB,1,0,0,0,0,0,1,0,0,0,0,0,1\r\n";

// Turns the UTF-8 literals of this source into the bytes the filter file holds. The length is
// passed along, so the array does not depend on a terminator.
QByteArray Sj(const char* utf8)
{
    const CString s = CStringFromUtf8(utf8);
    return QByteArray(s.GetString(), s.GetLength());
}

// The common data folder with "サンプル" and, unless null, the filter file.
struct GalleryRoot {
    // Deletes the folder when the object goes, so a GalleryRoot has to outlive the screen that
    // reads from it.
    QTemporaryDir root;
    QString samples;

    // A null filter leaves out the folder and the file. `extra` adds samples named 100.kzb,
    // 101.kzb and so on, which stay unlisted unless the caller's filter names them.
    explicit GalleryRoot(const char* filter = kFilterFile, int extra = 0)
    {
        samples = root.path() + QString::fromUtf8("/サンプル");
        QDir().mkpath(samples);
        const QString model = root.path() + "/model.kzb";
        // Written once and then copied, so every sample is a real document from which a thumbnail
        // can be read. The model lies outside the samples folder and does not count as a template.
        openfixture::WriteDocument(model);
        for (const char* name : kTemplates)
            QFile::copy(model, samples + "/" + QString::fromUtf8(name));
        for (int i = 0; i < extra; ++i)
            QFile::copy(model, samples + QString::asprintf("/1%02d.kzb", i));
        if (filter) {
            QDir().mkpath(root.path() + QString::fromUtf8("/絞込み"));
            openfixture::WriteBytes(root.path() + QString::fromUtf8("/絞込み/search.hdb"), Sj(filter));
        }
    }
    // Ends in a slash, so the folder names can be appended directly.
    CString Common() const { return Local(root.path()) + "/"; }
    CString FilterPath() const { return Common() + "絞込み/search.hdb"_sj; }
};

// The names (UTF-8) of the templates that pass a mask.
std::set<std::string> Passing(const GalleryFlags& flags, int mask)
{
    // The folder in the path below does not exist. The pass rule works on the file name alone, so
    // no files are needed.
    std::set<std::string> names;
    for (const char* name : kTemplates)
        if (PassesGalleryFilter(mask, flags, "/x/サンプル/"_sj + CStringFromUtf8(name)))
            names.insert(name);
    return names;
}

// Starts with every bit set and lets each list narrow its own group of bits; index 0 is すべて and
// leaves the group whole. The null pointer means the caller does not ask whether the selling-point
// list may be used.
int Mask(int category, int size, int appeal)
{
    int mask = GALLERY_ALL_BITS;
    mask = GalleryMaskForCategory(mask, category, nullptr);
    mask = GalleryMaskForSize(mask, size);
    return GalleryMaskForAppeal(mask, appeal);
}

// Runs the screen on the gallery; `inside` gets the page once it stands.
int RunGallery(RecordingHost& host, const std::function<void(dlgMainMenu&, dlgMainmenuTab1Ex*)>& inside,
               int* result = nullptr)
{
    dlgMainMenu screen;
    screen.m_pApp = &host;
    screen.m_nStartPage = 0;
    // Queued before DoModal, which blocks; the lambda then runs in the screen's own event loop.
    QTimer::singleShot(0, &screen, [&] {
        (void)QTest::qWaitFor([&] { return screen.GetCurrentPage()->GetDialogId() != IDD_MAINMENU_NEUTRAL; }, 20000);
        // Null if another page opened. The expectation does not abort, so the test of `page` below
        // is still needed, and the screen still gets ended.
        auto* page = dynamic_cast<dlgMainmenuTab1Ex*>(screen.GetCurrentPage());
        EXPECT_NE(page, nullptr) << "initial page 0 opens the gallery";
        if (page && inside)
            inside(screen, page);
        // A test that decides on a template has already ended the screen, and its code must stay
        // as it is.
        if (screen.isVisible())
            screen.reject();
    });
    const int code = screen.DoModal();
    // Read after DoModal has returned, when the result is final.
    if (result)
        *result = screen.m_nResult;
    return code;
}

// Looks at the visible tiles, hence at the current page and not at all templates that pass. The
// set drops the order and equal captions.
std::set<std::string> ShownCaptions(dlgMainmenuTab1Ex* page)
{
    std::set<std::string> captions;
    for (int k = 0; k < dlgMainmenuTab1::kTiles; ++k)
        if (page->GetTile(k)->isVisible())
            captions.insert(page->GetTile(k)->accessibleName().toStdString());
    return captions;
}

// The worker reads the whole folder, not just the shown templates, so this waits for all of them.
bool WaitForThumbnails(dlgMainmenuTab1Ex* page)
{
    return QTest::qWaitFor([page] { return !page->GetList().IsRunning(); }, 30000);
}

} // namespace

TEST(GalleryFilter, ListsNarrowTheTemplatesAsTheFileSays)
{
    GalleryRoot data;
    GalleryFlags flags;
    ASSERT_EQ(ReadGalleryFilterFile(data.FilterPath(), flags), GalleryFilterRead::Ok);
    // Five lines but four names, since 004重複 appears twice.
    ASSERT_EQ(flags.size(), 4u);
    EXPECT_EQ(flags["002査定.KZB"_sj], 0x2 | 0x100 | 0x400) << "a 2 in field 2 sets bit 1";
    // The second line replaces the first instead of adding to it: a merge would also have kept
    // 0x80, the A4 bit of the first line.
    EXPECT_EQ(flags["004重複.KZB"_sj], 0x1 | 0x40 | 0x1000) << "the second line of a name counts";

    using S = std::set<std::string>;
    // The three numbers are list indexes as the user would pick them, with 0 for すべて. Size index 2
    // is A4 and leaves bit 7 of the size group.
    const struct {
        const char* what;
        int category, size, appeal;
        S passing;
    } cases[] = {
        {"all on すべて: every listed one, no unlisted one", 0, 0, 0,
         S{"001見本.KZB", "002査定.KZB", "003看板.KZB", "004重複.KZB"}},
        {"A4 alone needs bit 7", 0, 2, 0, S{"001見本.KZB"}},
        {"B5 finds the second line's size", 0, 1, 0, S{"004重複.KZB"}},
        {"category 1 with 設備充実 needs bits 0 and 11", 1, 0, 2, S{"001見本.KZB"}},
        {"category 1 with 価格重視", 1, 0, 3, S{"004重複.KZB"}},
        {"category 2 is bit 1, set by the 2", 2, 0, 0, S{"002査定.KZB"}},
        {"category 2 leaves the selling point on すべて", 2, 0, 2, S{"002査定.KZB"}},
        {"案内板・看板 with A3･A2", 6, 4, 0, S{"003看板.KZB"}},
        {"nothing passes", 3, 0, 0, S{}},
    };
    for (const auto& c : cases) {
        int mask = GalleryMaskForCategory(GALLERY_ALL_BITS, c.category, nullptr);
        mask = GalleryMaskForSize(mask, c.size);
        BOOL appeal = TRUE;
        // Called a second time for the flag alone; the mask it returns is dropped.
        GalleryMaskForCategory(mask, c.category, &appeal);
        // The page turns the selling-point list back to すべて then.
        mask = GalleryMaskForAppeal(mask, appeal ? c.appeal : 0);
        // 003看板 has no selling point at all and still passes with that list on すべて. 005未掲載 appears
        // in no case, because a template missing from the file never passes, whatever the mask.
        EXPECT_EQ(Passing(flags, mask), c.passing) << c.what;
    }
    // Shared by all rounds on purpose of the check: after FALSE for category 2 it must come back
    // as TRUE for 3, so the function has to write both values.
    BOOL appeal = TRUE;
    for (int category = 0; category <= 6; ++category) {
        GalleryMaskForCategory(GALLERY_ALL_BITS, category, &appeal);
        // The selling-point list is off for 2, 4, 5 and 6, and on for 0, 1 and 3.
        EXPECT_EQ(appeal == FALSE, category == 2 || category >= 4) << category;
    }
    EXPECT_EQ(Mask(0, 0, 0), GALLERY_ALL_BITS);
    // Size index 2 narrows the size group to 0x80 and leaves the other two groups whole.
    EXPECT_EQ(Mask(0, 2, 0), GALLERY_CATEGORY_BITS | 0x80 | GALLERY_APPEAL_BITS);
}

TEST(GalleryFilter, BadFilesGiveWhatWasReadBeforeTheFault)
{
    // Filled beforehand to show that a failed read empties the map and leaves no old entries.
    GalleryFlags flags{{"old"_sj, 1}};
    EXPECT_EQ(ReadGalleryFilterFile("/nonexistent/search.hdb", flags), GalleryFilterRead::Unreadable);
    EXPECT_TRUE(flags.empty());

    // The second line has 4 fields instead of 14. The third is well formed and shows that reading
    // stops at the fault and does not skip it.
    GalleryRoot shortLine("001見本.KZB,1,0,0,0,0,0,0,1,0,0,0,1,0\r\n"
                          "002査定.KZB,1,0,0\r\n"
                          "003看板.KZB,0,0,0,0,0,1,0,0,0,1,0,0,0\r\n");
    EXPECT_EQ(ReadGalleryFilterFile(shortLine.FilterPath(), flags), GalleryFilterRead::BadLine);
    // The entry read before the fault stays, so a damaged file still gives a partly usable
    // gallery.
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags.begin()->first, "001見本.KZB"_sj);

    // Names are compared exactly: another case is another template.
    GalleryRoot exact;
    ASSERT_EQ(ReadGalleryFilterFile(exact.FilterPath(), flags), GalleryFilterRead::Ok);
    EXPECT_TRUE(PassesGalleryFilter(GALLERY_ALL_BITS, flags, "/a/001見本.KZB"_sj));
    EXPECT_FALSE(PassesGalleryFilter(GALLERY_ALL_BITS, flags, "/a/001見本.kzb"_sj));
}

// For samples the extension goes first and then exactly three leading digits: 1234.kzb becomes
// 1234 and then 4, while 12 and 03見本 have fewer than three and stay whole. With `own` TRUE the
// file name is left untouched.
TEST(GalleryCaption, DropsExtensionAndAThreeDigitNumber)
{
    const struct {
        const char* path;
        BOOL own;
        const char* caption;
    } cases[] = {
        {"/d/003見本.KZB", FALSE, "見本"},   {"/d/03見本.KZB", FALSE, "03見本"},
        {"/d/1234.kzb", FALSE, "4"},        {"/d/12.kzb", FALSE, "12"},
        {"/d/003見本.KZB", TRUE, "003見本.KZB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TemplateCaption(CStringFromUtf8(c.path), c.own), CStringFromUtf8(c.caption)) << c.path;
}

TEST(GalleryPage, ListsNarrowTheTilesAndNothingPassingShowsThePicture)
{
    GalleryRoot data;
    RecordingHost host;
    host.commonData = data.Common();
    RunGallery(host, [&](dlgMainMenu& screen, dlgMainmenuTab1Ex* page) {
        using S = std::set<std::string>;
        EXPECT_FALSE(screen.GetButton(IDC_MAINMENU_GALLERY)->isEnabled()) << "its button marks the page shown";
        EXPECT_EQ(page->GetFolder(), data.Common() + "サンプル"_sj);
        // Five files lie in the folder, but 005未掲載 is not in the filter file and gets no tile.
        EXPECT_EQ(ShownCaptions(page), (S{"見本", "査定", "看板", "重複"}));
        EXPECT_FALSE(page->GetCaption(0)->text().isEmpty());
        // Deleting belongs to the user's own templates; in the gallery the button is hidden.
        EXPECT_FALSE(GetDlgItem(page, IDC_TEMPLATE_DELETE)->isVisible());
        EXPECT_TRUE(GetDlgItem(page, IDC_TEMPLATE_DECIDE)->isEnabled());
        EXPECT_FALSE(page->GetNothingPicture()->isVisible());
        EXPECT_EQ(page->GetAppealList()->count(), 4);
        EXPECT_EQ(page->GetCategoryList()->itemText(3), QString::fromUtf8("チラシ(オープンハウス･説明会)"));

        // Changing the index runs the page's handler before the call returns, so the tiles can be
        // checked on the next line.
        page->GetSizeList()->setCurrentIndex(2);
        // 004重複 would be here too if its first line, with A4, counted.
        EXPECT_EQ(ShownCaptions(page), S{"見本"});
        page->GetCategoryList()->setCurrentIndex(2);
        EXPECT_FALSE(page->GetAppealList()->isEnabled());
        // Category 2 has no selling points, so the list is not just disabled but also set back to
        // すべて. Otherwise an earlier choice would go on filtering unseen.
        EXPECT_EQ(page->GetAppealList()->currentIndex(), 0);

        // Nothing is both A4 and category 2.
        EXPECT_TRUE(ShownCaptions(page).empty());
        EXPECT_TRUE(page->GetNothingPicture()->isVisible());
        EXPECT_FALSE(GetDlgItem(page, IDC_TEMPLATE_DECIDE)->isEnabled()) << "no template to decide on";
        // Return on a tile would decide on it, so the key is sent to the hidden tile 0 to show
        // that an empty result opens nothing.
        QTest::keyClick(page->GetTile(0), Qt::Key_Return);
        EXPECT_TRUE(host.openedTemplates.empty());

        // The size is still A4 from above, so category 1 finds 001見本 and not 004重複, which is B5.
        page->GetCategoryList()->setCurrentIndex(1);
        EXPECT_TRUE(page->GetAppealList()->isEnabled());
        EXPECT_EQ(ShownCaptions(page), S{"見本"});
        EXPECT_FALSE(page->GetNothingPicture()->isVisible());
        EXPECT_TRUE(GetDlgItem(page, IDC_TEMPLATE_DECIDE)->isEnabled());
    });
}

TEST(GalleryPage, DecideLoadsTheChosenTemplateWithResultOne)
{
    GalleryRoot data;
    RecordingHost host;
    host.commonData = data.Common();
    int result = 0;
    const int code = RunGallery(host, [&](dlgMainMenu& screen, dlgMainmenuTab1Ex* page) {
        // Size index 3 is B4, which 002査定 alone has. Tile 0 therefore shows the second file of the
        // folder, and the test would notice if a tile were mapped to the folder's order instead of
        // the filtered one.
        page->GetSizeList()->setCurrentIndex(3);
        ASSERT_TRUE(page->GetTile(0)->isVisible());
        QTest::mouseClick(page->GetTile(0), Qt::LeftButton);
        QTest::mouseClick(GetDlgItem(page, IDC_TEMPLATE_DECIDE), Qt::LeftButton, {}, QPoint(5, 5));
        // The screen may end after the click has returned. Without the wait RunGallery could
        // reject it first.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen.isVisible(); }, 20000));
    }, &result);
    EXPECT_EQ(code, IDOK);
    // The gallery ends with 1, where the page of own templates ends with 2.
    EXPECT_EQ(result, 1);
    ASSERT_EQ(host.openedTemplates.size(), 1u);
    EXPECT_EQ(host.openedTemplates[0], data.Common() + "サンプル/002査定.KZB"_sj);
}

// Twenty templates beyond the five, all listed: two pages under すべて.
TEST(GalleryPage, AFilterChangeKeepsThumbnailsAndStartsAgainFromPageZero)
{
    std::string filter = kFilterFile;
    // Field 9 is the A4 bit and takes i % 2, so 10 of the 20 added templates are A4. The names
    // match those GalleryRoot creates, 100.kzb to 119.kzb.
    for (int i = 0; i < 20; ++i)
        filter += QString::asprintf("1%02d.kzb,1,0,0,0,0,0,0,%d,0,0,0,0,0\r\n", i, i % 2).toStdString();
    GalleryRoot data(filter.c_str(), 20);
    RecordingHost host;
    host.commonData = data.Common();
    RunGallery(host, [&](dlgMainMenu&, dlgMainmenuTab1Ex* page) {
        // The four listed names of the base file and the 20 added ones; 005未掲載 stays out. At eight
        // tiles a page they fill pages 0 to 2.
        EXPECT_EQ(page->GetShownCount(), 24);
        // While pictures are still read: the file being read is finished,
        // then the next is the first shown one without its picture, from
        // page 0 on.
        page->ScrollTo(2);
        const dlgMainmenuTemplateList& list = page->GetList();
        // The path is asked for just while the worker runs. On a fast machine all may be read
        // already; the string is then empty and the check of the file in progress is left out.
        const CString reading = list.IsRunning() ? list.GetLoadingPath() : CString();
        page->GetSizeList()->setCurrentIndex(2);
        EXPECT_EQ(page->GetCurrentPageNumber(), 0);
        if (!reading.IsEmpty()) {
            EXPECT_EQ(list.GetLoadingPath(), reading) << "the file being read is not dropped";
            // Ends when the worker has moved on to another file or has run out of files; in both
            // cases the file in progress is finished.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !list.IsRunning() || list.GetLoadingPath() != reading; }, 30000));
            // Any mark but the placeholder will do, whether or not the picture could be read.
            EXPECT_NE(list.GetMark(list.FindStringIndex(reading)), dlgMainmenuTemplateList::kPlaceholder);
        }
        // Works out which file the worker should be on: the first shown template still without a
        // picture, and if there is none, the first such file in the whole folder. It stays empty
        // when everything is read.
        CString next;
        for (int j = 0; j < page->GetShownCount() && next.IsEmpty(); ++j)
            if (list.GetMark(list.FindStringIndex(page->GetShownPath(j))) == dlgMainmenuTemplateList::kPlaceholder)
                next = page->GetShownPath(j);
        for (int i = 0; i < list.GetCount() && next.IsEmpty(); ++i)
            if (list.GetMark(i) == dlgMainmenuTemplateList::kPlaceholder)
                next = list.GetPath(i);
        // The worker must run exactly as long as some file still has its placeholder.
        EXPECT_EQ(list.IsRunning(), !next.IsEmpty());
        if (list.IsRunning())
            EXPECT_EQ(list.GetLoadingPath(), next);
        page->GetSizeList()->setCurrentIndex(0);
        ASSERT_TRUE(WaitForThumbnails(page));
        // Covers all 25 files, including 005未掲載, which no filter setting shows.
        for (int i = 0; i < page->GetList().GetCount(); ++i)
            EXPECT_EQ(page->GetList().GetMark(i), dlgMainmenuTemplateList::kLoaded)
                << "the whole folder is read, listed or not: " << i;
        // Leaves page 0 first; otherwise the return to it after the filter change would prove
        // nothing.
        page->ScrollTo(2);
        EXPECT_EQ(page->GetCurrentPageNumber(), 2);
        page->GetSizeList()->setCurrentIndex(2);
        // 001見本 and the 10 added templates with an odd number; 004重複 is B5 by its second line.
        EXPECT_EQ(page->GetShownCount(), 11);
        EXPECT_EQ(page->GetCurrentPageNumber(), 0);
        EXPECT_EQ(page->GetScrollBar()->value(), 0);
        // All pictures are loaded, and the filter changes which of them are shown without
        // discarding one.
        EXPECT_FALSE(page->GetList().IsRunning()) << "nothing is read twice";
        // Each tile shows its own picture at once.
        for (int k = 0; k < dlgMainmenuTab1::kTiles; ++k) {
            // The list holds the whole folder, so a shown position has to be turned into a list
            // index by its path before the picture can be compared.
            const int i = page->GetList().FindStringIndex(page->GetShownPath(k));
            EXPECT_EQ(page->GetTile(k)->m_pImage, page->GetList().GetThumbnail(i)) << k;
            EXPECT_EQ(page->GetList().GetMark(i), dlgMainmenuTemplateList::kLoaded) << k;
        }
        // The first template shown becomes the selected one, so deciding right after a filter
        // change acts on a visible tile.
        EXPECT_EQ(page->GetSelectedPath(), page->GetShownPath(0));
    });
}

TEST(GalleryPage, BadFilterFilesAreReportedThroughTheMessageHook)
{
    // In the second case 003看板 comes before the short line and is shown. 002査定 comes after it and
    // is not, although its own line is complete.
    const struct {
        const char* what;
        const char* filter; // null: no file
        const char* message;
        std::set<std::string> shown;
    } cases[] = {
        {"missing", nullptr, "絞込みファイルの読み込みに失敗しました。", {}},
        {"short line", "003看板.KZB,0,0,0,0,0,1,0,0,0,1,0,0,0\r\n001見本.KZB,1\r\n002査定.KZB,0,0,0,0,0,1,0,0,0,1,0,0,0\r\n",
         "絞込みファイルが不正です。", {"看板"}},
    };
    for (const auto& c : cases) {
        GalleryRoot data(c.filter);
        RecordingHost host;
        host.commonData = data.Common();
        std::vector<MessageBoxCall> said;
        // Collects the calls and answers them, so the message cannot block the modal run.
        SetMessageBoxHook([&](const MessageBoxCall& call) {
            said.push_back(call);
            return IDOK;
        });
        RunGallery(host, [&](dlgMainMenu&, dlgMainmenuTab1Ex* page) {
            EXPECT_EQ(ShownCaptions(page), c.shown) << c.what;
            // The samples exist here and none passes, which is the case the picture is for; the
            // next test has no samples and no picture.
            EXPECT_EQ(page->GetNothingPicture()->isVisible(), c.shown.empty()) << c.what;
            EXPECT_EQ(GetDlgItem(page, IDC_TEMPLATE_DECIDE)->isEnabled(), !c.shown.empty()) << c.what;
        });
        // `said` ends with this round, so the hook that refers to it has to go first.
        SetMessageBoxHook({});
        // One message for each opening of the page. The assert also protects said[0] below.
        ASSERT_EQ(said.size(), 1u) << c.what;
        EXPECT_EQ(said[0].text, CStringFromUtf8(c.message)) << c.what;
        EXPECT_TRUE(said[0].type & MB_ICONERROR) << c.what;
    }
}

TEST(GalleryPage, AFolderWithoutTemplatesLeavesTheTilesAndThePictureHidden)
{
    QTemporaryDir root;
    QDir().mkpath(root.path() + QString::fromUtf8("/絞込み"));
    openfixture::WriteBytes(root.path() + QString::fromUtf8("/絞込み/search.hdb"), Sj(kFilterFile));
    RecordingHost host;
    host.commonData = Local(root.path()) + "/";
    // The start takes the blank page then; the gallery's own button still opens it.
    dlgMainMenu screen;
    screen.m_pApp = &host;
    screen.m_nStartPage = 3;
    // Shows that the checks in the lambda really ran. If the gallery did not open they would be
    // skipped, and the test would pass without testing anything.
    bool checked = false;
    QTimer::singleShot(0, &screen, [&] {
        (void)QTest::qWaitFor([&] { return screen.GetCurrentPage()->GetDialogId() == IDD_MAINMENU_BLANK; }, 20000);
        // The click needs the blank page to be standing, hence the wait before it.
        QTest::mouseClick(screen.GetButton(IDC_MAINMENU_GALLERY), Qt::LeftButton, {}, QPoint(5, 5));
        (void)QTest::qWaitFor([&] { return screen.GetCurrentPage()->GetDialogId() == IDD_MAINMENU_GALLERY; }, 5000);
        auto* page = dynamic_cast<dlgMainmenuTab1Ex*>(screen.GetCurrentPage());
        checked = page != nullptr;
        if (page) {
            EXPECT_TRUE(ShownCaptions(page).empty());
            // The picture means that templates exist but none passes. An empty folder is a
            // different case, even with a valid filter file.
            EXPECT_FALSE(page->GetNothingPicture()->isVisible());
            EXPECT_FALSE(page->GetScrollBar()->isEnabled());
            EXPECT_FALSE(GetDlgItem(page, IDC_TEMPLATE_DECIDE)->isEnabled());
        }
        // Nothing above ends the screen, so it is rejected without a check for visibility, also
        // when the page was not found; otherwise DoModal would not return.
        screen.reject();
    });
    screen.DoModal();
    EXPECT_TRUE(checked);
}
