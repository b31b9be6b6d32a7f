#pragma once

// "自社情報の登録": the wizard in which the agent enters the company
// information and chooses the map, logo and portrait pictures. It works on a
// record of its own, shows the entered data on a confirmation page and, on
// "登録", copies the chosen pictures into 自社情報/Backup and saves User.xdb.

#include "platform/base/Types.h"
#include "platform/text/CString.h"
#include "propertydata/CUserInfo.h"

#include <QDialog>

#include <memory>

class CDib;
class QTemporaryDir;
class QWidget;

// A choice holding this keeps the stored picture as it is.
CString PictureKeptMarker();

// The picture at source written as a JPEG file at destination. With fit the
// longer side of a picture above longest becomes longest, and that of one
// below 100 becomes 100. FALSE when it cannot be read or written.
BOOL ConvertPreviewPicture(const CString& source, const CString& destination, BOOL fit, int longest, int format);
// The preview of an object file: its version, "image", then the length and
// the bytes of its packed bitmap. False when the file holds none.
bool ReadObjectThumbnail(const CString& path, CDib& dib);
// Whether any file system entry of that name exists.
bool PictureFileExists(const CString& path);

class dlgUserInputMainSheet : public QDialog {
    Q_OBJECT
public:
    enum PageCode { kFinish = 0, kCancel = 1, kNext = 2, kBack = 3 };
    enum Picture { kMap, kLogo, kPortrait, kPictureCount };

    explicit dlgUserInputMainSheet(QWidget* parent = nullptr);
    ~dlgUserInputMainSheet() override;

    // Set before DoModal: start from an empty record.
    void SetStartEmpty(BOOL startEmpty) { m_bStartEmpty = startEmpty ? 1 : 0; }
    // IDOK after "登録", else IDCANCEL.
    int DoModal();

    // The steps of the wizard, public so that tests can walk it unshown.
    void OnInitDialog();
    void ShowPage(int n);
    void OnPageCommand(int code);
    void Finish();

    void RestorePicture(const CString& kind, CString& choice, CString& field);
    void StorePicture(const CString& kind, CString& choice, CString& field);
    // Writes the page file; FALSE when it cannot be written.
    BOOL BuildConfirmationPage();
    CString MakeImageTag(const CString& source, int picture);

    CUserInfo& GetRecord() { return m_record; }
    CString& Choice(int picture) { return m_choices[picture]; }
    static CString PictureKind(int picture);
    QWidget* GetCurrentPage() const { return m_pCurrentPage; }
    int GetCurrentPageIndex() const { return m_nCurrentPage; }
    // The private folder of this wizard's temporary files, with a trailing '/'.
    const CString& GetTempFolder() const { return m_tempFolder; }
    const CString& GetPagePath() const { return m_pagePath; }
    const CString& GetPreviewPath(int picture) const { return m_previewPaths[picture]; }

    void reject() override;

private:
    void FillPage(int n);
    void ReadPage();
    void Navigate(bool next);
    CString& Field(int picture);

    QWidget* m_pCurrentPage = nullptr;
    int m_nCurrentPage = -1;
    int m_bStartEmpty = 0;
    CUserInfo m_record;
    CString m_choices[kPictureCount];
    CString m_template;
    std::unique_ptr<QTemporaryDir> m_tempDir;
    CString m_tempFolder;
    CString m_pagePath;
    CString m_previewPaths[kPictureCount];
};
