#include "CliCommand.h"

#include <cstdio>

AMBRIX_CLI_COMMAND(version, "version", "version", [](const QStringList &) {
    std::puts("ambrix-cli " AMBRIX_VERSION_TEXT);
    return 0;
});
