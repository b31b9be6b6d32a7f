#pragma once

// The two bars of the two-colour output mode: the colour bar at the side
// (two colours or one, and the inks) and the page bar at the bottom. They
// reach the mode's view only through IStencilView.

#include "platform/base/Types.h"
#include "resources/TwoColorIds.h"

#include <QDockWidget>

#include <functional>

class CImageButtonEx;
class IStencilView;
class kvoCanvas;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The ink buttons' pictures and the help picture, from the folder the
// build renders them into; TRUE when they are there.
BOOL RegisterStencilPictures();

// Where the bars find the mode's view and the document's pages; by default
// the main window's view and document.
struct StencilTargets {
    std::function<IStencilView*()> view;
    std::function<kvoCanvas*()> canvas;
};
StencilTargets DefaultStencilTargets();

class CdlgbarTowColorCtrl : public QDockWidget {
    Q_OBJECT
public:
    explicit CdlgbarTowColorCtrl(QWidget* parent = nullptr, StencilTargets targets = DefaultStencilTargets());
    // Builds the controls and loads the button pictures; FALSE when a
    // picture is missing (the buttons then show nothing).
    BOOL Create();

    // Hands (output, mode, ink) to the active view of the mode, if any.
    void ApplyToActiveView();

    QWidget* Body() const { return m_body; }
    CImageButtonEx* Button(int id) const;

    int m_nOutput = 0;
    int m_nMode = 1;
    int m_nInk = 1;
    int m_nTwoColorInk = 1;
    int m_nSingleInk = 0;

private:
    void OnTwoColorInk(int id, int ink);
    void OnSingleInk(int id, int ink);
    void OnTwoColor();
    void OnSingle();
    void EnableGroups();
    void CheckOnly(std::initializer_list<int> group, int id);
    void OnClicked(int id);

    StencilTargets m_targets;
    QWidget* m_body;
    QRadioButton* m_two = nullptr;
    QRadioButton* m_one = nullptr;
    CImageButtonEx* m_buttons[6] = {};
};

class CdlgTowColorPageCtrl : public QDockWidget {
    Q_OBJECT
public:
    explicit CdlgTowColorPageCtrl(QWidget* parent = nullptr, StencilTargets targets = DefaultStencilTargets());

    // Shows the page (0-based) of the document's pages and passes it on.
    void SetPage(int page);
    void FirstPage();
    void PreviousPage();
    void NextPage();
    void LastPage();

    QWidget* Body() const { return m_body; }
    int m_nPageCount = 0;
    int m_nPage = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Update();
    void OnEditChanged(const QString& text);
    void Centre();

    StencilTargets m_targets;
    QWidget* m_body;
    QLabel* m_label;
    QLineEdit* m_edit;
    QLabel* m_count;
    QPushButton* m_first;
    QPushButton* m_prev;
    QPushButton* m_next;
    QPushButton* m_last;
    bool m_writing = false;
};
