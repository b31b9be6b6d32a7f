#pragma once

// "QRコードの編集": the user types the data of a QR code and sees the code
// redrawn at every keystroke; OK is there only while a code exists. The
// preview control keeps the last code as a 1-bit picture, which the view
// inserts as a picture object.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

constexpr UINT IDD_EDIT_QRCODE = 102;
constexpr int IDC_QRCODE_DATA = 710;
constexpr int IDC_QRCODE_DATA_LABEL = 1013;
constexpr int IDC_QRCODE_PREVIEW = 1000;
// The edit holds at most this many code-page-932 bytes.
constexpr int kQRTextLimit = 1024;

// The records a code can be built from besides the plain text; sizes are the
// field buffers, terminator included.
struct QRContactRecord {
    CString name, reading, tel1, tel2, mail1, mail2, memo;
};
struct QRMailRecord {
    CString to, subject, body;
};
struct QRBookmarkRecord {
    CString title, url;
};
struct QRPayloadRecords {
    CString text;
    QRContactRecord contact;
    QRMailRecord mail;
    QRBookmarkRecord bookmark;
};

// The data a code carries. format 0: the plain text as it is; 1: the ME form
// ("MECARD:", "MATMSG:", "MEBKM:"); 2: the MEMORY form; 3: MEMORY then ME.
// type 1 contact, 2 mail, 3 bookmark. Empty when the needed fields are.
CString BuildQRContent(int format, int type, const QRPayloadRecords& records);

struct QRRenderResult {
    int level = 0;
    int version = 0;
    int moduleSize = 0;
    int mask = 0;
    int width = 0;
    int height = 0;
};

enum QRRenderStatus { QRRenderOk = 0, QRRenderEmpty = 1, QRRenderNoFit = 2, QRRenderNoMemory = 3 };

// The code of text as a 1-bit picture (index 0 white, 1 black) with a quiet
// zone of four modules on every side, each module moduleSize pixels square
// (a size below 0 or above 20 counts as 1). FALSE with status 1 for an empty
// text, 2 for one that does not encode, 3 when the picture cannot be made.
BOOL RenderQRBitmap(int level, int version, BOOL autoExtend, int mask, int moduleSize, const CString& text,
                    QRRenderResult* result, QImage* bitmap, int* status);

class CDialogQRPreviewCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CDialogQRPreviewCtrl(QWidget* parent = nullptr);

    // Each setter stores its value, renders the code again and repaints.
    void SetLevel(int level);
    void SetVersion(int version);
    void SetModuleSize(int size);
    void SetFormat(int format);
    void SetContentType(int type);
    void SetText(const CString& text);
    void SetContactName(const CString& s);
    void SetContactReading(const CString& s);
    void SetContactTel1(const CString& s);
    void SetContactTel2(const CString& s);
    void SetContactMail1(const CString& s);
    void SetContactMail2(const CString& s);
    void SetContactMemo(const CString& s);
    void SetMailTo(const CString& s);
    void SetMailSubject(const CString& s);
    void SetMailBody(const CString& s);
    void SetBookmarkTitle(const CString& s);
    void SetBookmarkUrl(const CString& s);

    // TRUE with the figures of the last code when there is one.
    BOOL GetResult(int* level, int* version, int* moduleSize, int* mask, int* width, int* height) const;
    // The last code, null when there is none.
    const QImage& GetBitmap() const { return m_bitmap; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Render();
    void SetField(CString& field, const CString& value, int buffer);

    int m_nInset = 2;
    int m_nLevel = 1;
    int m_nVersion = 0;
    int m_nModuleSize = 2;
    QRRenderResult m_result;
    int m_nFormat = 0;
    int m_nType = 0;
    QRPayloadRecords m_records;
    QImage m_bitmap;
};

class qelEditQRCodeDialog : public QDialog {
    Q_OBJECT
public:
    struct Settings {
        int level = 1;
        int version = 0;
        int moduleSize = 4;
        int format = 0;
        int type = 0;
        CString text;
    };

    explicit qelEditQRCodeDialog(QWidget* parent = nullptr);

    // IDOK with the typed text in m_settings.text.
    int DoModal();
    // The code of the text now typed; null when there is none.
    const QImage& GetQRBitmap() const { return m_pPreview->GetBitmap(); }
    CDialogQRPreviewCtrl* GetPreview() const { return m_pPreview; }
    QPlainTextEdit* GetEdit() const { return m_pEdit; }

    Settings m_settings;
    // Replaces the caption when not empty; set before DoModal.
    CString m_strCaption;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnEditChanged();
    void EnableOk();

    QPlainTextEdit* m_pEdit;
    CDialogQRPreviewCtrl* m_pPreview;
    QPushButton* m_pOk = nullptr;
    BOOL m_bReady = FALSE;
    QString m_accepted;
    BOOL m_bInitialised = FALSE;
};

// The edit's text as the code takes it: code page 932, line breaks CR LF.
CString QRTextOfEdit(const QString& shown);
