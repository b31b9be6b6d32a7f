#pragma once

// The dialog that asks for a proxy's user name and password while the
// system's proxy settings are checked.
constexpr int IDD_PROXYTESTUSER = 141;
constexpr int IDC_PROXYTEST_TEXT = 1016;
constexpr int IDC_PROXYTEST_USER = 1048;
constexpr int IDC_PROXYTEST_PASSWORD = 1041;
