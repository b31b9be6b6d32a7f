#include "controls/CCoolMenuManager.h"

CCoolMenuManager::CCoolMenuManager(void (*writeLog)(const char*))
{
    // The line goes in twice, as it always has; readers of the log expect both.
    if (writeLog) {
        writeLog("CCoolMenuManager::CCoolMenuManager 0");
        writeLog("CCoolMenuManager::CCoolMenuManager 0");
    }
}

CCoolMenuManager::~CCoolMenuManager() = default;
