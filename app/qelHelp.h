#pragma once

// The help menu: the user manual (a PDF beside the program), the three web
// pages and the about box. A document or page goes to the application the
// desktop names for its type, which we start ourselves so that each failure
// gets its own message.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <functional>

class QWidget;
class qelCmdTarget;
struct DesktopEntry;

// The installation's settings beside the program, and its keys of the pages.
inline constexpr const char* kInstallIniName = "Brinkelt.ini";
inline constexpr const char* kProductUrlKey = "PRODUCT_URL";
inline constexpr const char* kSupportUrlKey = "SUPPORT_URL";
inline constexpr const char* kMakerUrlKey = "MAKER_URL";

// Opens a document with the desktop's application for its type, else with
// xdg-open; FALSE after a message saying why it could not.
BOOL ShellOpenFile(const char* path);
// Opens a web page with the desktop's browser; FALSE after a message.
BOOL OpenUrl(const char* url);
// The default application of the extension's type run with url: 0 when it
// started; 1 no application for the type, 2 its entry unusable; else the
// codes of OpenWithRegisteredProgram.
int RunRegisteredCommand(const char* url, const char* extension);
// The entry's command with url filled in: cut before "-nohome"; the first
// file field code and what follows it give way to url, which is appended
// when there is none. 0 started, 3 out of resources, 4 program not found,
// 5 its folder not found, 6 not a program, 7 otherwise.
int OpenWithRegisteredProgram(const char* url, const DesktopEntry& entry);

// The address under [URL] key of the program folder's Brinkelt.ini; one
// without a scheme names a page in the program folder. Empty when unset.
CString ReadWebAddress(const CString& appFolder, const char* key);
// The manual: help/Brinkelt.pdf in the installation folder, or in the
// program folder where no installer set one.
CString ManualPath(const CString& appFolder);

// 32956, 32960, 32959, 32961 and 57664 on the application's link of the
// route; owner gives the window the about box belongs to.
void MapHelpCommands(qelCmdTarget& target, std::function<QWidget*()> owner);
// The support page, as the start screen's button opens it too.
void OpenSupportPage(const CString& appFolder);
