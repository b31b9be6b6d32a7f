#pragma once

// The small dialogs around object files: the new name of a favourite, the
// scale at which floor plans and symbols are placed, and the save dialog
// that writes the selected object as an object file with a title.

#include "app/qelCustomScaleDialog.h"
#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QDialog>
#include <QFileDialog>

class QLineEdit;

constexpr UINT IDD_OBJECT_NAME_INPUT = 364;
constexpr int IDC_OBJECT_NAME = 1000;
constexpr UINT IDD_LOAD_SCALE = 367;
constexpr UINT IDD_SAVE_OBJECT = 260;
constexpr int IDC_SAVE_OBJECT_TITLE = 1001;

// The messages, in UTF-8.
namespace objectnametext {
extern const char* const kEnterName;
extern const char* const kForbidden;
extern const char* const kExists;  // %s: the name
} // namespace objectnametext

class qelObjectNameInputDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 30;

    // folder: where the object file lives; caption: empty for the
    // favourites' own.
    qelObjectNameInputDialog(QWidget* parent, const CString& folder, const CString& name,
                             const CString& caption = CString());

    // The name shown when the dialog opens, the accepted one after OK.
    CString m_strName;
    CString m_strFolder;
    QLineEdit* GetEdit() const { return m_edit; }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_edit;
};

// The scale 1 / N at which floor plans and symbols are placed: the custom
// scale's field and up-down control under a caption and note of its own.
class qelScaleDialog : public qelCustomScaleDialog {
    Q_OBJECT
public:
    explicit qelScaleDialog(QWidget* parent = nullptr);
};

// The registration dialog: Qt's own save dialog (never the desktop's, which
// takes no extra fields) with a "タイトル:" field under the file name.
class qelSaveObjectDialog : public QFileDialog {
    Q_OBJECT
public:
    qelSaveObjectDialog(QWidget* parent, const CString& folder);

    // The chosen file, its title and the second text, after OK; both texts
    // start as a single space.
    CString GetPathName() const;
    CString m_strTitle = " ";
    CString m_strSecond = " ";
    QLineEdit* GetTitleEdit() const { return m_title; }

public slots:
    void accept() override;

private:
    QLineEdit* m_title;
};
