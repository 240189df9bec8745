#pragma once

#include <QString>

namespace Platform {

// The command of the installed browser for a slot of section "cWebBrowsers" (0 "iexplore.exe",
// 1 "firefox.exe", 2 "chrome.exe", 3 "opera.exe", 4 "safari.exe"): the full path of its program
// found on PATH (firefox; chromium or google-chrome; opera), empty when there is none or the slot
// has no counterpart on this system.
QString installedBrowserCommand(int slot);

} // namespace Platform
