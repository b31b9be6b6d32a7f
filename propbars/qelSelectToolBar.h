#pragma once

// The bar of the select tool: edits nothing, shows the paper size and the
// property and owner names of the document in a box at its bottom and,
// above it, the button "ページ一覧" that opens the page overview.

#include "propbars/qelDialogBar.h"

class QLabel;
class QPushButton;

class qelSelectToolBar : public qelDrawToolBar {
    Q_OBJECT
public:
    qelSelectToolBar() : qelDrawToolBar(0) {}
    const char* GetClassName() const override { return "qelSelectToolBar"; }
    BOOL Create(QWidget* parent, UINT id) override;
    void Initialize() override;
    void CreateControls() override;

    // "用紙サイズ：" and the paper name, then the header values that are set.
    void UpdateDocumentInfo();
    // Box 20 pixels above the bar's bottom, the button 40 above the box.
    void ArrangeControls();
    // Height to 20 pixels above the bottom of the frame's client area.
    void StretchToFrame();

    // The paper name of a page size (0.1 mm), "ユーザー定義" for none.
    static CString PaperName(int width, int height);
    // The box's text for a page size and the header's two values (NULL or
    // empty: not shown).
    static CString InfoText(int width, int height, const char* property, const char* owner);

    QLabel* GetInfoBox() const { return m_pInfoBox; }
    QWidget* GetPageListButton() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnPageList();

    QWidget* m_pFrameItem = nullptr;
    QLabel* m_pInfoBox = nullptr;
};
