// 自社情報登録・編集 runs the company-information wizard and the view shows
// the new values; a linked start saves its link tokens with their values.
#include "DocumentTestSupport.h"
#include "GuiApp.h"

#include "app/qelMainFrame.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoText.h"
#include "drawing/view/kvoMouseTool.h"
#include "propertydata/CLinkFileData.h"
#include "propertydata/CUserInfo.h"
#include "propertydata/PropertyDataRecords.h"
#include "propertydata/PropertyDataServices.h"
#include "resources/MainMenu.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Fixture holding an application on a fresh data root with its main window shown at 1024 x 768.
// Members are built in declaration order, so root and app exist before setup takes them, and they
// go in the reverse order.
class CompanyInfoCommand : public ::testing::Test {
protected:
    CompanyInfoCommand() : setup(app, root.path())
    {
        GuiApp();
        app.m_bShowStartScreen = FALSE;
        app.ShowMainMenu(TRUE);
        frame = app.GetMainWnd();
        frame->resize(1024, 768);
        frame->show();
    }
    // The wizard a test installs captures that test's locals by reference. They are gone once the
    // body returns, so the callback is dropped here, before app itself is destroyed.
    ~CompanyInfoCommand() override { app.SetCompanyInfoWizard({}); }

    FreshDataRoot root;
    qelApp app;
    DocumentAppSetup setup;
    MessageRecorder messages;
    qelMainFrame* frame = nullptr;
};

} // namespace

TEST_F(CompanyInfoCommand, RegisteringReloadsTheRecordAndCancellingChangesNothing)
{
    EXPECT_TRUE(frame->GetRoute().IsEnabled(ID_COMPANY_INFO_EDIT));
    int runs = 0;
    BOOL answer = FALSE;
    app.SetCompanyInfoWizard([&](CUserInfo& record) {
        ++runs;
        // The wizard edits the stored record, not an empty one.
        EXPECT_EQ(record.Company, runs == 1 ? CString() : "桜ヶ丘不動産"_sj);
        // The name is written through a separate record, not through the one passed in. The
        // application can therefore only learn it by reading the file again, which is what the two
        // runs tell apart.
        CUserInfo written;
        written.Load();
        written.Company = "桜ヶ丘不動産"_sj;
        written.Save();
        return answer;
    });
    // Cancelled: the file changed behind the application's back, but its
    // record is not read again.
    EXPECT_TRUE(frame->OnCommand(ID_COMPANY_INFO_EDIT));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(AppUserInfo().Company.IsEmpty());
    // The wizard captured answer by reference, so the same callback now reports success. This time
    // it is handed the name that the cancelled run left in the file.
    answer = TRUE;
    EXPECT_TRUE(frame->OnCommand(ID_COMPANY_INFO_EDIT));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(AppUserInfo().Company, "桜ヶ丘不動産"_sj);
    EXPECT_EQ(AppUserInfo().ResolvePlaceholder("%%会社名%%"_sj), "桜ヶ丘不動産"_sj);
    ASSERT_NE(frame->GetActiveKvoView(), nullptr);
    EXPECT_EQ(frame->GetActiveKvoView()->GetCurrentToolId(), KVO_TOOL_COMPANY);
}

TEST_F(CompanyInfoCommand, ALinkedStartSavesLinkTokensWithTheirValues)
{
    // Kept so the link file can be put back before the saved document is read.
    const CLinkFileData before = app.m_linkFile;
    const CString link = root.path() + "/link.txt";
    {
        QFile f(QString::fromStdString(NativePath(link)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const CString lines = "%%物件名%%,桜ヶ丘ハイツ\r\n"_sj;
        f.write(lines.GetString(), lines.GetLength());
    }
    ASSERT_TRUE(app.m_linkFile.Load(link));
    // The program's services, as main() installs them: records are written
    // through them.
    CPropertyDataServices services;
    // restore is declared after services and so is destroyed first: the global pointer is cleared
    // before its object goes, also when an ASSERT leaves the test early.
    SetPropertyDataServices(&services);
    struct Restore {
        ~Restore() { SetPropertyDataServices(nullptr); }
    } restore;
    qelDocument* doc = frame->GetAppDocument();
    kvoPaper* page = doc->GetCanvas()->GetCurrentPage();
    // A token the link file has a value for, a token it has none for, and the bare name without
    // the %% marks. Only the first may change in the file.
    const char* const texts[] = {"%%物件名%%", "%%会社名%%", "物件名"};
    for (const char* t : texts) {
        RECT r{100, 100, 900, 300};
        auto* text = static_cast<kvoText*>(kvoObjectFactory::GetInstance()->CreateObject(KVO_KIND_TEXT, &r));
        ASSERT_NE(text, nullptr);
        text->SetText(CStringFromUtf8(t));
        page->AddChild(text);
    }
    const CString path = app.m_strDocFolder + "/linked.kzb";
    const BOOL saved = doc->DoSave(path);
    // Put back before the ASSERT below, which would otherwise leave the test with the link file
    // still loaded.
    app.m_linkFile = before;
    ASSERT_TRUE(saved);

    // Read back without the link file: the value travels in the token.
    qelDocument copy;
    ASSERT_TRUE(copy.OnOpenDocument(path));
    kvoPaper* read = copy.GetCanvas()->GetCurrentPage();
    ASSERT_EQ(read->GetChildCount(), 3);
    // The children come back in the order they were added. %%物件名%% has gained its value in
    // brackets; the other two are as typed.
    EXPECT_EQ(static_cast<kvoText*>(read->GetChild(0))->GetText(), "%%物件名[桜ヶ丘ハイツ]%%"_sj);
    EXPECT_EQ(static_cast<kvoText*>(read->GetChild(1))->GetText(), "%%会社名%%"_sj);
    EXPECT_EQ(static_cast<kvoText*>(read->GetChild(2))->GetText(), "物件名"_sj);
    EXPECT_EQ(AppLinkFile().ResolvePlaceholder("%%物件名[桜ヶ丘ハイツ]%%"_sj, TRUE), "桜ヶ丘ハイツ"_sj);
}
