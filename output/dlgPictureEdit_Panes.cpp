/*
 * Builds the two control panes of the picture editor, one for zoom and undo/redo, one for turning,
 * cropping and erasing, and carries out their clicks on the engine they share. A handler changes
 * the engine directly, then posts PE_ codes to the parent window, which has to pass on repaints,
 * zoom text, history and angle updates, since neither pane calls the other. Posted requests run
 * after the handler returns, so they see the engine's final state even when the post stands before
 * the last change. Both panes are built without an engine, and their click handlers do nothing to
 * the picture until one is set. Edits, zoom changes and history steps drop the selected range, and
 * the crop and erase buttons follow from that.
 */
#include "output/dlgPictureEdit_Panes.h"

#include "controls/CImageButtonEx.h"
#include "controls/nqNaviPalette.h"
#include "controls/nqToolBar.h"
#include "output/CPictureEditEngine.h"
#include "output/PictureEditModal.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceLookup.h"
#include "resources/PictureEditIds.h"

#include <opencv2/core.hpp>

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <cstdlib>
#include <new>

namespace {

// Row 0 is the fit-to-window entry. Rows 1 to 10 must stay in the same order as kListZooms,
// because ApplyZoomChoice uses the row number as the index into that table.
const char* const kListTexts[11] = {"全体表示", "25%", "50%", "75%", "100%", "125%",
                                    "150%",     "200%", "300%", "400%", "500%"};

// 75 gives "75%", the same form as the fixed rows of the zoom list.
QString Percent(int zoom)
{
    return QString::number(zoom) + u'%';
}

// Positions are those of a 9-point system face; a label the installed face
// draws wider gets the room it needs, as far as the pane reaches.
void Place(QWidget* w, int x, int y, int width, int height)
{
    w->setGeometry(x, y, width, height);
    QString text;
    if (auto* b = qobject_cast<QPushButton*>(w))
        text = b->text();
    else if (auto* l = qobject_cast<QLabel*>(w))
        text = l->text();
    // Widgets that are neither push buttons nor labels, and those without text, keep the size
    // given.
    if (text.isEmpty())
        return;
    // Push buttons get 10 pixels beyond the text for their frame. The room runs from x to the
    // parent's right edge, so the parent must have its final width before this is called. In a
    // 160-pixel pane, a button at x 12 with width 135 has 148 pixels of room: a need of 140 is
    // granted in full, a need of 170 is cut to 148.
    const int need = w->fontMetrics().horizontalAdvance(text) + (qobject_cast<QPushButton*>(w) ? 10 : 0);
    const int room = w->parentWidget() ? w->parentWidget()->width() - x : need;
    if (need > width)
        w->resize(std::min(need, std::max(width, room)), height);
}

// Only digits may be typed into the angle, as into a number edit.
class DigitsOnly : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows the key press before the edit sees it; returning false lets it
    // through. Text set by the program does not arrive as key events, so the decimal point in
    // "000.00" can be set although it cannot be typed.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QString t = key->text();
        // Keys without printable text, such as the arrows, Backspace and Delete, must pass, or the
        // field could not be edited.
        if (t.isEmpty() || !t.at(0).isPrint())
            return false;
        for (QChar c : t)
            if (!c.isDigit())
                return true;
        return false;
    }
};

} // namespace

// Turns a zoom percentage into an index for the + and - buttons, rounding up to the next step when
// the zoom lies between two. Returns -1 when the zoom is above every step; callers then keep the
// index they had.
int FirstZoomStepAtLeast(int zoom)
{
    for (int i = 0; i < 27; ++i)
        if (kPictureZoomSteps[i] >= zoom)
            return i;
    return -1;
}

// Formats tenths of a degree with three digits before the point and two after: 5 gives "000.50",
// 455 gives "045.50" and 3600 gives "360.00". For 0 to 3600 that is six characters, which is also
// the angle field's maximum length.
QString PictureAngleText(int tenths)
{
    const double v = tenths * 0.1;
    QString text = QString::asprintf("%.2f", v);
    if (v < 10)
        text.prepend(QStringLiteral("00"));
    else if (v < 100)
        text.prepend(u'0');
    return text;
}

// Can be called repeatedly: both pane constructors do so, and the folder is read only while one of
// the two probe pictures is missing. The result tells whether both are there afterwards.
BOOL RegisterPictureEditPictures()
{
    if (!HasBitmapResource(IDB_PE_RANGE) || !HasBitmapResource(IDB_PE_FIT))
        RegisterNaviPictures(nqToolBar::DefaultFolder() + "NAVI");
    return HasBitmapResource(IDB_PE_RANGE) && HasBitmapResource(IDB_PE_FIT);
}

// --- zoom pane ---

dlgPictureEdit_DisplayOption::dlgPictureEdit_DisplayOption(QWidget* parent)
    : QWidget(parent), m_pList(new QComboBox(this))
{
    SetDlgCtrlID(this, int(IDD_PICTURE_EDIT_DISPLAY));
    setAccessibleName(QStringLiteral("表示"));
    RegisterPictureEditPictures();
    const QFont font = CPictureEditModal::PaneFont();
    struct Spec {
        int id;
        UINT first;
        const char* name;
        int x;
        bool hasDisabled;
    };
    // Pictures: normal, hover, pressed, disabled, checked.
    const Spec specs[5] = {{IDC_PE_UNDO, IDB_PE_UNDO, "元に戻す", 240, true},
                           {IDC_PE_REDO, IDB_PE_REDO, "やり直し", 270, true},
                           {IDC_PE_ZOOM_IN, IDB_PE_ZOOM_IN, "+", 310, false},
                           {IDC_PE_ZOOM_OUT, IDB_PE_ZOOM_OUT, "-", 340, false},
                           {IDC_PE_FIT, IDB_PE_FIT, "全", 485, false}};
    for (int i = 0; i < 5; ++i) {
        const Spec& s = specs[i];
        auto* b = new CImageButtonEx(this);
        b->Create(RECT{s.x, 3, s.x + 24, 27}, this, UINT(s.id));
        b->setAccessibleName(QString::fromUtf8(s.name));
        b->setToolTip(QString::fromUtf8(s.name));
        // Undo and redo have a picture of their own for the disabled state at first + 2. The other
        // three use first + 3 in that place.
        if (s.hasDisabled)
            b->LoadBitmaps(s.first, s.first + 1, s.first + 3, s.first + 2, s.first + 3, 0, 0, s.first + 2);
        else
            b->LoadBitmaps(s.first, s.first + 1, s.first + 3, s.first + 3, s.first + 3);
        b->SizeToContent();
        m_pButtons[i] = b;
    }
    connect(m_pButtons[0], &CImageButtonEx::clicked, this, [this] { OnUndo(); });
    connect(m_pButtons[1], &CImageButtonEx::clicked, this, [this] { OnRedo(); });
    connect(m_pButtons[2], &CImageButtonEx::clicked, this, [this] { OnZoomIn(); });
    connect(m_pButtons[3], &CImageButtonEx::clicked, this, [this] { OnZoomOut(); });
    connect(m_pButtons[4], &CImageButtonEx::clicked, this, [this] { OnFit(); });

    SetDlgCtrlID(m_pList, IDC_PE_ZOOM_LIST);
    m_pList->setAccessibleName(QStringLiteral("表示倍率"));
    m_pList->setEditable(true);
    // Without this, pressing Enter in the editable field could add a row and upset the match
    // between rows and kListZooms.
    m_pList->setInsertPolicy(QComboBox::NoInsert);
    m_pList->setFont(font);
    m_pList->setGeometry(385, 4, 85, 20);
    for (const char* t : kListTexts)
        m_pList->addItem(QString::fromUtf8(t));
    m_pList->setCurrentIndex(0);
    m_strZoomText = QString::fromUtf8(kListTexts[0]);
    // activated comes from the user's choice and not from setCurrentIndex, so the handlers can
    // move the list's index without starting another zoom change.
    connect(m_pList, &QComboBox::activated, this, [this](int) { ApplyZoomChoice(); });
    // The zoom is chosen, never typed: the text goes back at once.
    connect(m_pList->lineEdit(), &QLineEdit::textEdited, this, [this] { ShowText(m_strZoomText); });

    // The pane starts in the fit state, matching row 0 of the list, and with no history to step
    // through.
    m_pButtons[4]->m_bChecked = TRUE;
    m_pButtons[0]->setEnabled(false);
    m_pButtons[1]->setEnabled(false);
}

// Returns nullptr when none of the five buttons has the id.
CImageButtonEx* dlgPictureEdit_DisplayOption::Button(int id) const
{
    for (CImageButtonEx* b : m_pButtons)
        if (b && GetDlgCtrlID(b) == id)
            return b;
    return nullptr;
}

// The list is editable, so this is the text in its edit field, which may be a zoom such as "73%"
// that matches no fixed row.
QString dlgPictureEdit_DisplayOption::GetZoomText() const
{
    return m_pList->currentText();
}

void dlgPictureEdit_DisplayOption::Post(WPARAM code)
{
    if (parentWidget())
        PostMessage(parentWidget(), WM_PICTURE_EDIT, code, 0);
}

// Changes the edit field alone and leaves the current row as it is. The previous blocking state is
// restored rather than cleared, so the call also works while a caller has the signals blocked.
void dlgPictureEdit_DisplayOption::ShowText(const QString& text)
{
    const bool blocked = m_pList->blockSignals(true);
    m_pList->setEditText(text);
    m_pList->blockSignals(blocked);
}

void dlgPictureEdit_DisplayOption::OnZoomIn()
{
    if (!m_pEngine)
        return;
    m_pButtons[4]->m_bChecked = FALSE;
    m_pButtons[4]->Redraw();
    m_pEngine->SetFitMode(false);
    // At the last step the index goes to 27, is put back to 26, and the handler ends with the zoom
    // and the selection untouched. Fit mode has been left by then all the same.
    if (++m_nZoomStep >= 27) {
        m_nZoomStep = 26;
        return;
    }
    m_nZoom = kPictureZoomSteps[m_nZoomStep];
    m_pEngine->SetZoomPercent(m_nZoom);
    Post(PE_REPAINT_WORKSPACE);
    Post(PE_REPAINT_SCROLL);
    // Row 0 may still hold a percentage from the last fit, so its caption is restored. If row 0 is
    // current, this also rewrites the edit field, which is why the new zoom text has to be set
    // afterwards.
    m_pList->setItemText(0, QString::fromUtf8(kListTexts[0]));
    m_strZoomText = Percent(m_nZoom);
    ShowText(m_strZoomText);
    m_pEngine->SetSelectionPresent(false);
    Post(PE_UPDATE_SELECTION);
}

void dlgPictureEdit_DisplayOption::OnZoomOut()
{
    if (!m_pEngine)
        return;
    m_pButtons[4]->m_bChecked = FALSE;
    m_pButtons[4]->Redraw();
    m_pEngine->SetFitMode(false);
    // Mirrors OnZoomIn at the lower end: from step 0 the index goes to -1, is put back to 0, and
    // nothing further changes.
    if (--m_nZoomStep < 0) {
        m_nZoomStep = 0;
        return;
    }
    m_nZoom = kPictureZoomSteps[m_nZoomStep];
    m_pEngine->SetZoomPercent(m_nZoom);
    Post(PE_REPAINT_WORKSPACE);
    Post(PE_REPAINT_SCROLL);
    m_pList->setItemText(0, QString::fromUtf8(kListTexts[0]));
    m_strZoomText = Percent(m_nZoom);
    ShowText(m_strZoomText);
    m_pEngine->SetSelectionPresent(false);
    Post(PE_UPDATE_SELECTION);
}

// Applies the list's current row. Rows 1 to 10 set a fixed zoom and leave fit mode; row 0, or no
// row at all (-1), has the engine compute the zoom that fits. OnFit uses this too, after selecting
// row 0.
void dlgPictureEdit_DisplayOption::ApplyZoomChoice()
{
    if (!m_pEngine)
        return;
    m_nChoice = m_pList->currentIndex();
    if (m_nChoice >= 1 && m_nChoice <= 10) {
        m_pButtons[4]->m_bChecked = FALSE;
        m_pButtons[4]->Redraw();
        m_pEngine->SetFitMode(false);
        m_nZoom = kListZooms[m_nChoice];
        m_pEngine->SetZoomPercent(m_nZoom);
        const bool blocked = m_pList->blockSignals(true);
        m_pList->setItemText(0, QString::fromUtf8(kListTexts[0]));
        m_pList->setCurrentIndex(m_nChoice);
        m_pList->blockSignals(blocked);
        m_strZoomText = Percent(m_nZoom);
        ShowText(m_pList->itemText(m_nChoice));
    } else {
        m_nZoom = m_pEngine->FitToWorkSpace();
        const bool blocked = m_pList->blockSignals(true);
        // The computed zoom temporarily replaces the caption of row 0, so the closed list shows a
        // figure such as "73%". The other zoom paths put the caption back.
        m_pList->setItemText(0, Percent(m_nZoom));
        m_pList->setCurrentIndex(0);
        m_pList->blockSignals(blocked);
        m_strZoomText = Percent(m_nZoom);
        ShowText(m_strZoomText);
    }
    // Keeps the step index in line with a zoom that did not come from the + and - buttons. For a
    // zoom between two steps the index is that of the larger one, so the next zoom out lands on
    // the nearest smaller step.
    if (const int step = FirstZoomStepAtLeast(m_nZoom); step >= 0)
        m_nZoomStep = step;
    m_pEngine->SetSelectionPresent(false);
    Post(PE_UPDATE_SELECTION);
    Post(PE_REPAINT_WORKSPACE);
    Post(PE_REPAINT_SCROLL);
}

// Works as a toggle. Switching fit off leaves the zoom at its present value; switching it on
// selects row 0 first, so that ApplyZoomChoice takes its fitting branch.
void dlgPictureEdit_DisplayOption::OnFit()
{
    if (!m_pEngine)
        return;
    CImageButtonEx* fit = m_pButtons[4];
    if (fit->m_bChecked) {
        fit->m_bChecked = FALSE;
        m_pEngine->SetFitMode(false);
    } else {
        fit->m_bChecked = TRUE;
        m_pEngine->SetFitMode(true);
        const bool blocked = m_pList->blockSignals(true);
        m_pList->setCurrentIndex(0);
        m_pList->blockSignals(blocked);
        ApplyZoomChoice();
    }
    fit->Redraw();
    m_pEngine->SetSelectionPresent(false);
    Post(PE_UPDATE_SELECTION);
}

// Moves the engine's history position first and then loads the picture for it; a result other than
// 0 means that the load failed. The step is taken back in that case, so the position and the
// picture shown still belong together. The engine is stepped without a range check here: the
// enabled states set by UpdateHistoryButtons keep clicks from going past either end.
void dlgPictureEdit_DisplayOption::StepHistory(bool back)
{
    if (!m_pEngine)
        return;
    back ? m_pEngine->StepBack() : m_pEngine->StepForward();
    UpdateHistoryButtons();
    if (m_pEngine->ReloadCurrentStep() != 0) {
        // The step's file is gone or damaged: the picture shown stays, and
        // so does the step it belongs to.
        back ? m_pEngine->StepForward() : m_pEngine->StepBack();
        UpdateHistoryButtons();
        MessageBox(this, CStringFromUtf8("編集前の画像を読み込めませんでした。"), CStringFromUtf8("画像編集"),
                   MB_OK | MB_ICONEXCLAMATION);
    }
    // These requests go out after a failed load as well, bringing the panes back in line with the
    // step that was kept.
    Post(PE_REPAINT_WORKSPACE);
    Post(PE_REPAINT_SCROLL);
    Post(PE_SHOW_ZOOM);
    m_pEngine->SetSelectionPresent(false);
    Post(PE_UPDATE_SELECTION);
    Post(PE_RESET_ANGLE);
}

void dlgPictureEdit_DisplayOption::OnUndo()
{
    StepHistory(true);
}

void dlgPictureEdit_DisplayOption::OnRedo()
{
    StepHistory(false);
}

// Takes the zoom from the engine instead of setting it, for operations such as a turn, a crop or
// an undo that may have changed it there. The step index follows, so + and - go on from the zoom
// shown.
void dlgPictureEdit_DisplayOption::ShowCurrentZoom()
{
    if (!m_pEngine)
        return;
    m_nZoom = m_pEngine->GetZoom();
    m_strZoomText = Percent(m_nZoom);
    ShowText(m_strZoomText);
    if (const int step = FirstZoomStepAtLeast(m_nZoom); step >= 0)
        m_nZoomStep = step;
}

void dlgPictureEdit_DisplayOption::UpdateHistoryButtons()
{
    if (!m_pEngine)
        return;
    // With three steps, last is 2: index 0 allows redo only, index 1 allows both, and index 2
    // allows undo only. A negative index, meaning no current step, disables both.
    const int index = m_pEngine->GetUndoIndex();
    const int last = m_pEngine->GetStepCount() - 1;
    m_pButtons[0]->setEnabled(index >= 1);
    m_pButtons[1]->setEnabled(index >= 0 && index < last);
}

// --- tool pane ---

dlgPictureEdit_ToolBoxV::dlgPictureEdit_ToolBoxV(QWidget* parent) : QWidget(parent)
{
    SetDlgCtrlID(this, int(IDD_PICTURE_EDIT_TOOLBOX_V));
    setAccessibleName(QStringLiteral("ツール"));
    // Must come before the buttons are made, because Place reads the pane's width to see how far a
    // label may grow.
    resize(160, 550);
    RegisterPictureEditPictures();
    setFont(CPictureEditModal::PaneFont());

    auto group = [this](int id, const char* text, int x, int y, int w, int h) {
        auto* g = new QGroupBox(QString::fromUtf8(text), this);
        SetDlgCtrlID(g, id);
        g->setAccessibleName(g->title());
        g->setGeometry(x, y, w, h);
        // The group boxes are siblings of the controls they surround, not their parents, so they
        // are put at the bottom of the stacking order to keep them from covering the controls.
        g->lower();
        return g;
    };
    auto button = [this](int id, const char* text, int x, int y, int w, int h) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        SetDlgCtrlID(b, id);
        b->setAccessibleName(b->text());
        // In a QDialog an auto-default button can be pressed by Enter, so typing an angle and
        // pressing Enter could set off an edit.
        b->setAutoDefault(false);
        Place(b, x, y, w, h);
        return b;
    };
    group(IDC_PE_GROUP_QUARTER, "90度回転", 20, 35, 120, 52);
    QPushButton* left90 = button(IDC_PE_TURN_LEFT90, "90度左", 33, 53, 45, 23);
    QPushButton* right90 = button(IDC_PE_TURN_RIGHT90, "90度右", 82, 53, 45, 23);
    group(IDC_PE_GROUP_ANGLE, "角度指定回転", 20, 103, 120, 85);
    m_pAngle = new QLineEdit(this);
    SetDlgCtrlID(m_pAngle, IDC_PE_ANGLE);
    m_pAngle->setAccessibleName(QStringLiteral("角度"));
    m_pAngle->setMaxLength(6);
    m_pAngle->setGeometry(33, 124, 55, 20);
    // The filter is a child of the angle field and is deleted with it.
    m_pAngle->installEventFilter(new DigitsOnly(m_pAngle));
    auto* spin = new QWidget(this);
    SetDlgCtrlID(spin, IDC_PE_ANGLE_SPIN);
    spin->setAccessibleName(QStringLiteral("角度の増減"));
    spin->setGeometry(88, 124, 20, 20);
    m_pSpinUp = new QToolButton(spin);
    m_pSpinDown = new QToolButton(spin);
    m_pSpinUp->setArrowType(Qt::UpArrow);
    m_pSpinDown->setArrowType(Qt::DownArrow);
    m_pSpinUp->setAccessibleName(QStringLiteral("角度を上げる"));
    m_pSpinDown->setAccessibleName(QStringLiteral("角度を下げる"));
    m_pSpinUp->setGeometry(0, 0, 20, 10);
    m_pSpinDown->setGeometry(0, 10, 20, 10);
    // Auto-repeat emits clicked again and again while an arrow is held, each time moving the angle
    // by one tenth of a degree.
    m_pSpinUp->setAutoRepeat(true);
    m_pSpinDown->setAutoRepeat(true);
    connect(m_pSpinUp, &QToolButton::clicked, this, [this] { OnSpin(std::min(3600, m_nSpin + 1)); });
    connect(m_pSpinDown, &QToolButton::clicked, this, [this] { OnSpin(std::max(0, m_nSpin - 1)); });
    auto* degree = new QLabel(QStringLiteral("度"), this);
    SetDlgCtrlID(degree, IDC_PE_DEGREE);
    degree->setAccessibleName(degree->text());
    Place(degree, 111, 127, 20, 20);
    // Place is used for the width; the move then lifts the label to y 124, level with the angle
    // field.
    degree->move(111, 124);
    QPushButton* left = button(IDC_PE_TURN_LEFT, "左回転", 33, 154, 45, 23);
    QPushButton* right = button(IDC_PE_TURN_RIGHT, "右回転", 82, 154, 45, 23);
    group(IDC_PE_GROUP_CROP, "切り抜き", 20, 204, 120, 85);
    m_pCropRange = MakeImageButton(IDC_PE_CROP_RANGE, IDB_PE_RANGE, "範囲指定", 37, 223, 90, 25);
    // Both range buttons carry the same name and pictures, so the description is what tells them
    // apart for assistive tools.
    m_pCropRange->setAccessibleDescription(QStringLiteral("切り抜き"));
    m_pCrop = MakeImageButton(IDC_PE_CROP, IDB_PE_CROP, "切抜", 37, 254, 35, 23);
    group(IDC_PE_GROUP_ERASE, "部分消去", 20, 305, 120, 85);
    m_pEraseRange = MakeImageButton(IDC_PE_ERASE_RANGE, IDB_PE_RANGE, "範囲指定", 37, 324, 90, 25);
    m_pEraseRange->setAccessibleDescription(QStringLiteral("部分消去"));
    m_pErase = MakeImageButton(IDC_PE_ERASE, IDB_PE_ERASE, "削除", 37, 355, 35, 23);
    QPushButton* colour = button(IDC_PE_TO_COLOUR, "単色化・明るさ補正 >>>", 12, 423, 135, 26);
    QPushButton* paste = button(IDC_PE_PASTE, "チラシに貼り付け", 12, 471, 135, 35);
    QPushButton* cancel = button(IDC_PE_CANCEL, "キャンセル", 12, 517, 135, 26);
    // These two keep their control ids but can be neither seen nor clicked; undo and redo are run
    // from the zoom pane.
    for (int id : {IDC_PE_HIDDEN_UNDO, IDC_PE_HIDDEN_REDO}) {
        auto* hidden = new QPushButton(this);
        SetDlgCtrlID(hidden, id);
        hidden->setEnabled(false);
        hidden->hide();
    }

    // A positive angle turns to the left and a negative one to the right, for the quarter turns
    // and the typed angle alike.
    connect(left90, &QPushButton::clicked, this, [this] { Rotate(90, IDC_PE_TURN_LEFT90); });
    connect(right90, &QPushButton::clicked, this, [this] { Rotate(-90, IDC_PE_TURN_RIGHT90); });
    connect(left, &QPushButton::clicked, this, [this] { Rotate(std::atof(GetAngleText().toLatin1()), IDC_PE_TURN_LEFT); });
    connect(right, &QPushButton::clicked, this,
            [this] { Rotate(-std::atof(GetAngleText().toLatin1()), IDC_PE_TURN_RIGHT); });
    connect(m_pAngle, &QLineEdit::textChanged, this, [this] { OnAngleEdited(); });
    connect(m_pCropRange, &CImageButtonEx::clicked, this, [this] { OnRangeButton(IDC_PE_CROP_RANGE); });
    connect(m_pEraseRange, &CImageButtonEx::clicked, this, [this] { OnRangeButton(IDC_PE_ERASE_RANGE); });
    connect(m_pCrop, &CImageButtonEx::clicked, this, [this] { OnCrop(); });
    connect(m_pErase, &CImageButtonEx::clicked, this, [this] { OnErase(); });
    connect(colour, &QPushButton::clicked, this, [this] { OnColourStage(); });
    connect(paste, &QPushButton::clicked, this, [this] { OnPaste(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });

    m_nSpin = 0;
    // Setting the text fires textChanged, which is already connected. OnAngleEdited returns early
    // because m_bInitialised is still false, and the loop below sets the starting state: no range
    // to crop or erase, and no angle to turn by.
    m_pAngle->setText(QStringLiteral("000.00"));
    m_bInitialised = true;
    for (int id : {IDC_PE_CROP, IDC_PE_ERASE, IDC_PE_TURN_LEFT, IDC_PE_TURN_RIGHT})
        Item(id)->setEnabled(false);
}

// The pictures are four consecutive ids from first: normal, hover, disabled and pressed, with the
// checked state sharing the pressed one.
CImageButtonEx* dlgPictureEdit_ToolBoxV::MakeImageButton(int id, UINT first, const char* name, int x, int y, int w,
                                                         int h)
{
    auto* b = new CImageButtonEx(this);
    b->Create(RECT{x, y, x + w, y + h}, this, UINT(id));
    b->setAccessibleName(QString::fromUtf8(name));
    // Normal, hover, pressed, disabled, checked.
    b->LoadBitmaps(first, first + 1, first + 3, first + 2, first + 3, first + 3, first + 3, first + 2);
    b->SizeToContent();
    return b;
}

// Looks the control up by its id. Callers here use the result without a null check, so an id
// passed in must belong to a control the constructor has made.
QWidget* dlgPictureEdit_ToolBoxV::Item(int id) const
{
    return GetDlgItem(this, id);
}

CImageButtonEx* dlgPictureEdit_ToolBoxV::ImageButton(int id) const
{
    return qobject_cast<CImageButtonEx*>(Item(id));
}

QString dlgPictureEdit_ToolBoxV::GetAngleText() const
{
    return m_pAngle->text();
}

void dlgPictureEdit_ToolBoxV::Post(WPARAM code)
{
    if (parentWidget())
        PostMessage(parentWidget(), WM_PICTURE_EDIT, code, 0);
}

// The close is posted rather than carried out, so the click handler returns before the window acts
// on it. The code travels as wParam and tells the window which way the editor is being left.
void dlgPictureEdit_ToolBoxV::PostClose(WPARAM code)
{
    if (parentWidget())
        PostMessage(parentWidget(), WM_CLOSE, code, 0);
}

// Takes the angle in tenths of a degree and holds it between 0 and 3600, so 455 shows as "045.50".
// Changing the angle also drops the selected range, which turns the crop and erase buttons off.
void dlgPictureEdit_ToolBoxV::OnSpin(int tenths)
{
    m_nSpin = std::clamp(tenths, 0, 3600);
    m_pAngle->setText(PictureAngleText(m_nSpin));
    OnAngleEdited();
    if (m_pEngine)
        m_pEngine->SetSelectionPresent(false);
    UpdateSelectionButtons();
}

void dlgPictureEdit_ToolBoxV::OnAngleEdited()
{
    if (!m_bInitialised)
        return;
    // Empty text and "000.00" both read as 0, and a turn by 0 is not offered.
    const bool turn = std::atof(GetAngleText().toLatin1()) != 0;
    Item(IDC_PE_TURN_LEFT)->setEnabled(turn);
    Item(IDC_PE_TURN_RIGHT)->setEnabled(turn);
}

// Turns by degrees, positive to the left. The control id in which affects nothing but the wording
// of the failure message.
void dlgPictureEdit_ToolBoxV::Rotate(double degrees, int which)
{
    if (!m_pEngine)
        return;
    int done = 0;
    // A result of 0, an OpenCV error and a lack of memory all end in the same message, as large
    // pictures can fail in any of these ways. No exception may leave this function, since it runs
    // inside a Qt signal handler.
    try {
        done = m_pEngine->RotatePicture(degrees);
    } catch (const cv::Exception&) {
        done = 0;
    } catch (const std::bad_alloc&) {
        done = 0;
    }
    if (!done) {
        const char* text = which == IDC_PE_TURN_RIGHT90 ? "画像のサイズが大きいため処理できませんでした。"
                                                         : "画像のサイズが大きいため処理できません。";
        MessageBox(this, CStringFromUtf8(text), CStringFromUtf8("画像編集"), MB_OK | MB_ICONEXCLAMATION);
        // The failed turn may have left the engine's picture half changed, so the current history
        // step is loaded again. Nothing is posted and the typed angle stays in the field.
        m_pEngine->ReloadCurrentStep();
        return;
    }
    Post(PE_REPAINT_WORKSPACE);
    Post(PE_REPAINT_SCROLL);
    Post(PE_SHOW_ZOOM);
    Post(PE_UPDATE_HISTORY);
    m_pEngine->SetSelectionPresent(false);
    UpdateSelectionButtons();
    // Sets the angle back to zero, so turning by a typed angle a second time needs a new entry.
    ResetAngle();
}

// The id must be that of one of the two range buttons; the lookup result is used unchecked.
void dlgPictureEdit_ToolBoxV::SetRangeChecked(int id, bool on)
{
    CImageButtonEx* b = ImageButton(id);
    b->m_bChecked = on ? TRUE : FALSE;
    b->Redraw();
}

bool dlgPictureEdit_ToolBoxV::IsRangeChecked(int id) const
{
    return ImageButton(id)->m_bChecked;
}

// Keeps at most one range button checked, with selection mode on just while one is. Everything is
// switched off first and the clicked button is then toggled. With crop checked, clicking erase
// unchecks crop, checks erase and turns the mode on; clicking crop again leaves both unchecked and
// the mode off.
void dlgPictureEdit_ToolBoxV::OnRangeButton(int id)
{
    if (!m_pEngine)
        return;
    const int other = id == IDC_PE_CROP_RANGE ? IDC_PE_ERASE_RANGE : IDC_PE_CROP_RANGE;
    m_pEngine->SetSelectionPresent(false);
    Post(PE_REPAINT_WORKSPACE);
    Post(PE_UPDATE_HISTORY);
    UpdateSelectionButtons();
    m_pEngine->SetSelectionMode(false);
    SetRangeChecked(other, false);
    if (IsRangeChecked(id)) {
        SetRangeChecked(id, false);
    } else {
        SetRangeChecked(id, true);
        m_pEngine->SetSelectionMode(true);
    }
    UpdateSelectionButtons();
    Post(PE_REPAINT_WORKSPACE);
    ResetAngle();
}

void dlgPictureEdit_ToolBoxV::OnCrop()
{
    if (!m_pEngine)
        return;
    // The crop has to run while the selection still exists; the selection is dropped straight
    // afterwards, as its coordinates belong to the picture before the crop.
    m_pEngine->CropToSelection();
    m_pEngine->SetSelectionPresent(false);
    Post(PE_REPAINT_WORKSPACE);
    Post(PE_REPAINT_SCROLL);
    Post(PE_SHOW_ZOOM);
    Post(PE_UPDATE_HISTORY);
    // With the selection gone this disables both action buttons. The range button is then released
    // too, so each crop starts with choosing a range anew.
    UpdateSelectionButtons();
    m_pEngine->SetSelectionMode(false);
    SetRangeChecked(IDC_PE_CROP_RANGE, false);
    ResetAngle();
}

// Follows the order of OnCrop, but posts no scroll bar or zoom update.
void dlgPictureEdit_ToolBoxV::OnErase()
{
    if (!m_pEngine)
        return;
    m_pEngine->EraseSelection();
    m_pEngine->SetSelectionPresent(false);
    Post(PE_REPAINT_WORKSPACE);
    Post(PE_UPDATE_HISTORY);
    UpdateSelectionButtons();
    m_pEngine->SetSelectionMode(false);
    SetRangeChecked(IDC_PE_ERASE_RANGE, false);
    ResetAngle();
}

// The colour stage is reached through the same posted close message as the other exits, with a
// code of its own.
void dlgPictureEdit_ToolBoxV::OnColourStage()
{
    PostClose(PE_COLOUR_STAGE);
}

void dlgPictureEdit_ToolBoxV::OnPaste()
{
    PostClose(IDOK);
}

// The question is asked here, before anything is posted. A refusal leaves the editor as it was;
// agreement sends a code that differs from the 0 posted by the window's close box, so the two
// requests can be told apart.
void dlgPictureEdit_ToolBoxV::OnCancel()
{
    if (AskLeavePictureEdit(this))
        PostClose(PE_CLOSE_CONFIRMED);
}

// Without a selection both action buttons go off. With one, the button belonging to the checked
// range button goes on and the other is left alone. That is enough because OnRangeButton drops the
// selection and calls this before it changes the checked button, so both are off at the switch.
void dlgPictureEdit_ToolBoxV::UpdateSelectionButtons()
{
    if (!m_pEngine || !m_pEngine->GetSelectionPresent()) {
        m_pCrop->setEnabled(false);
        m_pErase->setEnabled(false);
        return;
    }
    if (IsRangeChecked(IDC_PE_CROP_RANGE))
        m_pCrop->setEnabled(true);
    else if (IsRangeChecked(IDC_PE_ERASE_RANGE))
        m_pErase->setEnabled(true);
}

// The text is the one PictureAngleText gives for 0, so the arrows continue from the value shown.
// Both turn buttons go off with it, as there is no angle left to turn by.
void dlgPictureEdit_ToolBoxV::ResetAngle()
{
    m_nSpin = 0;
    m_pAngle->setText(QStringLiteral("000.00"));
    Item(IDC_PE_TURN_LEFT)->setEnabled(false);
    Item(IDC_PE_TURN_RIGHT)->setEnabled(false);
}
