// The font lists follow the default printer: a printer of another name
// rebuilds them once, at a bar change that does not show a font box; the
// program's services bring the drawing library's calls to the application
// and the view.
#include "AppTestSupport.h"
#include "GuiApp.h"

#include "app/qelApp.h"
#include "app/qelProgramServices.h"
#include "app/qelView.h"
#include "controls/CFontCombo.h"
#include "drawing/model/kvoGraphics.h"
#include "drawing/model/kvoPrinterServices.h"
#include "drawing/model/kvoPropertyBarServices.h"
#include "drawing/model/kvoShellServices.h"
#include "propbars/qelBannerToolBar.h"
#include "propbars/qelLineTextToolBar.h"
#include "propbars/qelTextToolBar.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A printer known by name only; none when the name is empty.
class NamedPrinter : public kvoPrinterServices {
public:
    // Without a name the call fails and leaves the caller's string untouched, which is how the
    // last step below plays a system without a printer.
    BOOL GetDefaultPrinter(CString* deviceName) override
    {
        if (name.empty())
            return FALSE;
        *deviceName = CString(name.c_str());
        return TRUE;
    }
    std::unique_ptr<CDC> CreatePrinterDC(const CString&) override { return nullptr; }
    BOOL GetPaperCaps(const CString&, std::vector<WORD>*, std::vector<POINT>*) override { return FALSE; }
    DEVMODE* GetDefaultDevMode() override { return nullptr; }

    std::string name;
};

// The screen's faces as the test gives them; counts the enumerations.
class CountingFonts : public kvoFontSource {
public:
    // A call with a printer name succeeds without reporting a face and is not counted, so
    // screenRuns grows by one for each pass over the screen's fonts.
    BOOL EnumFonts(const char* printerName, const Report& report) override
    {
        if (printerName)
            return TRUE;
        ++screenRuns;
        for (const std::string& face : faces) {
            LOGFONTA lf{};
            // The structure starts zeroed and one byte less than its size is copied, so even an
            // overlong name stays terminated.
            std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
            report(lf, TRUETYPE_FONTTYPE);
        }
        return TRUE;
    }

    std::vector<std::string> faces;
    int screenRuns = 0;
};

// Lets a test say which bar is on show by setting bar. The pointer is not owned, and the other
// calls do nothing.
class ShownBar : public kvoPropertyBarServices {
public:
    void ShowBar(qelDialogBar*, BOOL) override {}
    qelDialogBar* GetCurrentBar() override { return bar; }
    int RunTextDialog(CWnd*, TextDrawParams*, COLORREF*, BOOL) override { return IDCANCEL; }
    void AttachText(kvoText*, int, int, int) override {}

    qelDialogBar* bar = nullptr;
};

std::vector<std::string> Faces(const qelOwnedPtrArray<FontRecord>& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.emplace_back(list.GetAt(i)->logfont.lfFaceName);
    return out;
}

// The three services are installed as plain pointers to members of the fixture, so they must be
// taken out before it is destroyed.
class FontLists : public testing::Test {
protected:
    void SetUp() override
    {
        GuiApp();
        kvoGraphics::SetFontSource(&fonts);
        SetPrinterServices(&printer);
        SetPropertyBarServices(&bars);
    }
    void TearDown() override
    {
        SetPropertyBarServices(nullptr);
        SetPrinterServices(nullptr);
        // The font source is reset before the lists are built again; in the other order the
        // invented faces would stay in the lists for later tests.
        kvoGraphics::SetFontSource(nullptr);
        kvoGraphics::BuildFontList();
        RebuildApplicationFontList();
    }

    FreshDataRoot root;
    CountingFonts fonts;
    NamedPrinter printer;
    ShownBar bars;
};

} // namespace

TEST_F(FontLists, AnotherPrinterRebuildsTheListOnceAndNotUnderAFontBox)
{
    qelApp app;
    app.m_strPrinterDevice = "Office";
    fonts.faces = {"IPAGothic", "IPAMincho"};
    qelTextToolBar textBar;
    qelBannerToolBar bannerBar;
    qelLineTextToolBar leaderBar;
    // The steps build on each other: each starts with the printer name the one before left. Shop
    // is first seen in the second step, but under the three bars with a font box the name stays
    // Office, so the change is still pending when the fifth step rebuilds.
    const struct {
        const char* name;
        const char* printer;
        qelDialogBar* bar;
        bool rebuilt;
        const char* remembered;
    } steps[] = {
        {"the same printer", "Office", nullptr, false, "Office"},
        {"another printer under the text bar", "Shop", &textBar, false, "Office"},
        {"under the title bar", "Shop", &bannerBar, false, "Office"},
        {"under the leader-line bar", "Shop", &leaderBar, false, "Office"},
        {"another bar shown", "Shop", nullptr, true, "Shop"},
        {"the same printer again", "Shop", nullptr, false, "Shop"},
        {"no printer at all", "", nullptr, true, ""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        printer.name = s.printer;
        bars.bar = s.bar;
        const int runs = fonts.screenRuns;
        const std::vector<std::string> banners = Faces(app.m_bannerFontList);
        EXPECT_EQ(app.RefreshFontsForPrinter() != FALSE, s.rebuilt);
        // The difference is taken from the count before the call, so a rebuild must go through the
        // screen's fonts exactly once and a refusal not at all.
        EXPECT_EQ(fonts.screenRuns - runs, s.rebuilt ? 1 : 0);
        EXPECT_EQ(app.m_strPrinterDevice, CString(s.remembered));
        if (s.rebuilt) {
            // The list comes sorted whatever the order of the source. At the fifth step the faces
            // Added2 to Added5 have joined the first two and must stand before IPAGothic and
            // IPAMincho.
            std::vector<std::string> sorted = fonts.faces;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(Faces(app.m_fontList), sorted);
        }
        EXPECT_EQ(Faces(app.m_bannerFontList), banners) << "the title faces are the start's";
        // A face installed meanwhile comes with the next rebuild.
        fonts.faces.push_back("Added" + std::to_string(fonts.faces.size()));
    }
}

TEST_F(FontLists, TheProgramsServicesReachTheApplicationAndTheView)
{
    qelApp app;
    // SetUp has already put in the fake printer. Shop is expected below, so it must still be the
    // one asked after this call.
    InstallProgramServices(app);
    printer.name = "Shop";
    app.m_strPrinterDevice = "Office";
    GetShellServices()->RefreshFontsForPrinter();
    EXPECT_EQ(app.m_strPrinterDevice, CString("Shop"));

    // The leader-line tool's double click asks the view's next release for
    // a bar refresh.
    qelView::SetPendingBarRefresh(FALSE);
    // The flag is static and shared by all views. It is cleared before, so that TRUE can come from
    // this call alone, and cleared again after, so that no later test finds it set.
    GetShellServices()->SetInPlaceEditorFlag(TRUE);
    EXPECT_TRUE(qelView::GetPendingBarRefresh());
    qelView::SetPendingBarRefresh(FALSE);
    // The services work on app, a local of this test, and so must go before it does.
    RemoveProgramServices();
}
