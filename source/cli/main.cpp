/*
 * Entry point of the tool: each command file's AMBRIX_CLI_COMMAND builds a CliCommand whose
 * constructor stores the handler and usage in a name-keyed map, and main dispatches on the first
 * argument.
 */
#include "CliCommand.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <map>
#include <string>

namespace {

struct Entry
{
    std::string usage;
    CliCommand::Handler handler;
};

// A function-local static, so registrations made by other files' static initialisers work
// regardless of initialisation order.
std::map<std::string, Entry> &registry()
{
    static std::map<std::string, Entry> commands;
    return commands;
}

void printUsage()
{
    std::fputs("usage: ambrix-cli COMMAND [OPTIONS] ARGS...\ncommands:\n", stderr);
    // The map is ordered, so commands are listed alphabetically.
    for (const auto &[name, entry] : registry())
        std::fprintf(stderr, "  %s\n", entry.usage.c_str());
}

} // namespace

CliCommand::CliCommand(const char *name, const char *usage, Handler handler)
{
    // Registering a name twice replaces the earlier entry.
    registry()[name] = Entry{usage, std::move(handler)};
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ambrix-cli"));
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        printUsage();
        // No arguments is an error, exit code 2; an explicit help request exits with 0.
        return args.isEmpty() ? 2 : 0;
    }
    const std::string name = args.takeFirst().toStdString();
    const auto it = registry().find(name);
    if (it == registry().end()) {
        std::fprintf(stderr, "ambrix-cli: unknown command '%s'\n", name.c_str());
        printUsage();
        return 2;
    }
    // The remaining arguments go to the handler, whose return value becomes the exit code.
    return it->second.handler(args);
}
