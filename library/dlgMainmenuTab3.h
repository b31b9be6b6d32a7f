#pragma once

// The open page "ファイルを開く": the file the user worked on last, with its
// picture, date, name and file details and a button that opens it, and a
// button for the application's open prompt.

#include "library/dlgMainMenu.h"
#include "platform/text/CString.h"

class CDibWnd;
class CImageButtonEx;
class QLabel;
class QPlainTextEdit;

// The three texts the page shows of a file.
struct LastFileTexts {
    CString date;    // "%Y年 %m月 %d日" of the last change
    CString name;    // without folder and extension
    CString details; // times and size, CR LF between the lines
};
// Empty texts for an empty path or a file that cannot be reached.
LastFileTexts BuildLastFileTexts(const CString& path);

class dlgMainmenuTab3 : public dlgMainmenuPage {
    Q_OBJECT
public:
    dlgMainmenuTab3(dlgMainMenu* screen, dlgMainMenuHost* app);

    void ReadLastFilePath();
    void LastFileData();
    // Opens the last file.
    void OnBnClickedButton1();
    // The open prompt.
    void OnBnClickedButton2();

    void OnEnter() override { OnBnClickedButton1(); }
    void FocusFirst() override;
    void EnableWork(bool enable) override;

    const CString& GetLastFile() const { return m_strLastFile; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenChosen(const CString& path);

    CString m_strLastFile;
    CDibWnd* m_pPreview = nullptr;
    QLabel* m_pDate = nullptr;
    QLabel* m_pName = nullptr;
    QPlainTextEdit* m_pDetails = nullptr;
    CImageButtonEx* m_pOpenLast = nullptr;
    CImageButtonEx* m_pChoose = nullptr;
};
