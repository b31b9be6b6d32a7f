#pragma once

// The bars of arcs, chords and pies: the common line controls, the start and
// end angles shown the other way round, and either the arc's two line ends or
// the fill. One implementation, driven by a row of the table below.

#include "propbars/qelDialogBar.h"

class kvoLineEndComboBox;

struct qelAngleBarKind {
    UINT barId;
    DWORD kind;     // the default object's kind word
    DWORD kindBit;  // the bit that marks a target of the bar
    BOOL lineEnds;  // the arc's start and end line-end lists
    const char* className;
};

// The rows of the arc, chord and pie bars; NULL for another id.
const qelAngleBarKind* FindAngleBarKind(UINT barId);

// An entered angle as stored: the integer part of the text's leading number,
// turned the other way round.
int AngleFromText(const char* text);
// A stored angle as the boxes show it.
CString AngleText(int stored);

class qelAngleToolBar : public qelDrawToolBar {
    Q_OBJECT
public:
    explicit qelAngleToolBar(const qelAngleBarKind& row);
    const char* GetClassName() const override { return m_row.className; }
    void EnableControls(BOOL enable) override;
    void CreateControls() override;
    void Apply(qelOwnedPtrArray<kvoGraphicObject>& targets) override;
    void UpdateFromSelection(qelOwnedPtrArray<kvoGraphicObject>& targets) override;
    void OnNumberCommitted(int id, const CString& text) override;
    // A line-end list changed (arc bar).
    void OnLineEndChanged();

    qelNumberComboBox* GetStartBox() const { return m_pStartBox; }
    qelNumberComboBox* GetEndBox() const { return m_pEndBox; }
    kvoLineEndComboBox* GetStartList() const { return m_pStartList; }
    kvoLineEndComboBox* GetEndList() const { return m_pEndList; }

private:
    bool IsTarget(kvoGraphicObject* o) const;

    const qelAngleBarKind& m_row;
    qelNumberComboBox* m_pStartBox = nullptr;
    qelNumberComboBox* m_pEndBox = nullptr;
    kvoLineEndComboBox* m_pStartList = nullptr;
    kvoLineEndComboBox* m_pEndList = nullptr;
};

class qelArcToolBar : public qelAngleToolBar {
    Q_OBJECT
public:
    qelArcToolBar();
};

class qelChordToolBar : public qelAngleToolBar {
    Q_OBJECT
public:
    qelChordToolBar();
};

class qelPieToolBar : public qelAngleToolBar {
    Q_OBJECT
public:
    qelPieToolBar();
};
