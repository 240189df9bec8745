#pragma once

#include <QString>

// The program's version as the build states it ("0.1.0").
QString ProgramVersion();
