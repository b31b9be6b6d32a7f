// The wizard's pictures: the stored copies under 自社情報/Backup, and the
// confirmation page with its small JPEG previews.

#include "propertydata/dlgUserInputMainSheet.h"

#include "output/JpegWriter.h"
#include "platform/image/CDibImage.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/PropertyDataRecords.h"

#include <QFile>

#include <cstring>

namespace {

// Pictures smaller than this on their longer side are enlarged to it.
constexpr int kSmallestPreview = 100;

// Folder of the stored copies. It has no trailing slash, so callers add "/" before a file name.
CString backupFolder()
{
    return GetCommonDataFolder() + "自社情報/Backup"_sj;
}

// Relies on ReverseFind giving -1 when there is no slash: Mid(0) then returns the whole path.
CString nameOf(const CString& path)
{
    return path.Mid(path.ReverseFind('/') + 1);
}

// The extension must be given in capitals with its dot, four characters in all, since only the
// path's tail is converted.
bool endsWithUpper(const CString& path, const char* extension)
{
    CString tail = path.Right(4);
    tail.MakeUpper();
    return tail == extension;
}

// Cuts exactly four characters, so the path must end in a dot and three letters: "a.gmv" becomes
// "a.dmv".
CString withObjectExtension(const CString& path)
{
    return path.Left(path.GetLength() - 4) + ".dmv";
}

// The whole file written anew at to, replacing what is there only when
// complete.
bool copyFile(const CString& from, const CString& to)
{
    std::string bytes;
    return ReadWholeFile(from, bytes) && WriteFileAtomically(to, bytes);
}

// Removes a stored picture. A .gmv is stored together with a .dmv of the same stem, so both go; an
// empty path means nothing was stored.
void deleteStored(const CString& path)
{
    if (path.IsEmpty())
        return;
    DeleteFile(path);
    if (endsWithUpper(path, ".GMV"))
        DeleteFile(withObjectExtension(path));
}

CString htmlEscaped(const CString& value)
{
    CString s = value;
    // The ampersand has to come first. Done later, it would turn the "&lt;" made from "<" into
    // "&amp;lt;".
    s.Replace("&", "&amp;");
    s.Replace("<", "&lt;");
    s.Replace(">", "&gt;");
    s.Replace("\"", "&quot;");
    return s;
}

CString withBreaks(const CString& value)
{
    // Escaping comes before the breaks are put in, otherwise the <BR> tags would themselves be
    // escaped and show as text.
    CString s = htmlEscaped(value);
    s.Replace("\r\n", "<BR>");
    return s;
}

// Every placeholder of the table replaced in one pass, so that no value is
// scanned again. The placeholders are ASCII and start with '<', which is
// never the second byte of a double-byte character.
CString replaceAll(const CString& text, const std::vector<std::pair<CString, CString>>& table)
{
    std::string out;
    const std::string in(text.GetString(), size_t(text.GetLength()));
    size_t i = 0;
    while (i < in.size()) {
        bool replaced = false;
        if (in[i] == '<')
            for (const auto& [pattern, value] : table) {
                // The first entry that matches wins. A pattern must not be empty, because i would
                // then never move on.
                const std::string p(pattern.GetString());
                if (in.compare(i, p.size(), p) == 0) {
                    out.append(value.GetString(), size_t(value.GetLength()));
                    i += p.size();
                    replaced = true;
                    break;
                }
            }
        // Reached for ordinary bytes and also for a "<" that starts no known placeholder; both are
        // copied unchanged.
        if (!replaced)
            out += in[i++];
    }
    return CString(out.c_str(), int(out.size()));
}

} // namespace

// Reads the preview embedded at the start of an object file: four bytes that are not checked, the
// word "image", a four-byte length with the low byte first, then a packed DIB of that length.
// Returns false when any of these does not fit.
bool ReadObjectThumbnail(const CString& path, CDib& dib)
{
    QFile file(QString::fromStdString(NativePath(path)));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char head[13];
    if (file.read(head, sizeof(head)) != qint64(sizeof(head)) || memcmp(head + 4, "image", 5) != 0)
        return false;
    uint32_t length = 0;
    // Built byte by byte, so the result doesn't depend on the machine's byte order: 28 01 00 00
    // gives 0x128, or 296.
    for (int i = 0; i < 4; ++i)
        length |= uint32_t(uint8_t(head[9 + i])) << (8 * i);
    // The length must fit what the file still holds before anything is made for it.
    if (length < sizeof(BITMAPINFOHEADER) || qint64(length) > file.size() - qint64(sizeof(head)))
        return false;
    const QByteArray bytes = file.read(qint64(length));
    return bytes.size() == qint64(length) && dib.CreateFromPacked(bytes.constData(), size_t(bytes.size()));
}

// Reads source completely before destination is written, so both may be the same path;
// MakeImageTag depends on this. With fit, the longer side is brought down to longest or up to
// kSmallestPreview, and sizes between the two stay as they are.
BOOL ConvertPreviewPicture(const CString& source, const CString& destination, BOOL fit, int longest, int format)
{
    CDibImage picture;
    if (source.IsEmpty() || !picture.Read(source) || !picture.GetDib() || picture.GetDib()->IsEmpty())
        return FALSE;
    QImage image = picture.GetDib()->ToImage();
    const int width = image.width(), height = image.height();
    if (fit && width > 0 && height > 0) {
        const int L = std::max(width, height);
        int side = 0;
        if (L > longest)
            side = longest;
        else if (L < kSmallestPreview)
            side = kSmallestPreview;
        if (side > 0) {
            // With longest 350, a 700 x 350 picture becomes 350 x 175, and one of 40 x 20 becomes
            // 100 x 50. The 64-bit product cannot overflow, and the lower bound of 1 below keeps a
            // very thin picture from losing a side.
            int w = int(int64_t(width) * side / L), h = int(int64_t(height) * side / L);
            image = image.scaled(std::max(w, 1), std::max(h, 1), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    CDib out;
    if (!out.CreateFromImage(image, 24))
        return FALSE;
    // Format 0 is the JPEG preview; the other format of the module is not
    // asked for by anyone.
    if (format != 0)
        return FALSE;
    CString error;
    return WriteJpegFile(out.GetBI(), 100, destination, &error);
}

// Brings a picture field of the record and the page's choice into line. A stored file that exists
// is marked as kept; a missing one is replaced by the default for its kind, or the field is
// emptied if there is no default.
void dlgUserInputMainSheet::RestorePicture(const CString& kind, CString& choice, CString& field)
{
    if (field.IsEmpty())
        return;
    if (PictureFileExists(field)) {
        choice = PictureKeptMarker();
        return;
    }
    const CString fallback = GetCommonDataFolder() + "自社情報/デフォルト/"_sj + kind + ".dmv";
    if (PictureFileExists(fallback)) {
        // The default is copied and the field points to the copy, because StorePicture deletes the
        // file a field names when the picture changes.
        const CString copy = backupFolder() + "/" + kind + ".dmv";
        CreateFolderTree(backupFolder());
        copyFile(fallback, copy);
        field = copy;
        choice = PictureKeptMarker();
    } else {
        field.Empty();
    }
}

// Carries the user's choice over to the stored copy: the kept marker or the stored path itself
// changes nothing, an empty choice removes the picture, and another path is copied into the backup
// folder and recorded in field.
void dlgUserInputMainSheet::StorePicture(const CString& kind, CString& choice, CString& field)
{
    if (choice == PictureKeptMarker() || (!choice.IsEmpty() && choice.CompareNoCase(field) == 0))
        return;
    if (choice.IsEmpty()) {
        deleteStored(field);
        field.Empty();
        return;
    }
    CString name = nameOf(choice);
    // The kind in front keeps pictures of different kinds apart when their file names are equal:
    // kind "logo" and "a.jpg" give "logo_a.jpg".
    CString destination = backupFolder() + "/" + kind + "_" + name;
    CreateFolderTree(backupFolder());
    const CString portraits = GetCommonDataFolder() + "似顔絵"_sj;
    // A portrait with a .dmv beside it is stored under the extension .gmv. That extension is what
    // later makes the copy below and deleteStored handle the .dmv as well.
    if (choice.Left(portraits.GetLength()) == portraits && PictureFileExists(withObjectExtension(choice))) {
        name = name.Left(name.GetLength() - 4) + ".gmv";
        destination = backupFolder() + "/" + kind + "_" + name;
    }
    const CString caption = kind + "ファイルの作成"_sj;
    // The new copy is made before the old one goes, so that a failed copy
    // keeps the stored picture.
    if (!copyFile(choice, destination)) {
        MessageBox(this, "画像ファイルの作成に失敗しました。\nもう一度"_sj + kind + "の設定を行ってください。"_sj, caption,
                   MB_OK);
        return;
    }
    // When the names are equal, the copy has already replaced the old file, and deleting it would
    // remove the new picture.
    if (field.CompareNoCase(destination) != 0)
        deleteStored(field);
    field = destination;
    // Tests name, not choice, as name may have been given the .gmv extension above. Without its
    // .dmv the picture counts as not stored, so field is emptied.
    if (endsWithUpper(name, ".GMV") && !copyFile(withObjectExtension(choice), withObjectExtension(destination))) {
        MessageBox(this, "似顔絵ファイルの作成に失敗しました。"_sj, caption, MB_OK);
        field.Empty();
    }
}

// Makes the JPEG preview for one picture and returns the tag that shows it. An empty string, on no
// source or any failure, leaves the picture's place on the page blank.
CString dlgUserInputMainSheet::MakeImageTag(const CString& source, int picture)
{
    if (source.IsEmpty() || m_tempFolder.IsEmpty())
        return CString();
    // No separator is added, so m_tempFolder has to end with one.
    const CString preview = m_tempFolder + nameOf(source) + ".jpg";
    CString from = source;
    if (endsWithUpper(source, ".DMV")) {
        CDib thumbnail;
        // An object file is not read as a picture itself. Its thumbnail is written at the preview
        // path, and the conversion below reads it there and overwrites it with the JPEG.
        if (!ReadObjectThumbnail(source, thumbnail) || !thumbnail.Write(preview))
            return CString();
        from = preview;
    }
    if (!ConvertPreviewPicture(from, preview, TRUE, 350, 0))
        return CString();
    m_previewPaths[picture] = preview;
    return "<img src=\"" + htmlEscaped(preview) + "\">";
}

BOOL dlgUserInputMainSheet::BuildConfirmationPage()
{
    const CUserInfo& r = m_record;
    CString tags[kPictureCount];
    // The order has to agree with kMap, kLogo and kPortrait, by which tags is read in the table.
    const CString* fields[kPictureCount] = {&r.map, &r.logo, &r.Portrait};
    // The kept marker is not a path, so the stored file from the record stands in for it.
    for (int p = 0; p < kPictureCount; ++p)
        tags[p] = MakeImageTag(m_choices[p] == PictureKeptMarker() ? *fields[p] : m_choices[p], p);
    // The values show as typed: they are escaped, not read as markup.
    const std::vector<std::pair<CString, CString>> table = {
        {"<%=Company=%>", htmlEscaped(r.Company)},
        {"<%=Branch=%>", htmlEscaped(r.Branch)},
        {"<%=URL=%>", htmlEscaped(r.URL)},
        {"<%=Email=%>", htmlEscaped(r.Email)},
        {"<%=TEL=%>", htmlEscaped(r.TEL)},
        {"<%=FAX=%>", htmlEscaped(r.FAX)},
        {"<%=ZIP=%>", htmlEscaped(r.ZIP)},
        {"<%=Location=%>", htmlEscaped(r.Location)},
        {"<%=line&station=%>", htmlEscaped(r.line + "　"_sj + r.station)},
        {"<%=map=%>", tags[kMap]},
        {"<%=BusinessHours=%>", htmlEscaped(r.BusinessHours)},
        {"<%=RegularHoliday=%>", htmlEscaped(r.RegularHoliday)},
        {"<%=logo=%>", tags[kLogo]},
        {"<%=License=%>", withBreaks(r.License)},
        {"<%=JoiningGroup=%>", withBreaks(r.JoiningGroup)},
        {"<%=PersonCharge=%>", htmlEscaped(r.FamilyName)},
        {"<%=FamilyName=%>", htmlEscaped(r.FamilyName)},
        {"<%=FirstName=%>", htmlEscaped(r.FirstName)},
        {"<%=Portrait=%>", tags[kPortrait]},
        {"<%=PortableNumber=%>", htmlEscaped(r.PortableNumber)},
    };
    CString page = replaceAll(m_template, table);
    // Drops whatever follows the closing tag, which is seven characters long. Typed values cannot
    // supply an earlier match, since their "<" is escaped.
    const int end = page.Find("</html>");
    if (end >= 0)
        page = page.Left(end + 7);
    if (m_pagePath.IsEmpty())
        return FALSE;
    return WriteFileAtomically(m_pagePath, std::string(page.GetString(), size_t(page.GetLength()))) ? TRUE : FALSE;
}
