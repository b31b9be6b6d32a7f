#pragma once

// The operation guides: the one shown when the user tries to change a
// locked object, and the template guides and the template-loading window,
// which are kept ready although nothing opens them now. Each guide offers
// "次回からこのメッセージを表示しない"; the caller reads the flag after OK.

#include "platform/base/Types.h"

#include <QDialog>

class QCheckBox;
class QProgressBar;

constexpr UINT IDD_ITEM_LOCKED_MSG = 11724;
constexpr UINT IDD_TEMPLATE_MSG = 632;
constexpr UINT IDD_TEMPLATE_MSG_EX = 11723;
constexpr UINT IDD_TEMPLATE_PROGRESS = 671;
constexpr int IDC_GUIDE_DONT_SHOW = 1262;
constexpr int IDC_GUIDE_PICTURE = 1568;
constexpr int IDC_TEMPLATE_PROGRESS_BAR = 1071;
constexpr UINT IDB_ITEM_LOCKED_GUIDE = 34041;
constexpr UINT IDB_TEMPLATE_GUIDE = 2172;

// A guide with the do-not-show-again box and OK.
class CGuideDialog : public QDialog {
    Q_OBJECT
public:
    // OK; the flag then holds the box.
    int DoModal();
    BOOL m_bDontShowAgain = FALSE;

public slots:
    void accept() override;

protected:
    CGuideDialog(QWidget* parent, UINT templateId, const char* caption);
    // The box and OK at their places in a window of the size.
    void PlaceButtons(int width, int height, QPoint check, QPoint ok);
    // The picture of a bitmap id at a place; a missing picture leaves a
    // named empty frame of the size.
    void AddPicture(UINT bitmap, const QRect& place);

    QCheckBox* m_pCheck;
};

// "操作説明ガイド": this object is locked, and how to unlock it.
class dlgItemLockedMsg : public CGuideDialog {
    Q_OBJECT
public:
    explicit dlgItemLockedMsg(QWidget* parent = nullptr);
};

// "テンプレートから新規作成": what a template is and how to change one.
class dlgTemplateMsg : public CGuideDialog {
    Q_OBJECT
public:
    explicit dlgTemplateMsg(QWidget* parent = nullptr);
};

// "操作説明ガイド" with a picture of the template steps.
class dlgTemplateMsgEx : public CGuideDialog {
    Q_OBJECT
public:
    explicit dlgTemplateMsgEx(QWidget* parent = nullptr);
};

// "読み込み中": a progress bar while templates load, centred on its parent.
class CdlgProgress : public QDialog {
    Q_OBJECT
public:
    explicit CdlgProgress(QWidget* parent = nullptr);
    void SetProgressPos(int position);
    QProgressBar* GetBar() const { return m_pBar; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QProgressBar* m_pBar;
};

// The locked-object guide, modal; TRUE when the user asked not to see it
// again.
BOOL RunItemLockedMessage();
