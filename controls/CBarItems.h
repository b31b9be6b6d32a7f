#pragma once

// The items of a picture tool bar: buttons with four state pictures,
// separators and the zoom combo box. Each lays itself out in the bar's row
// and draws itself; the bar owns them and runs the pointer rules.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QComboBox>
#include <QImage>
#include <QRect>

#include <memory>

class CBar3DQZ;
class QPainter;

// A held picture; null when there is none.
using CBarPicture = std::unique_ptr<QImage>;

// Item kinds.
constexpr int BAR_KIND_BUTTON = 0;
constexpr int BAR_KIND_COMBO = 1;
constexpr int BAR_KIND_SEPARATOR = 2;

// Item flags.
constexpr int BAR_FLAG_CHECKED = 1;
constexpr int BAR_FLAG_DISABLED = 2;

// Item states, which are also the numbers of the state pictures.
constexpr int BAR_STATE_NORMAL = 0;
constexpr int BAR_STATE_PRESSED = 1;
constexpr int BAR_STATE_DISABLED = 2;
constexpr int BAR_STATE_HOT = 3;

class CBarButton {
public:
    explicit CBarButton(CBar3DQZ* bar);
    virtual ~CBarButton();

    virtual BOOL Draw(QPainter* dc);
    virtual void CalcRect();
    virtual QRect GetRect() const { return m_rect; }
    virtual BOOL HitTest(QPoint point) const;
    virtual void SetState(int state, QPoint point) { m_nState = state; }
    virtual int GetState(QPoint point) const { return m_nState; }
    virtual void SetFlags(int flags) { m_nFlags = flags; }

    BOOL SetStatePicture(int state, CBarPicture picture);
    BOOL SetStatePictureFile(int state, const CString& path);
    // The held picture, or one loaded from the state's file that the caller
    // then owns (temporary set); null when neither gives one.
    const QImage* GetStatePicture(int state, CBarPicture* temporary) const;
    void SetAttachedPart(CBarButton* item) { m_pAttachedPart = item; }

    CBarButton* m_pAttachedPart = nullptr;
    CBarButton* m_pOwnerItem = nullptr;
    CBarPicture m_pictures[4];
    CString m_strPictureFiles[4];
    CBar3DQZ* m_pBar = nullptr;
    QRect m_rect;
    int m_nState = BAR_STATE_NORMAL;
    int m_nFlags = 0;
    CString m_strTip;
    int m_nKind = BAR_KIND_BUTTON;
    int m_nID = -1;

protected:
    // Left edge of this item in a horizontal row.
    int NextLeft() const;
    // Rectangle of size at left, centred in the bar's thickness.
    QRect Centred(int left, QSize size) const;
};

class CBarSeparator : public CBarButton {
public:
    explicit CBarSeparator(CBar3DQZ* bar);
    BOOL Draw(QPainter* dc) override;
    void CalcRect() override;
    BOOL HitTest(QPoint point) const override { return FALSE; }
};

class CBarImageSeparator : public CBarButton {
public:
    CBarImageSeparator(CBar3DQZ* bar, CBarPicture picture);
    BOOL Draw(QPainter* dc) override;
    void CalcRect() override;
    BOOL HitTest(QPoint point) const override { return FALSE; }

    CBarPicture m_picture;
};

// The zoom list: a plain combo box whose every close-up asks the main window
// to apply the chosen zoom.
class _CComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit _CComboBox(QWidget* parent);
    ~_CComboBox() override;
    void hidePopup() override;

private:
    class QStyle* m_plainStyle;
};

class CBarComboBox : public CBarButton {
public:
    CBarComboBox(CBar3DQZ* bar, int ctrlId, CBarPicture p0, CBarPicture p1, CBarPicture p2);
    ~CBarComboBox() override;
    void CalcRect() override;
    void SetFlags(int flags) override;
    BOOL CreateCombo();

    _CComboBox* m_combo = nullptr;
    int m_nCtrlID = 0;
};

// The picture of a bitmap file, through the checked BMP reader; null when
// the file is missing, short or not a bitmap.
CBarPicture LoadPictureFile(const CString& path);
