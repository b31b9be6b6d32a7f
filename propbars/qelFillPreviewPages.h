#pragma once

// The pages "ﾊﾟﾀｰﾝ" and "ﾃｸｽﾁｬ": the entries of the global pattern or
// texture list eight at a time in 2 rows of 4 previews, with a scroll bar
// that steps a whole page of eight, and the entries' names as tool tips.
// The pattern page adds pickers for its two colours.

#include "drawing/model/kvoPatternDraw.h"
#include "drawing/model/kvoTextureDraw.h"
#include "drawing/view/kvoColorPicker.h"
#include "propbars/qelFillTab.h"

#include <QAbstractButton>

#include <array>

class QScrollBar;
class CBaseImage;
class qelPatternTabPage;

// Scroll codes as the scroll bar reports them.
constexpr int SB_LINEUP = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_ENDSCROLL = 8;

// One owner-drawn preview: the face colour, and over it a push-button frame
// and the picture while it shows an entry.
class qelFillPreviewWnd : public QAbstractButton {
    Q_OBJECT
public:
    explicit qelFillPreviewWnd(QWidget* parent = nullptr);
    BOOL Create(DWORD style, const RECT& rect, QWidget* parent, UINT id);
    void SetPressed(BOOL pressed);
    BOOL IsPressed() const { return m_bPressed; }
    virtual BOOL HasPicture() const = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    virtual void DrawPicture(QPainter* p, const QRect& r) = 0;

    BOOL m_bPressed = FALSE;
};

class qelPatternPreviewWnd : public qelFillPreviewWnd {
    Q_OBJECT
public:
    using qelFillPreviewWnd::qelFillPreviewWnd;
    void SetPattern(kvoImageList* list, int index, COLORREF background, COLORREF foreground);
    void UpdatePicture();
    BOOL HasPicture() const override;
    kvoPatternDraw* GetPattern() { return &m_pattern; }

protected:
    void DrawPicture(QPainter* p, const QRect& r) override;

private:
    kvoImageList* m_pList = nullptr;
    kvoPatternDraw m_pattern;
    QImage m_picture;
};

class qelTexturePreviewWnd : public qelFillPreviewWnd {
    Q_OBJECT
public:
    using qelFillPreviewWnd::qelFillPreviewWnd;
    // Not owned; NULL shows nothing and takes no clicks.
    void SetPicture(CBaseImage* picture);
    BOOL HasPicture() const override { return m_pPicture != nullptr; }

protected:
    void DrawPicture(QPainter* p, const QRect& r) override;

private:
    CBaseImage* m_pPicture = nullptr;
};

// What the two pages share: the grid, the paging and the clicks.
class qelFillPreviewGridPage : public qelFillTabPage {
    Q_OBJECT
public:
    static constexpr int kRows = 2;
    static constexpr int kColumns = 4;
    static constexpr int kPerPage = kRows * kColumns;
    static constexpr int kCell = 45;
    static constexpr UINT kScrollId = 100;

    using qelFillTabPage::qelFillTabPage;

    void ResetSelection() override;
    // Cell (row, column) of the 45-pixel grid inside box.
    static QRect CellRect(const QRect& box, int row, int column);

    void ShowPage(int page);
    void OnVScroll(int code, int thumb = 0);
    void OnPreviewClicked(int k);

    qelFillPreviewWnd* GetPreview(int k) const { return m_previews[size_t(k)]; }
    QScrollBar* GetScrollBar() const { return m_pScroll; }
    int GetScrollPos() const;
    int GetPageCount() const;
    int GetSelectedIndex() const { return m_nSelected; }

protected:
    virtual kvoImageList* GetList() const = 0;
    virtual qelFillPreviewWnd* NewPreview() = 0;
    virtual void ClearPreview(int k) = 0;
    virtual void FillPreview(int k, int index) = 0;
    // Sets the page's fill to the list entry and hands it to the tab.
    virtual void Pick(int index) = 0;
    virtual void BuildExtras() {}
    void ReleaseAll();

    std::array<qelFillPreviewWnd*, kPerPage> m_previews{};
    QScrollBar* m_pScroll = nullptr;
    int m_nSelected = -1;
};

using qelPatternTabColorNotify = qelPageColorNotify<qelPatternTabPage>;

class qelPatternTabPage : public qelFillPreviewGridPage {
    Q_OBJECT
public:
    static constexpr UINT kForeId = 712;
    static constexpr UINT kBackId = 1077;

    explicit qelPatternTabPage(QWidget* parent = nullptr);
    void SetFill(kvoFillDraw* fill) override;
    void OnColorChosen(UINT ctrlId);
    kvoPatternDraw* GetPattern() { return &m_pattern; }
    kvoColorPicker* GetPicker(UINT id) const;

protected:
    kvoImageList* GetList() const override { return kvoPatternDraw::GetPatternList(); }
    qelFillPreviewWnd* NewPreview() override { return new qelPatternPreviewWnd; }
    void ClearPreview(int k) override;
    void FillPreview(int k, int index) override;
    void Pick(int index) override;
    void BuildExtras() override;

private:
    qelPatternPreviewWnd* Preview(int k) const { return static_cast<qelPatternPreviewWnd*>(m_previews[size_t(k)]); }

    kvoPatternDraw m_pattern;
    qelPatternTabColorNotify m_notify{this};
};

class qelTextureTabPage : public qelFillPreviewGridPage {
    Q_OBJECT
public:
    explicit qelTextureTabPage(QWidget* parent = nullptr);
    void SetFill(kvoFillDraw* fill) override;
    kvoTextureDraw* GetTexture() { return &m_texture; }

protected:
    kvoImageList* GetList() const override { return kvoTextureDraw::GetTextureList(); }
    qelFillPreviewWnd* NewPreview() override { return new qelTexturePreviewWnd; }
    void ClearPreview(int k) override;
    void FillPreview(int k, int index) override;
    void Pick(int index) override;

private:
    kvoTextureDraw m_texture;
};
