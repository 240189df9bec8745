/*
 * Maps browser slots to their setting key names and picks an executable path for each slot. A
 * quoted command is reduced to its path by DequoteCommand. A candidate is accepted only when a
 * regular file exists at that path, and otherwise the slot keeps its current value.
 */
#include "TBrowserDiscovery.h"

#include <QFileInfo>

namespace {

// An empty path and a folder both count as no file.
bool fileExists(const QString &path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

} // namespace

QString WebBrowserKey(int slot)
{
    static const char *const keys[cWebBrowserCount] = {"iexplore.exe", "firefox.exe", "chrome.exe", "opera.exe",
                                                       "safari.exe"};
    // A slot outside 0..4 gives an empty key.
    return slot >= 0 && slot < cWebBrowserCount ? QString::fromLatin1(keys[slot]) : QString();
}

QString DequoteCommand(const QString &value)
{
    if (!value.startsWith(QLatin1Char('"')))
        return value;
    QString out;
    // Reading starts after the opening quote. For "\"a\"\"b\" -x" the doubled quote adds one quote
    // and the next single quote ends the text, which gives a"b. A value with no closing quote
    // keeps everything after the opening one.
    for (qsizetype i = 1; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('"')) {
            if (i + 1 < value.size() && value[i + 1] == QLatin1Char('"')) {
                out.append(QLatin1Char('"'));
                ++i;
                continue;
            }
            break;
        }
        out.append(value[i]);
    }
    // An empty quoted text ("") is left as it was.
    return out.isEmpty() ? value : out;
}

QString AcceptBrowserPath(const QString &value, const QString &current)
{
    const QString path = DequoteCommand(value);
    return fileExists(path) ? path : current;
}

QString DiscoverBrowser(const QString &stored, const QString &current, const QString &systemCommand)
{
    QString value = stored;
    // A stored path that exists always wins over the system command.
    if (!fileExists(value) && !systemCommand.isEmpty()) {
        const QString candidate = DequoteCommand(systemCommand);
        if (fileExists(candidate))
            value = candidate;
    }
    // The result is checked once more, so if neither path exists the slot keeps current.
    return AcceptBrowserPath(value, current);
}
