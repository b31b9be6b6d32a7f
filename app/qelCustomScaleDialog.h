#pragma once

// The dialog in which the user types the denominator of a floor plan's
// drawing scale (1 / n), from 10 to 10000, with an up-down control beside
// the field that steps it by 10.

#include "platform/base/Types.h"

#include <QDialog>

class QLineEdit;
class QToolButton;

constexpr UINT IDD_CUSTOM_SCALE = 1334;
constexpr int IDC_SCALE_EDIT = 1082;
constexpr int IDC_SCALE_SPIN = 1009;

class qelCustomScaleDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLowest = 10;
    static constexpr int kHighest = 10000;
    static constexpr int kStep = 10;

    explicit qelCustomScaleDialog(QWidget* parent = nullptr);

    // The denominator: shown when the dialog opens, the typed one after OK.
    int m_nScale = 0;

    // One press of the up-down control: the field's value moved by one step
    // the given way and kept within the range.
    void Step(int direction);

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Thousands separators typed or pasted into the field go at once.
    void DropSeparators(const QString& text);

    QLineEdit* m_edit;
};
