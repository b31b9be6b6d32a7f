#pragma once

// Proxy auto-configuration: finding the script (WPAD by DNS), fetching it
// and running its FindProxyForURL for the sync server's addresses. The
// script runs in duktape with the usual helper functions of our own; the
// engine has no interrupt hook, so every evaluation runs in a forked copy
// of this process that is killed at the time limit, and a script that
// throws, never returns or answers nonsense fails within it.

#include <string>
#include <vector>

// The addresses WPAD asks for, nearest first: "a.b.example.com" gives
// wpad.a.b.example.com, wpad.b.example.com and wpad.example.com.
std::vector<std::string> WpadCandidates(const std::string& domain);

// The script address found by DHCP or DNS, empty when none. DHCP has no
// general interface for this here and finds nothing.
std::string DetectAutoConfigUrl(bool dhcp);

// The script at url (http, https or file), without any proxy; false when
// it cannot be fetched.
bool FetchAutoConfigScript(const std::string& url, std::string& script);

// One FindProxyForURL answer ("PROXY a:1; DIRECT") the way the diagnosis
// compares them: "WINHTTP_ACCESS_TYPE_NO_PROXY;" or
// "WINHTTP_ACCESS_TYPE_NAMED_PROXY;a:1" (several proxies separated by
// ";"); false for anything else.
bool AutoConfigAnswer(const std::string& pac, std::string& answer);

// Runs script for each target URL. Every answer is appended; a failed
// evaluation appends "ERROR;" and stops with false.
bool RunAutoConfigScript(const std::string& script, const std::vector<std::string>& targets,
                         std::vector<std::string>& answers, int timeLimitMs = 5000);

// Fetches the script at address, then runs it.
bool EvaluateAutoConfigScript(const std::string& address, const std::vector<std::string>& targets,
                              std::vector<std::string>& answers, int timeLimitMs = 5000);
