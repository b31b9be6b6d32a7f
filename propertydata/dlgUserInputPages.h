#pragma once

// The pages of the company-information wizard, laid over the wizard one at a
// time, and its confirmation dialog. A page only shows values and sends its
// button codes; the values live in the wizard.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QDialog>
#include <QWidget>

class QPushButton;
class CHtmlCtrl;

class dlgUserInputPage : public QWidget {
    Q_OBJECT
public:
    dlgUserInputPage(unsigned id, QWidget* parent);
    // The edit or button of that control id on this page; NULL when absent.
    QWidget* Control(unsigned id) const;
    CString GetText(unsigned id) const;
    void SetText(unsigned id, const CString& text);
    QPushButton* Button(unsigned id) const;

signals:
    // 1 cancel, 2 next, 3 back.
    void pageCommand(int code);

protected:
    // The button row under the page's content.
    void AddButtons(class QBoxLayout* layout);
};

class dlgUserInputPageExp : public dlgUserInputPage {
    Q_OBJECT
public:
    explicit dlgUserInputPageExp(QWidget* parent);
};

class dlgUserInputLineName;

class dlgUserInputPage1 : public dlgUserInputPage {
    Q_OBJECT
public:
    explicit dlgUserInputPage1(QWidget* parent);

    // "郵便番号から住所と駅名を検索する": the station search with this page's
    // values; after OK its four texts come back into the page.
    void OnZipSearch();
    void TakeSearchResult(const dlgUserInputLineName& search);
};

class dlgUserInputPage2 : public dlgUserInputPage {
    Q_OBJECT
public:
    explicit dlgUserInputPage2(QWidget* parent);

    // A picture path the user chose with "参照…" for that edit.
    void Browse(unsigned edit);
};

class dlgUserInputPage4 : public QDialog {
    Q_OBJECT
public:
    enum Outcome { kOpened = 0, kCorrect = 1, kRegister = 2 };

    // page: the confirmation page file, in code page 932.
    dlgUserInputPage4(const CString& page, QWidget* parent);
    int DoModal();
    int GetOutcome() const { return m_nOutcome; }
    CHtmlCtrl* GetBrowser() const { return m_browser; }

private:
    int m_nOutcome = kOpened;
    CHtmlCtrl* m_browser = nullptr;
};
