#pragma once

#include <QStringList>

#include <functional>

// ambrix-cli sub-commands register themselves here, one file per command
// (cli_find.cpp, cli_diff.cpp, cli_serve.cpp ...), so that adding one touches no other file.
// A command gets its arguments (without the program and command names) and returns the exit status:
// 0 success / something found, 1 nothing found / differences, 2 an error (message on stderr).
struct CliCommand
{
    using Handler = std::function<int(const QStringList &args)>;
    CliCommand(const char *name, const char *usage, Handler handler);
};

#define AMBRIX_CLI_COMMAND(ident, name, usage, fn) \
    static const CliCommand ident##_registration(name, usage, fn)
