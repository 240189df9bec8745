#pragma once

#include <QString>

#include <functional>

// The five browser slots of section "cWebBrowsers", in slot order.
inline constexpr int cWebBrowserCount = 5;
QString WebBrowserKey(int slot); // "iexplore.exe", "firefox.exe", "chrome.exe", "opera.exe", "safari.exe"

// A command text without its enclosing double quotes: a value that begins with a double quote is
// cut at the closing quote and doubled quotes inside become single ones; any other value stays whole
// (so '"/usr/bin/firefox" -url' gives "/usr/bin/firefox").
QString DequoteCommand(const QString &value);

// The path a slot takes for a value: the dequoted value when a file exists there, else current.
QString AcceptBrowserPath(const QString &value, const QString &current);

// Discovery for one slot from its stored value: when no file exists at the stored path, the
// system's command for the slot (systemCommand, may be empty) replaces it if a file exists there.
// Returns the slot's new path (current when nothing usable was found).
QString DiscoverBrowser(const QString &stored, const QString &current, const QString &systemCommand);
