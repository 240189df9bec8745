#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The machine facts of the error report's details: system, processor, memory and the loaded
// modules. The parsers take the kernel's text so that they can be checked against known samples;
// the Current* functions read the running machine.
class TMachineFacts
{
public:
    TMachineFacts() = delete;

    struct TProcessor
    {
        QString Vendor;
        QString Name;
        int Mhz = 0;
        QStringList Features; // report words, each with its leading blank, in report order
    };

    struct TModule
    {
        quintptr Address = 0;   // where its first segment is loaded
        quintptr Preferred = 0; // where it was linked to be loaded
        QString Path;
        QString Version;     // "6.4.2" from a versioned library file name; empty when none
        QString Description; // the library's file name
    };

    // /proc/cpuinfo of one processor (the first block counts).
    static TProcessor ParseCpuInfo(const QByteArray &cpuInfo);
    static QString ProcessorLine(const TProcessor &processor);
    // /proc/meminfo; false when the totals are missing.
    static bool ParseMemInfo(const QByteArray &memInfo, quint64 *totalBytes, quint64 *freeBytes);
    static QString MemoryLine(quint64 totalBytes, quint64 freeBytes);
    static QString SystemLine(const QString &name, const QString &edition, const QString &kernelVersion,
                              const QString &extra);
    static QString DisplayLine(int width, int height, int depth);
    // Two lines per module, sorted by load address.
    static QStringList ModuleLines(QList<TModule> modules);
    // The version digits after ".so." in a library file name ("libfoo.so.1.2.3" gives "1.2.3").
    static QString VersionFromFileName(const QString &fileName);

    static QString CurrentSystemLine();
    static QString CurrentProcessorLine();
    static QString CurrentMemoryLine(); // empty when /proc/meminfo cannot be read
    static QList<TModule> CurrentModules();
};
