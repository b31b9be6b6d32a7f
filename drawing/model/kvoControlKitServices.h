#pragma once

// What the drawing library calls in the UI control kit: the main frame's
// active page view, which the handles ask for the current tool.

class kvoViewInterface;

class kvoControlKitServices {
public:
    virtual ~kvoControlKitServices() = default;
    // qelMainFrame::GetActiveKvoView: NULL when the frame has no active page view.
    virtual kvoViewInterface* GetActiveKvoView() = 0;
};

kvoControlKitServices* GetControlKitServices();
// NULL puts the stand-in back.
void SetControlKitServices(kvoControlKitServices* services);
