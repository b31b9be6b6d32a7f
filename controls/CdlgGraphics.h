#pragma once

// "文字・図形": the floating picker of the twelve text and shape tools the
// navigation palette opens. A button sends its tool's command to the main
// window and closes the picker, as Escape and a click outside it do; when
// the tool changes elsewhere the palette tells the picker, which then
// checks that tool's button only.

#include "controls/nqNaviPalette.h"

#include <QPointer>
#include <QWidget>

#include <functional>

#include "resources/navi/NaviIds.h"

// Gives the picture buttons their accessible role, check state and press
// action; once a run is enough.
void InstallImageButtonAccessible();

class CdlgGraphics : public QWidget, public nqGraphicsPicker {
    Q_OBJECT
public:
    struct Tool {
        int control;
        const char* label;
        UINT command;
        UINT firstBitmap; // normal, hot, pressed, disabled (also the checked look)
    };
    static constexpr int kCount = 12;
    static const Tool kTools[kCount];

    // send hands a tool's command to the main window.
    CdlgGraphics(QWidget* parent, std::function<void(UINT)> send);
    ~CdlgGraphics() override;

    QWidget* GetWindow() override { return this; }
    void SelectToolButton(int toolCommand) override;

    CImageButtonEx* GetButton(int index) const { return m_buttons[index]; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnButton(int control);

    std::function<void(UINT)> m_send;
    CImageButtonEx* m_buttons[kCount] = {};
};
