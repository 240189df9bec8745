#include "ftp/TFtpPermissions.h"

int ModeNumberFromPermissions(const QString &permissions)
{
    static const char letters[3] = {'r', 'w', 'x'};
    int mode = 0;
    for (int i = 0; i < 9 && i < permissions.size(); ++i) {
        const QChar c = permissions.at(i);
        const QChar lower = c.toLower();
        bool set = lower == QLatin1Char(letters[i % 3]);
        if (i % 3 == 2 && (c == QLatin1Char('s') || c == QLatin1Char('t')))
            set = true;
        if (set)
            mode += cPermissionWeights[size_t(i)];
    }
    return mode;
}

TPermissionChecks PermissionChecksFromMode(int mode)
{
    TPermissionChecks checks{};
    int rest = (mode < 0 || mode > 777) ? 0 : mode;
    // Every weight but the last is taken off when the rest is above weight - 1; what is
    // left for the last box (public execute) only needs to be above 0.
    for (size_t i = 0; i < checks.size(); ++i) {
        if (rest > cPermissionWeights[i] - 1) {
            checks[i] = true;
            rest -= cPermissionWeights[i];
        }
    }
    return checks;
}

int ToggledMode(int mode, int weight, bool checked)
{
    return checked ? mode + weight : mode - weight;
}

int ModeFromChecks(const TPermissionChecks &checks)
{
    int mode = 0;
    for (size_t i = 0; i < checks.size(); ++i)
        if (checks[i])
            mode += cPermissionWeights[i];
    return mode;
}

QString ChmodSiteCommand(int mode, const QString &name)
{
    return QStringLiteral("CHMOD %1 %2").arg(mode).arg(name);
}
