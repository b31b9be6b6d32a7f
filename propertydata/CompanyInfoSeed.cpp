#include "propertydata/CompanyInfoSeed.h"

#include "platform/system/FileSystem.h"
#include "propertydata/PropertyDataRecords.h"

namespace {

// The confirmation page of the company-information wizard; the wizard fills
// its <%=...=%> fields. Plain HTML, no script, stored in the program's code
// page.
const char* const kConfirmationTemplate = R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN">
<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=Shift_JIS">
<title>自社情報の確認</title>
</head>
<body bgcolor="#ffffff">
<p><b>以下の内容で登録します。よろしければ「登録」を押してください。</b></p>
<table border="1" cellspacing="0" cellpadding="4" width="100%">
<tr><th align="left" width="30%" bgcolor="#dde8f4">会社名</th><td><%=Company=%></td></tr>
<tr><th align="left" bgcolor="#dde8f4">本支店名</th><td><%=Branch=%></td></tr>
<tr><th align="left" bgcolor="#dde8f4">URL</th><td><%=URL=%></td></tr>
<tr><th align="left" bgcolor="#dde8f4">E-mail</th><td><%=Email=%></td></tr>
<tr><th align="left" bgcolor="#dde8f4">電話番号</th><td><%=TEL=%></td></tr>
<tr><th align="left" bgcolor="#dde8f4">FAX番号</th><td><%=FAX=%></td></tr>
<tr><th align="left" bgcolor="#dde8f4">郵便番号</th><td><%=ZIP=%></td></tr>
<tr><th align="left" bgcolor="#dde8f4">所在地</th><td><%=Location=%></td></tr>
<tr><th align="left" bgcolor="#dde8f4">最寄駅</th><td><%=line&station=%></td></tr>
<tr><th align="left" bgcolor="#dde8f4">簡易地図</th><td><%=map=%></td></tr>
<tr><th align="left" bgcolor="#dde8f4">営業時間</th><td><%=BusinessHours=%></td></tr>
<tr><th align="left" bgcolor="#dde8f4">定休日</th><td><%=RegularHoliday=%></td></tr>
<tr><th align="left" bgcolor="#dde8f4">ロゴマーク</th><td><%=logo=%></td></tr>
<tr><th align="left" bgcolor="#dde8f4">免許/許可番号</th><td><%=License=%></td></tr>
<tr><th align="left" bgcolor="#dde8f4">加盟団体</th><td><%=JoiningGroup=%></td></tr>
</table>
<p><b>担当者情報</b></p>
<table border="1" cellspacing="0" cellpadding="4" width="100%">
<tr><th align="left" width="30%" bgcolor="#dde8f4">担当者</th><td><%=FamilyName=%> <%=FirstName=%></td></tr>
<tr><th align="left" bgcolor="#dde8f4">携帯番号</th><td><%=PortableNumber=%></td></tr>
<tr><th align="left" bgcolor="#dde8f4">似顔絵</th><td><%=Portrait=%></td></tr>
</table>
</body>
</html>
)";

} // namespace

CString CompanyInfoTemplateText()
{
    return CStringFromUtf8(kConfirmationTemplate);
}

BOOL SeedCompanyInfoFolder()
{
    // Only a folder that was never made gets the file: one the user emptied
    // stays so.
    const CString folder = GetCommonDataFolder() + "自社情報"_sj;
    if (GetFileAttributes(folder) != INVALID_FILE_ATTRIBUTES)
        return FALSE;
    if (!CreateFolderTree(folder))
        return FALSE;
    const CString page = CompanyInfoTemplateText();
    return WriteFileAtomically(folder + "/User.html", std::string(page.GetString(), size_t(page.GetLength()))) ? TRUE
                                                                                                                : FALSE;
}
