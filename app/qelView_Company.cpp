// The company palette's default category made from the company
// information: the simple map, logo and portrait as object files, and the
// order file listing them and every field that holds a value.
#include "app/qelView.h"

#include "app/qelApp.h"
#include "library/qelOrderFile.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/CUserInfo.h"

#include <string>
#include <vector>

namespace {

const char* const kPictureFailed = "画像ファイルの読み込みに失敗しました。";

CString DefaultCompanyFolder()
{
    const qelApp* app = AfxGetApp();
    return JoinPath(app ? app->m_strCommonDataFolder : CString(), CStringFromUtf8("自社情報/デフォルト"));
}

// Item names and the token whose value decides whether each is listed.
struct CompanyField {
    const char* item;
    const char* token;
};
const CompanyField kCompanyFields[] = {
    {"会社名", "%%会社名%%"},         {"本支店名", "%%支店名%%"},       {"URL", "%%URL%%"},
    {"E-mail", "%%Email%%"},          {"電話番号", "%%TEL%%"},          {"FAX番号", "%%FAX%%"},
    {"郵便番号", "%%郵便番号%%"},     {"所在地", "%%所在地%%"},         {"路線名", "%%最寄路線%%"},
    {"駅名", "%%最寄駅%%"},           {"営業時間", "%%営業時間%%"},     {"定休日", "%%定休日%%"},
    {"免許許可番号", "%%免許番号%%"}, {"加盟団体", "%%加盟団体%%"},     {"担当者（姓）", "%%担当者姓%%"},
    {"担当者（姓名）", "%%担当者姓名%%"}, {"携帯番号", "%%携帯番号%%"},
};

} // namespace

BOOL qelView::CopyCompanyPicture(const char* source, const char* item, BOOL* ok)
{
    if (ok)
        *ok = FALSE;
    const CString folder = DefaultCompanyFolder();
    const CString target = JoinPath(folder, CString(item) + ".dmv");
    const CString from = source ? source : "";
    // The old picture goes first: one that cannot be made again must not
    // stay on the palette.
    DeleteFile(target);
    if (from.IsEmpty())
        return FALSE;
    CreateFolderTree(folder);
    auto copy = [&](const CString& path) {
        std::string bytes;
        return ReadWholeFile(path, bytes) && WriteFileAtomically(target, bytes);
    };
    const QString ext = ToQString(from).right(4).toUpper();
    BOOL done = FALSE;
    if (ext == QStringLiteral(".DMV")) {
        done = copy(from);
        if (!done)
            AfxMessageBox(CStringFromUtf8(kPictureFailed));
    } else if (ext == QStringLiteral(".GMV")) {
        done = copy(from.Left(from.GetLength() - 4) + ".dmv");
        if (!done)
            done = ImageToObjectFile(from, target, item);
    } else {
        done = ImageToObjectFile(from, target, item);
    }
    if (!done)
        DeleteFile(target);
    if (ok)
        *ok = done;
    return TRUE;
}

void qelView::BuildCompanyInfoObjects()
{
    qelApp* app = AfxGetApp();
    if (!app)
        return;
    const CUserInfo& info = app->m_userInfo;
    std::vector<CString> names;
    const struct {
        const CString* path;
        const char* item;
    } pictures[] = {{&info.map, "簡易地図"}, {&info.logo, "ロゴ"}, {&info.Portrait, "似顔絵"}};
    for (const auto& p : pictures) {
        const CString item = CStringFromUtf8(p.item);
        BOOL ok = FALSE;
        // A picture that could not be made is not listed: its file is gone.
        if (CopyCompanyPicture(*p.path, item, &ok) && ok)
            names.push_back(item);
    }
    const CString zipMark = CStringFromUtf8("〒");
    for (const CompanyField& f : kCompanyFields) {
        const CString token = CStringFromUtf8(f.token);
        const CString value = info.ResolvePlaceholder(token);
        if (value.IsEmpty())
            continue;
        if (token == CStringFromUtf8("%%郵便番号%%") && value == zipMark)
            continue;
        if (token == CStringFromUtf8("%%担当者姓名%%") && value == CString(" "))
            continue;
        names.push_back(CStringFromUtf8(f.item));
    }
    const CString folder = DefaultCompanyFolder();
    CreateFolderTree(folder);
    WriteOrderFile(JoinPath(folder, kOrderFileName), names);
}
