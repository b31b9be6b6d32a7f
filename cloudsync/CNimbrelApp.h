#pragma once

// The cloud-share program: one instance per user and data root, a hidden
// window that lives until the main program closes it.

#include "platform/system/SharedMemory.h"

class CNimbrelApp {
public:
    // Runs the program to its end; returns the exit code. A second start
    // ends at once and silently.
    int InitInstance();

private:
    NamedSharedMemory m_instance;
};

// main() of nimbrel and of its test builds, after the component maker has
// been chosen.
int NimbrelMain(int argc, char** argv);
