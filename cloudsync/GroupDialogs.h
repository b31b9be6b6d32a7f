#pragma once

// The eight dialogs of joining, registering, logging in and out, changing
// the registration, passing the credentials on, leaving the group and of an
// interrupted sharing. The flows run them one after the other; each leaves a
// next-step code that tells the flow what comes next. Dialogs that talk to
// the component aim the sink at themselves and take its answers as posted
// messages. nimbrel runs beside the main program, not inside it: its
// dialogs come up activated, on top and centred on the screen.

#include "cloudsync/CSynchronizerNotify.h"
#include "platform/ui/Messages.h"
#include "platform/text/CStringW.h"

#include <QDialog>

#include <functional>
#include <initializer_list>
#include <memory>

class QBoxLayout;
class QCheckBox;
class QEventLoop;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// What a group dialog leaves for its flow.
enum GroupStep : int {
    kStepLogin = 0,
    kStepRegister = 1,
    kStepProxy = 3,
    kStepLogout = 4,
    kStepGroupInfo = 5,
    kStepChangeGroup = 6,
    kStepResults = 7, // the logout dialog again: nimbrel keeps no result list
    kStepLoggedIn = 8,
    kStepLoggedOut = 9,
    kStepClosed = 10,
};

// 7 to 80 of "a-z0-9@_-#": group ids and passwords.
bool IsValidGroupText(const CStringW& text);
// One "@", neither first nor last, a "." in the domain after its first
// character, only half-width characters that are no katakana, no blank.
bool IsValidMailAddress(const CStringW& text);

// Turns a component code into its message over `parent`; true when the
// caller goes on. Codes it does not know bring up the sharing-interrupted
// dialog, which is given the engine and the sink (it logs out with them).
bool CheckSyncResult(QWidget* parent, ISynchronizer* engine, const std::shared_ptr<CSynchronizerNotify>& sink,
                     HRESULT hr, const CStringW& fileName);

// A message box of nimbrel (through the program's hook): texts in UTF-16.
int NimbrelMessageBox(QWidget* owner, const CStringW& text, const CStringW& caption, UINT type);

// The texts more than one dialog or flow shows.
extern const char16_t* const kTextLoginFailed;
extern const char16_t* const kTextInOtherGroup;
extern const char16_t* const kTextAdminOnly;
extern const char16_t* const kCaptionError;
extern const char16_t* const kCaptionProxy;
// The message of a failed connection check, empty for the codes that mean
// something else than a proxy or a missing connection.
CStringW ProxyCheckText(HRESULT hr);

class CGroupDialog : public QDialog, public qelMessageTarget {
public:
    CGroupDialog(int idd, const char16_t* caption, int initialCode, QWidget* parent = nullptr,
                 ISynchronizer* engine = nullptr, std::shared_ptr<CSynchronizerNotify> sink = {});
    ~CGroupDialog() override;

    // Shows the dialog until it ends; returns its next-step code.
    int DoModal();
    int Result() const { return m_nResult; }
    bool IsEnded() const { return m_bEnded; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool event(QEvent* e) override;
    // The window's close box and Escape.
    void reject() override;
    virtual void OnCancel() { EndDialog(); }
    virtual void OnNotify(HRESULT, int) {}

    void EndDialog();
    void AimSink(int tag);
    int Box(const CStringW& text, const char16_t* caption, UINT type);
    void ShowUnexpected();
    bool Check(HRESULT hr) { return CheckSyncResult(this, m_pEngine, m_pSink, hr, CStringW()); }

    QPushButton* MakeButton(int id, const char16_t* text);
    QLineEdit* MakeEdit(int id, const char16_t* name, bool password = false);
    QCheckBox* MakeCheck(int id, const char16_t* text);
    // A link label whose activation runs `onClick`.
    QLabel* MakeLink(int id, const char16_t* text, std::function<void()> onClick);
    QLabel* MakeNote(const char16_t* text);
    // The system's exclamation icon.
    QLabel* MakeIcon(int id);
    // Links to an office page: opened with the desktop, greyed without one.
    QLabel* MakePageLink(int id, const char16_t* text, const CStringW& url);
    static CStringW TextOf(const QLineEdit* edit);
    // The dialog's buttons in a row at the right, under its other controls.
    void AddButtonRow(QBoxLayout* layout, std::initializer_list<QPushButton*> buttons);
    // The id and password rows and the automatic-login box of the login and
    // logout dialogs; the id's control differs between them.
    void AddLoginRows(QBoxLayout* layout, int idCtrl, QLineEdit*& id, QLineEdit*& password, QCheckBox*& autoLogin);
    // The group id and password this computer keeps, and its automatic
    // login when a box is given.
    void ShowGroupSettings(QLineEdit* id, QLineEdit* password, QCheckBox* autoLogin = nullptr);
    // Asks whether the server can be reached, after a failure whose cause is
    // not known; the answer comes to OnNotify as kTagCheckConnection. False,
    // after the unexpected-error dialog, when the component refused at once.
    bool StartConnectionCheck();
    // The check's answer: the proxy or connection message, or the
    // unexpected-error dialog and the end of the flow.
    void ShowConnectionCheck(HRESULT hr);

    int m_nResult;
    ISynchronizer* m_pEngine;
    std::shared_ptr<CSynchronizerNotify> m_pSink;

private:
    QEventLoop* m_loop = nullptr;
    bool m_bEnded = false;
};

class CShereInfoDlg : public CGroupDialog {
public:
    explicit CShereInfoDlg(QWidget* parent = nullptr);
};

class CLoginDlg : public CGroupDialog {
public:
    CLoginDlg(QWidget* parent, ISynchronizer* engine, std::shared_ptr<CSynchronizerNotify> sink);

protected:
    void OnNotify(HRESULT hr, int tag) override;
    void OnCancel() override;

private:
    void OnLogin();
    void OnForgotPassword();
    void OnLoginAnswer(HRESULT hr);
    void OnCheckConnectionAnswer(HRESULT hr);
    void Reappear();

    QLineEdit* m_id;
    QLineEdit* m_password;
    QCheckBox* m_auto;
    QLabel* m_forgot;
};

class CRegistGroupDlg : public CGroupDialog {
public:
    CRegistGroupDlg(QWidget* parent, ISynchronizer* engine, std::shared_ptr<CSynchronizerNotify> sink);

protected:
    void OnNotify(HRESULT hr, int tag) override;
    void OnCancel() override;

private:
    void OnRegist();
    void SetWaiting(bool waiting);

    QLineEdit* m_mail;
    QLineEdit* m_id;
    QLineEdit* m_password;
    QPushButton* m_regist;
    QPushButton* m_cancel;
};

class CLogoutDlg : public CGroupDialog {
public:
    CLogoutDlg(QWidget* parent, ISynchronizer* engine, std::shared_ptr<CSynchronizerNotify> sink);

protected:
    void OnNotify(HRESULT hr, int tag) override;
    void OnCancel() override;

private:
    void WriteShown();

    QLineEdit* m_id;
    QLineEdit* m_password;
    QCheckBox* m_auto;
};

class CGroupInfoDlg : public CGroupDialog {
public:
    explicit CGroupInfoDlg(QWidget* parent = nullptr);
    CStringW Text() const { return m_strText; }

private:
    CStringW m_strText;
};

class CChangeGroupDlg : public CGroupDialog {
public:
    CChangeGroupDlg(QWidget* parent, ISynchronizer* engine, std::shared_ptr<CSynchronizerNotify> sink);

protected:
    void OnNotify(HRESULT hr, int tag) override;

private:
    void OnChange();

    QLineEdit* m_id;
    QLineEdit* m_mail;
    QLineEdit* m_password;
    QLineEdit* m_newId;
    QLineEdit* m_newMail;
    QLineEdit* m_newPassword;
};

// Yes leaves the code IDYES, No and closing IDNO.
class CInitgroupAlertDlg : public CGroupDialog {
public:
    explicit CInitgroupAlertDlg(QWidget* parent = nullptr);
};

class CUnexpectedDlg : public CGroupDialog {
public:
    CUnexpectedDlg(QWidget* parent, ISynchronizer* engine, std::shared_ptr<CSynchronizerNotify> sink);

protected:
    void OnNotify(HRESULT hr, int tag) override;
    void OnCancel() override { OnOK(); }

private:
    void OnOK();
};
