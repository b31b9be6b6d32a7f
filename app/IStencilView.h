#pragma once

// What the two-colour output mode's bars ask of the mode's view: the
// separation settings and the page to show. The view implements it; the
// bars know the view only through it.

class IStencilView {
public:
    virtual ~IStencilView() = default;
    // output: 0 as printed, 1 the colour-2 plate master, 2 the red plate
    // master; mode: 1 two colours, 0 one; ink: 0 black, 1 blue, 2 red.
    virtual void SetSeparationColors(int output, int mode, int ink) = 0;
    // 0-based.
    virtual void SetPage(int page) = 0;
};
