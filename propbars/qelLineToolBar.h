#pragma once

// The bar of straight lines and polylines: the common line controls and the
// shapes at the start and the end of a polyline.

#include "propbars/qelDialogBar.h"

class kvoLineEndComboBox;

class qelLineToolBar : public qelDrawToolBar {
    Q_OBJECT
public:
    qelLineToolBar() : qelDrawToolBar(0x5) {}
    const char* GetClassName() const override { return "qelLineToolBar"; }
    BOOL Create(QWidget* parent, UINT id) override;
    void EnableControls(BOOL enable) override;
    void CreateControls() override;
    void Apply(qelOwnedPtrArray<kvoGraphicObject>& targets) override;
    void UpdateFromSelection(qelOwnedPtrArray<kvoGraphicObject>& targets) override;
    // A shape list changed.
    void OnShapeChanged();

    kvoLineEndComboBox* GetStartList() const { return m_pStartList; }
    kvoLineEndComboBox* GetEndList() const { return m_pEndList; }

private:
    kvoLineEndComboBox* m_pStartList = nullptr;
    kvoLineEndComboBox* m_pEndList = nullptr;
};
