#pragma once

// The page "ｸﾞﾗﾃﾞｰｼｮﾝ": two colour pickers, the gradient type and a square
// preview. Every change hands the page's gradient to the tab at once.

#include "drawing/model/kvoGradientDraw.h"
#include "drawing/view/kvoColorPicker.h"
#include "propbars/qelFillTab.h"

class QComboBox;
class QLabel;
class qelGradienTabPage;

using kvoGradientTabColorNotify = qelPageColorNotify<qelGradienTabPage>;

class qelGradienTabPage : public qelFillTabPage {
    Q_OBJECT
public:
    static constexpr UINT kFirstColorId = 105;
    static constexpr UINT kSecondColorId = 106;
    static constexpr UINT kTypeListId = 110;

    explicit qelGradienTabPage(QWidget* parent = nullptr);
    ~qelGradienTabPage() override;

    void SetFill(kvoFillDraw* fill) override;
    void ResetSelection() override;

    // A picker reported a chosen colour.
    void OnColorChosen(UINT ctrlId);
    void OnTypeChosen(int index);

    kvoGradientDraw* GetGradient() { return &m_gradient; }
    kvoColorPicker* GetPicker(UINT id) const;
    QComboBox* GetTypeList() const { return m_pTypes; }
    QRect GetPreviewRect() const;

    // The type names in list order; the list index is the gradient type.
    static const char* const TypeNames[];

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kvoColorPicker* m_pFirst = nullptr;
    kvoColorPicker* m_pSecond = nullptr;
    QComboBox* m_pTypes = nullptr;
    QLabel* m_pPreviewLabel = nullptr;
    kvoGradientDraw m_gradient;
    kvoGradientTabColorNotify m_notify{this};
};
