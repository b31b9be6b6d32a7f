#include "app/qelApp.h"

#include "app/qelLog.h"

// The log starts before anything else can write to it.
qelApp::qelApp()
{
    StartLog();
}

qelApp::~qelApp()
{
    EndLog();
}
