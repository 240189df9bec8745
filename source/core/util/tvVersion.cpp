#include "util/tvVersion.h"

QString ProgramVersion()
{
#ifdef AMBRIX_VERSION_TEXT
    return QStringLiteral(AMBRIX_VERSION_TEXT);
#else
    return QString();
#endif
}
