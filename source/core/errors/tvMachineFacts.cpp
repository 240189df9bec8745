/*
 * Builds the machine lines of the error report's details from the kernel's /proc text, QSysInfo
 * and the dynamic loader's list of loaded objects. Each Current* function reads the live source,
 * passes the raw text to a parser (ParseCpuInfo, ParseMemInfo) and then hands the result to a
 * formatter (ProcessorLine, MemoryLine, SystemLine). Because of this split, parsing and formatting
 * can run on fixed text without a running machine. CurrentModules collects one TModule per loaded
 * object, and ModuleLines sorts and formats them. The functions share no state, so they may be
 * called in any order.
 */
#include "errors/tvMachineFacts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>

#include <algorithm>
#include <climits>
#include <link.h>

namespace {

// Upper-case hex padded on the left to at least eight digits. rightJustified does not truncate
// here, so longer addresses keep all their digits. For example, 0x4a000 gives "0004A000".
QString hex8(quintptr value) { return QString::number(value, 16).toUpper().rightJustified(8, QLatin1Char('0')); }

// Returns an empty array when the file cannot be opened; the parsers then find none of their keys.
QByteArray readProcFile(const char *name)
{
    // Files under /proc report a size of 0, so they are read to the end rather than by size.
    QFile file(QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// "key : value" of the first processor block.
QHash<QByteArray, QByteArray> firstBlock(const QByteArray &text)
{
    QHash<QByteArray, QByteArray> values;
    // Blank lines before the first key are skipped. The first blank line after a key ends the
    // block, so on a machine with several processors only the first processor's block is read.
    for (const QByteArray &line : text.split('\n')) {
        if (line.trimmed().isEmpty()) {
            if (!values.isEmpty())
                break;
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        // Lines without a colon carry no key and are ignored.
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon).trimmed();
        // If a key repeats within the block, the first value wins.
        if (!values.contains(key))
            values.insert(key, line.mid(colon + 1).trimmed());
    }
    return values;
}

struct TFeature
{
    const char *Flag;
    const char *Word;
};

// In report order. "sse4_2" is the one level without a word of its own in older reports.
constexpr TFeature cFeatures[] = {
    {"mmxext", " MMXex"}, {"mmx", " MMX"},        {"sse", " SSE"},          {"sse2", " SSE2"},
    {"pni", " SSE3"},     {"ssse3", " SSSE3"},    {"sse4a", " SSE4A"},      {"sse4_1", " SSE4B"},
    {"sse4_2", " SSE4.2"}, {"3dnowext", " 3DNow!ex"}, {"3dnow", " 3DNow!"}, {"lm", " 64 bits"},
    {"nx", " DEP"},
};

} // namespace

TMachineFacts::TProcessor TMachineFacts::ParseCpuInfo(const QByteArray &cpuInfo)
{
    const auto values = firstBlock(cpuInfo);
    TProcessor processor;
    // Each field has two key names, as different kernels write them. The second key ("CPU
    // implementer", "Processor") is read only when the first is absent.
    processor.Vendor = QString::fromUtf8(values.value("vendor_id", values.value("CPU implementer")));
    processor.Name = QString::fromUtf8(values.value("model name", values.value("Processor")));
    processor.Mhz = qRound(values.value("cpu MHz").toDouble());
    const QList<QByteArray> flagList = values.value("flags", values.value("Features")).split(' ');
    const QSet<QByteArray> flags(flagList.begin(), flagList.end());
    // The FDIV word, when present, comes before all the feature words.
    if (values.value("fdiv_bug") == "yes")
        processor.Features << QStringLiteral(" [FDIV Bug]");
    // Words follow the table order, not the order of the flags line. Each entry must match a whole
    // flag, so "sse" does not match a line that only has "sse2".
    for (const TFeature &feature : cFeatures)
        if (flags.contains(feature.Flag))
            processor.Features << QLatin1String(feature.Word);
    return processor;
}

QString TMachineFacts::ProcessorLine(const TProcessor &p)
{
    // Every feature word carries its own leading blank, so joining with an empty separator gives,
    // for example, "..., 2394 MHz SSE SSE2".
    return QStringLiteral("Processor: %1, %2, %3 MHz").arg(p.Vendor, p.Name).arg(p.Mhz) + p.Features.join(QString());
}

bool TMachineFacts::ParseMemInfo(const QByteArray &memInfo, quint64 *totalBytes, quint64 *freeBytes)
{
    // -1 marks a key that was not seen.
    qint64 total = -1;
    qint64 available = -1;
    qint64 free = -1;
    for (const QByteArray &line : memInfo.split('\n')) {
        // simplified collapses runs of spaces, so "MemTotal:   16318412 kB" splits into key,
        // number and unit.
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        bool ok = false;
        const qint64 kb = parts.at(1).toLongLong(&ok);
        if (!ok)
            continue;
        if (parts.at(0) == "MemTotal:")
            total = kb;
        else if (parts.at(0) == "MemAvailable:")
            available = kb;
        else if (parts.at(0) == "MemFree:")
            free = kb;
    }
    // Free memory in the sense a user means it: what programs can still get, caches included.
    const qint64 unused = available >= 0 ? available : free;
    // MemAvailable wins and MemFree is read only when MemAvailable is missing. Without MemTotal,
    // or without both free figures, the call returns false and leaves the outputs untouched.
    if (total < 0 || unused < 0)
        return false;
    *totalBytes = quint64(total) * 1024;
    *freeBytes = quint64(unused) * 1024;
    return true;
}

QString TMachineFacts::MemoryLine(quint64 totalBytes, quint64 freeBytes)
{
    // Shifting by 20 gives whole MiB, rounded down. MemTotal 16318412 kB becomes 16710053888
    // bytes, which gives 15935.
    return QStringLiteral("Memory: %1; free %2").arg(totalBytes >> 20).arg(freeBytes >> 20);
}

QString TMachineFacts::SystemLine(const QString &name, const QString &edition, const QString &kernelVersion,
                                  const QString &extra)
{
    // "6.1.0-18-amd64": major.minor, then the third number as the build.
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    // A part that is missing captures as empty and toInt gives 0 for it. So "6" yields version 6.0
    // with build 0, and a version that does not start with a digit yields 0.0.
    const auto m = numbers.match(kernelVersion);
    const int major = m.captured(1).toInt();
    const int minor = m.captured(2).toInt();
    const int build = m.captured(3).toInt();
    // The build is printed in upper-case hex: "5.15.133" gives "Version: 5.15, Build: 85".
    return QStringLiteral("System   : %1 %2, Version: %3.%4, Build: %5, \"%6\"")
        .arg(name, edition)
        .arg(major)
        .arg(minor)
        .arg(QString::number(build, 16).toUpper(), extra);
}

QString TMachineFacts::DisplayLine(int width, int height, int depth)
{
    return QStringLiteral("Display  : %1x%2 pixels, %3 bpp").arg(width).arg(height).arg(depth);
}

QString TMachineFacts::VersionFromFileName(const QString &fileName)
{
    // The pattern is anchored at the end. "libfoo.so.1.2.3" gives "1.2.3", while "libfoo.so" and
    // "libfoo.so.1a" both give an empty string.
    static const QRegularExpression versioned(QStringLiteral("\\.so\\.(\\d+(?:\\.\\d+)*)$"));
    return versioned.match(fileName).captured(1);
}

QStringList TMachineFacts::ModuleLines(QList<TModule> modules)
{
    // The sort works on the copy taken by value, so the caller's list keeps its own order.
    std::sort(modules.begin(), modules.end(),
              [](const TModule &a, const TModule &b) { return a.Address < b.Address; });
    QStringList lines;
    for (const TModule &m : std::as_const(modules)) {
        lines << QStringLiteral("[%1] %2").arg(hex8(m.Address), m.Path);
        // At the link address, eleven blanks take the place of "<XXXXXXXX> ", so the version
        // column lines up for eight-digit addresses.
        QString second = m.Preferred != m.Address ? QStringLiteral("<%1> ").arg(hex8(m.Preferred))
                                                  : QString(11, QLatin1Char(' '));
        second += m.Version.isEmpty() ? QStringLiteral("(no module version info)")
                                      : m.Version + QStringLiteral(" - ") + m.Description;
        lines << second;
    }
    return lines;
}

QString TMachineFacts::CurrentSystemLine()
{
    // The kernel type is passed as the edition, and the CPU architecture as the quoted extra.
    return SystemLine(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
                      QSysInfo::currentCpuArchitecture());
}

QString TMachineFacts::CurrentProcessorLine()
{
    TProcessor processor = ParseCpuInfo(readProcFile("/proc/cpuinfo"));
    // When the first block has no model name, or the file could not be read, the architecture name
    // is used instead.
    if (processor.Name.isEmpty())
        processor.Name = QSysInfo::currentCpuArchitecture();
    return ProcessorLine(processor);
}

QString TMachineFacts::CurrentMemoryLine()
{
    quint64 total = 0;
    quint64 free = 0;
    // On failure the result is an empty line, not a line of zeros.
    if (!ParseMemInfo(readProcFile("/proc/meminfo"), &total, &free))
        return {};
    return MemoryLine(total, free);
}

QList<TMachineFacts::TModule> TMachineFacts::CurrentModules()
{
    QList<TModule> modules;
    // dl_iterate_phdr calls the lambda once per loaded object. Returning 0 lets the walk continue
    // to the next object.
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) -> int {
            // The lowest PT_LOAD virtual address is the object's first segment. An object without
            // any loadable segment keeps the all-ones value and is skipped.
            ElfW(Addr) lowest = ~ElfW(Addr)(0);
            for (int i = 0; i < info->dlpi_phnum; ++i)
                if (info->dlpi_phdr[i].p_type == PT_LOAD)
                    lowest = std::min(lowest, info->dlpi_phdr[i].p_vaddr);
            if (lowest == ~ElfW(Addr)(0))
                return 0;
            TModule module;
            module.Preferred = lowest;
            // dlpi_addr is the load bias, so the bias plus the link address gives where the
            // segment sits in memory. With a bias of 0, Address equals Preferred.
            module.Address = info->dlpi_addr + lowest;
            module.Path = QString::fromLocal8Bit(info->dlpi_name);
            if (module.Path.isEmpty()) // the program itself
                module.Path = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
            // canonicalFilePath follows symbolic links, so a link such as libfoo.so.1 gives the
            // version of the file it points to. When the path cannot be resolved, the version is
            // read from the path as found.
            const QString real = QFileInfo(module.Path).canonicalFilePath();
            module.Version = VersionFromFileName(real.isEmpty() ? module.Path : real);
            module.Description = QFileInfo(module.Path).fileName();
            // The lambda captures nothing, so it converts to the C callback. The list reaches it
            // through the data pointer.
            static_cast<QList<TModule> *>(data)->append(module);
            return 0;
        },
        &modules);
    return modules;
}
