/*
 * Runs the company-information wizard: one page widget at a time is laid over the dialog, filled
 * from m_record and m_choices, and read back before another replaces it. Button codes arrive in
 * OnPageCommand, and Navigate turns next and back into page changes; going forward from page 2
 * leads through the confirmation dialog. A page's texts are lost with it, so ReadPage has to run
 * before ShowPage. Finish stores the pictures and then saves the record, while cancelling ends in
 * done(Rejected) without a save.
 */
#include "propertydata/dlgUserInputMainSheet.h"

#include "platform/system/FileSystem.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/PropertyDataRecords.h"
#include "propertydata/dlgUserInputPages.h"
#include "resources/PropertyDataIds.h"

#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Ties a control id to a record member, so that FillPage and ReadPage walk the same table in both
// directions. Each id needs an edit on its page: GetText answers empty for an unknown control, and
// ReadPage would then blank the member.
struct Page1Field {
    unsigned id;
    CString CUserInfo::*field;
};

const Page1Field kPage1Fields[] = {
    {IDC_UI_COMPANY, &CUserInfo::Company},        {IDC_UI_BRANCH, &CUserInfo::Branch},
    {IDC_UI_URL, &CUserInfo::URL},                {IDC_UI_EMAIL, &CUserInfo::Email},
    {IDC_UI_TEL, &CUserInfo::TEL},                {IDC_UI_FAX, &CUserInfo::FAX},
    {IDC_UI_ZIP, &CUserInfo::ZIP},                {IDC_UI_LOCATION, &CUserInfo::Location},
    {IDC_UI_LINE, &CUserInfo::line},              {IDC_UI_STATION, &CUserInfo::station},
    {IDC_UI_HOURS, &CUserInfo::BusinessHours},    {IDC_UI_HOLIDAY, &CUserInfo::RegularHoliday},
};

const Page1Field kPage2Fields[] = {
    {IDC_UI_LICENSE, &CUserInfo::License},
    {IDC_UI_GROUP, &CUserInfo::JoiningGroup},
    {IDC_UI_FAMILY_NAME, &CUserInfo::FamilyName},
    {IDC_UI_FIRST_NAME, &CUserInfo::FirstName},
    {IDC_UI_PORTABLE, &CUserInfo::PortableNumber},
};

// Indexed by Picture, as m_choices is: map 0, logo 1, portrait 2. The order must follow the enum,
// or a path lands under another picture.
const unsigned kPictureEdits[] = {IDC_UI_MAP, IDC_UI_LOGO, IDC_UI_PORTRAIT};

// Every lone LF becomes CR LF; CR LF already there stays.
CString withCrLf(const CString& text)
{
    CString s = text;
    // Existing pairs are folded to LF first, else the second step would double their CR:
    // "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    s.Replace("\r\n", "\n");
    s.Replace("\n", "\r\n");
    return s;
}

// A template that cannot be read gives an empty string, not an error.
CString readTemplate()
{
    std::string bytes;
    if (!ReadWholeFile(GetCommonDataFolder() + "自社情報/User.html"_sj, bytes))
        return CString();
    // Read line by line and joined without the line ends.
    std::string joined;
    joined.reserve(bytes.size());
    for (char c : bytes)
        if (c != '\r' && c != '\n')
            joined += c;
    return CString(joined.c_str(), int(joined.size()));
}

} // namespace

CString PictureKeptMarker()
{
    return "画像設定済み"_sj;
}

bool PictureFileExists(const CString& path)
{
    return !path.IsEmpty() && GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

dlgUserInputMainSheet::dlgUserInputMainSheet(QWidget* parent) : QDialog(parent)
{
    const QString caption = QStringLiteral("自社情報の登録");
    setObjectName(QStringLiteral("IDD_%1").arg(IDD_USERINPUT_SHEET));
    setProperty("controlId", IDD_USERINPUT_SHEET);
    setAccessibleName(caption);
    setWindowTitle(caption);
    setFixedSize(760, 480);

    m_template = readTemplate();
    // The page and its previews go into a folder of this wizard's own, gone
    // with it, so that no other program or run can take their names.
    m_tempDir = std::make_unique<QTemporaryDir>(QString::fromStdString(NativePath(GetTempPath())) + "/company-XXXXXX");
    // Without a folder, m_tempFolder and m_pagePath both stay empty.
    if (m_tempDir->isValid()) {
        m_tempFolder = PathFromNative(m_tempDir->path().toStdString()) + "/";
        m_pagePath = m_tempFolder + "TolbreckBrinkeltHtml.html";
    }
}

// Defined here, where QTemporaryDir is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
dlgUserInputMainSheet::~dlgUserInputMainSheet() = default;

int dlgUserInputMainSheet::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

CString dlgUserInputMainSheet::PictureKind(int picture)
{
    switch (picture) {
    case kMap: return "簡易地図"_sj;
    case kLogo: return "ロゴ"_sj;
    default: return "似顔絵"_sj;
    }
}

// Must pair the same indices as PictureKind, because both results go together into RestorePicture
// and StorePicture. It returns a reference so that these work on the record itself.
CString& dlgUserInputMainSheet::Field(int picture)
{
    switch (picture) {
    case kMap: return m_record.map;
    case kLogo: return m_record.logo;
    default: return m_record.Portrait;
    }
}

void dlgUserInputMainSheet::OnInitDialog()
{
    if (m_bStartEmpty) {
        m_record.Reset();
    } else {
        // Load comes first, since RestorePicture is handed the picture fields of the loaded
        // record.
        m_record.Load();
        for (int p = 0; p < kPictureCount; ++p)
            RestorePicture(PictureKind(p), m_choices[p], Field(p));
    }
    ShowPage(1);
}

void dlgUserInputMainSheet::ShowPage(int n)
{
    if (m_pCurrentPage) {
        // The page may be the sender of the command that brought us here.
        m_pCurrentPage->hide();
        m_pCurrentPage->deleteLater();
        m_pCurrentPage = nullptr;
    }
    m_nCurrentPage = n;
    dlgUserInputPage* page = nullptr;
    switch (n) {
    case 0: page = new dlgUserInputPageExp(this); break;
    case 1: page = new dlgUserInputPage1(this); break;
    default: page = new dlgUserInputPage2(this); break;
    }
    connect(page, &dlgUserInputPage::pageCommand, this, &dlgUserInputMainSheet::OnPageCommand);
    // Set before FillPage, which works on m_pCurrentPage.
    m_pCurrentPage = page;
    FillPage(n);
    page->setGeometry(rect());
    page->show();
    page->setFocus();
    if (QWidget* first = page->nextInFocusChain(); first && n != 0)
        first->setFocus();
}

void dlgUserInputMainSheet::FillPage(int n)
{
    auto* page = static_cast<dlgUserInputPage*>(m_pCurrentPage);
    switch (n) {
    case 0:
        page->Button(IDC_PAGE_BACK)->setEnabled(false);
        break;
    case 1:
        // Only the button is gone: kBack sent from code still leads from page 1 to page 0.
        page->Button(IDC_PAGE_BACK)->hide();
        for (const Page1Field& f : kPage1Fields)
            page->SetText(f.id, m_record.*f.field);
        break;
    case 2:
        for (const Page1Field& f : kPage2Fields)
            page->SetText(f.id, f.id == IDC_UI_LICENSE || f.id == IDC_UI_GROUP ? withCrLf(m_record.*f.field)
                                                                                 : m_record.*f.field);
        for (int p = 0; p < kPictureCount; ++p)
            page->SetText(kPictureEdits[p], m_choices[p]);
        break;
    }
}

void dlgUserInputMainSheet::ReadPage()
{
    auto* page = static_cast<dlgUserInputPage*>(m_pCurrentPage);
    if (m_nCurrentPage == 1) {
        for (const Page1Field& f : kPage1Fields)
            m_record.*f.field = page->GetText(f.id);
    } else if (m_nCurrentPage == 2) {
        for (const Page1Field& f : kPage2Fields)
            m_record.*f.field = page->GetText(f.id);
        for (int p = 0; p < kPictureCount; ++p)
            m_choices[p] = page->GetText(kPictureEdits[p]);
    }
}

void dlgUserInputMainSheet::OnPageCommand(int code)
{
    switch (code) {
    case kFinish: Finish(); break;
    case kCancel: done(QDialog::Rejected); break;
    case kNext: Navigate(true); break;
    case kBack: Navigate(false); break;
    }
}

void dlgUserInputMainSheet::reject()
{
    // Esc on any page ends the whole wizard.
    done(QDialog::Rejected);
}

void dlgUserInputMainSheet::Navigate(bool next)
{
    switch (m_nCurrentPage) {
    case 0:
        if (next)
            ShowPage(1);
        break;
    case 1:
        ReadPage();
        ShowPage(next ? 2 : 0);
        break;
    case 2: {
        ReadPage();
        if (!next) {
            ShowPage(1);
            break;
        }
        BuildConfirmationPage();
        dlgUserInputPage4 confirm(m_pagePath, this);
        // Cancelling the confirmation ends the whole wizard. Its other two buttons both give IDOK,
        // so the outcome tells them apart; correcting goes back to page 1, refilled from the
        // record.
        if (confirm.DoModal() != IDOK)
            done(QDialog::Rejected);
        else if (confirm.GetOutcome() == dlgUserInputPage4::kRegister)
            Finish();
        else
            ShowPage(1);
        break;
    }
    default:
        if (next)
            Finish();
        else
            ShowPage(1);
        break;
    }
}

void dlgUserInputMainSheet::Finish()
{
    // Choice and field are passed by reference, so the pictures come before Save, which then
    // writes the fields as StorePicture leaves them. The current page is not read here: Navigate
    // has done that already, and any other caller must do it if the latest edits are to count.
    for (int p = 0; p < kPictureCount; ++p)
        StorePicture(PictureKind(p), m_choices[p], Field(p));
    m_record.Save();
    done(QDialog::Accepted);
}
