#pragma once

#include "app/qelMainFrame.h"

// The page overview as the frame's page list (command 1188).
qelMainFrame::PageListFactory AllPageListFactory();
