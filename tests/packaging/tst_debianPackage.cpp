// The Debian package, made by CPack from the built binaries (nothing is compiled again): its
// files, its control fields and the dependencies computed from the binaries.
#include "TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs program in folder for up to 300000 ms (five minutes), and kills it on timeout. status is -1
// unless the process ended normally, so a killed or crashed process is never read as an exit code.
// The result is stdout followed by stderr, concatenated rather than interleaved.
QString output(const QString &program, const QStringList &args, const QString &folder, int *status)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, args);
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
    }
    *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

} // namespace

class TestDebianPackage : public QObject
{
    Q_OBJECT
private:
    // The temporary folder where CPack writes the package and programIsStripped extracts it. It is
    // removed with the test object.
    QTemporaryDir m_folder;
    QString m_package;
    // Absolute paths of the packaged files, filled once by initTestCase and read by files() and
    // nothingElse().
    QStringList m_files;
    QString m_control;

private slots:
    void initTestCase()
    {
        // A QSKIP in initTestCase skips every test of the class.
        if (TestEnv::findProgram(QStringLiteral("dpkg-deb")).isEmpty() || TestEnv::findProgram(QStringLiteral("dpkg-shlibdeps")).isEmpty())
            QSKIP("dpkg-deb and dpkg-shlibdeps are needed to make a Debian package");
        int status = 0;
        // The CPack command and the build folder come from compile-time macros. -B sends the
        // output to the temporary folder.
        const QString log = output(QStringLiteral(AMBRIX_CPACK_COMMAND),
                                   {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), m_folder.path(),
                                    QStringLiteral("--config"), QStringLiteral(AMBRIX_BUILD_DIR "/CPackConfig.cmake")},
                                   m_folder.path(), &status);
        QVERIFY2(status == 0, qPrintable(log));
        const QStringList debs = QDir(m_folder.path()).entryList({QStringLiteral("ambrix_*.deb")}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        // There must be exactly one package, named with the expected version and amd64.
        QCOMPARE(debs.first(), QStringLiteral("ambrix_%1_amd64.deb").arg(QLatin1String(AMBRIX_EXPECTED_VERSION)));
        m_package = m_folder.filePath(debs.first());
        const QString listing = output(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), m_package}, m_folder.path(), &status);
        QCOMPARE(status, 0);
        for (const QString &line : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // "-rwxr-xr-x root/root 123 2026-01-01 00:00 ./usr/bin/ambrix"
            const qsizetype at = line.indexOf(QLatin1String(" ./"));
            // mid(at + 2) drops the space and the dot, so " ./usr/bin/ambrix" becomes
            // "/usr/bin/ambrix". Lines ending in "/" are folders and are skipped.
            if (at >= 0 && !line.endsWith(QLatin1Char('/'))) // files only, not their folders
                m_files << line.mid(at + 2);
        }
        // --field with no field names prints the whole control section.
        m_control = output(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), m_package}, m_folder.path(), &status);
        QCOMPARE(status, 0);
    }

    void files_data()
    {
        QTest::addColumn<QString>("path");
        for (const char *path :
             {"/usr/bin/ambrix", "/usr/bin/ambrix-cli", "/usr/share/ambrix/data/perl.xml",
              "/usr/share/ambrix/data/htmlentity.dat", "/usr/share/ambrix/template/Perl CGI Script.pl",
              "/usr/share/ambrix/project/README.txt", "/usr/share/ambrix/help/index.html",
              "/usr/share/ambrix/help/shortcuts.html", "/usr/share/applications/ambrix.desktop",
              "/usr/share/metainfo/example.tolvane.Ambrix.metainfo.xml", "/usr/share/icons/hicolor/scalable/apps/ambrix.svg",
              "/usr/share/icons/hicolor/32x32/apps/ambrix.png", "/usr/share/man/man1/ambrix.1", "/usr/share/man/man1/ambrix-cli.1"})
            QTest::newRow(path) << QString::fromLatin1(path);
    }

    void files()
    {
        QFETCH(QString, path);
        // On failure the message lists every packaged file.
        QVERIFY2(m_files.contains(path), qPrintable(m_files.join(QLatin1Char('\n'))));
    }

    // Nothing of the build leaks in: no tests, benchmarks, build tools or repository files.
    void nothingElse()
    {
        for (const QString &file : std::as_const(m_files)) {
            // Every file must be under /usr/bin/ or /usr/share/.
            QVERIFY2(file.startsWith(QLatin1String("/usr/bin/")) || file.startsWith(QLatin1String("/usr/share/")), qPrintable(file));
            QVERIFY2(!file.contains(QLatin1String("tst_")) && !file.contains(QLatin1String("bench"))
                         && !file.contains(QLatin1String("buildgen")) && !file.endsWith(QLatin1String(".gitkeep")),
                     qPrintable(file));
        }
        const QStringList programs = m_files.filter(QRegularExpression(QStringLiteral("^/usr/bin/.")));
        // The pattern needs at least one character after /usr/bin/. The list comparison is
        // ordered, so exactly these two programs must appear in this order.
        QCOMPARE(programs, (QStringList{QStringLiteral("/usr/bin/ambrix"), QStringLiteral("/usr/bin/ambrix-cli")}));
    }

    // Dependencies come from the libraries the binaries link, plus what runs beside them.
    void dependencies_data()
    {
        QTest::addColumn<QString>("package");
        for (const char *package : {"libqt6webenginewidgets6", "libqscintilla2-qt6-15", "libmicrohttpd12", "libnettle8",
                                    "libqt6network6", "adwaita-icon-theme | breeze-icon-theme", "perl"})
            QTest::newRow(package) << QString::fromLatin1(package);
    }

    void dependencies()
    {
        QFETCH(QString, package);
        // Takes the text after "\nDepends: " up to the next newline, so only that one line is
        // searched. contains is a substring test, so an alternative such as "a | b" must appear
        // exactly as written.
        const QString depends = m_control.section(QLatin1String("\nDepends: "), 1).section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(depends.contains(package), qPrintable(depends));
    }

    // The program in the package is the stripped build: small, and still a program.
    void programIsStripped()
    {
        int status = 0;
        const QString root = m_folder.filePath(QStringLiteral("root"));
        output(QStringLiteral("dpkg-deb"), {QStringLiteral("--extract"), m_package, root}, m_folder.path(), &status);
        QCOMPARE(status, 0);
        const QFileInfo program(root + QStringLiteral("/usr/bin/ambrix"));
        QVERIFY(program.isExecutable());
        // Smaller than the built binary of the same name, which is taken as the sign of stripping.
        QVERIFY2(program.size() < QFileInfo(TestEnv::binary(QStringLiteral("ambrix"))).size(), "not stripped");
        const QString version = output(program.filePath(), {QStringLiteral("--version")}, m_folder.path(), &status);
        QCOMPARE(status, 0);
        // output() also appends stderr, so the exact match also means the program wrote nothing to
        // stderr.
        QCOMPARE(version, QStringLiteral("Ambrix %1\n").arg(QLatin1String(AMBRIX_EXPECTED_VERSION)));
    }
};

QTEST_GUILESS_MAIN(TestDebianPackage)
#include "tst_debianPackage.moc"
