/*
 * Checks the Platform functions that map file extensions to MIME types and register the program as
 * a desktop handler for them. initTestCase points the XDG config and data homes at two temporary
 * folders, so the desktop entry and mimeapps.list that registerFileTypes writes land there and are
 * read back with TIniFileEx. The registration slot first seeds a mimeapps.list of its own, to
 * check that entries already in it survive. failureIsReported swaps the data home for a plain file
 * to force a write failure, then puts the temporary folder back.
 */
#include "PlatformFileTypes.h"
#include "ini/TIniFileEx.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestPlatformFileTypes : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;
    QTemporaryDir m_data;

private slots:
    void initTestCase()
    {
        // These are set before any Platform call, and the two QCOMPAREs below show that both paths
        // follow these variables, so the real user's files are never touched.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
        QCOMPARE(Platform::desktopEntryPath(), m_data.path() + QStringLiteral("/applications/ambrix.desktop"));
        QCOMPARE(Platform::mimeAppsListPath(), m_config.path() + QStringLiteral("/mimeapps.list"));
    }

    void mimeTypes_data()
    {
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QString>("type");
        QTest::newRow("perl") << QStringList{".pl"} << "application/x-perl";
        QTest::newRow("html without dot") << QStringList{"html"} << "text/html";
        QTest::newRow("css") << QStringList{".css"} << "text/css";
    }

    void mimeTypes()
    {
        QFETCH(QStringList, extensions);
        QFETCH(QString, type);
        QVERIFY(Platform::mimeTypesOfExtensions(extensions).contains(type));
    }

    void unknownExtensionsLeftOut()
    {
        // An unknown extension, an empty string and a lone dot each give no type, so the whole
        // result is empty.
        QVERIFY(Platform::mimeTypesOfExtensions({QStringLiteral(".zzqqxyz"), QString(), QStringLiteral(".")}).isEmpty());
        const QStringList twice = Platform::mimeTypesOfExtensions({QStringLiteral(".htm"), QStringLiteral(".html")});
        // .htm and .html both map to text/html, and the result lists it once, not once per
        // extension.
        QCOMPARE(twice.count(QStringLiteral("text/html")), 1);
    }

    void registration()
    {
        QFile list(Platform::mimeAppsListPath());
        QVERIFY(list.open(QIODevice::WriteOnly));
        // The list is seeded with a comment, another handler's default for text/plain and another
        // handler's added association for text/html, all of which must survive registration.
        list.write("# the user's own comment\n[Default Applications]\ntext/plain=gedit.desktop\n"
                   "[Added Associations]\ntext/html=firefox.desktop;\n");
        list.close();

        // The space in the path forces quoting in Exec, unlike the unquoted /opt/ambrix of the
        // second registration below.
        const TResult<void> registered = Platform::registerFileTypes({QStringLiteral(".pl"), QStringLiteral(".html")},
                                                                     QStringLiteral("/opt/my apps/ambrix"));
        QVERIFY2(registered.ok(), qPrintable(registered.error()));

        TIniFileEx entry(Platform::desktopEntryPath());
        const QString group = QStringLiteral("Desktop Entry");
        QCOMPARE(entry.ReadString(group, QStringLiteral("Type"), QString()), QStringLiteral("Application"));
        QCOMPARE(entry.ReadString(group, QStringLiteral("Name"), QString()), QStringLiteral("Ambrix"));
        QCOMPARE(entry.ReadString(group, QStringLiteral("Exec"), QString()), QStringLiteral("\"/opt/my apps/ambrix\" %F"));
        const QStringList types = entry.ReadString(group, QStringLiteral("MimeType"), QString()).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QVERIFY(types.contains(QStringLiteral("application/x-perl")));
        QVERIFY(types.contains(QStringLiteral("text/html")));

        TIniFileEx apps(Platform::mimeAppsListPath());
        QCOMPARE(apps.ReadString(QStringLiteral("Default Applications"), QStringLiteral("text/plain"), QString()),
                 QStringLiteral("gedit.desktop"));
        QCOMPARE(apps.ReadString(QStringLiteral("Default Applications"), QStringLiteral("text/html"), QString()),
                 QStringLiteral("ambrix.desktop"));
        QCOMPARE(apps.ReadString(QStringLiteral("Default Applications"), QStringLiteral("application/x-perl"), QString()),
                 QStringLiteral("ambrix.desktop"));
        // The program's desktop file goes first in Added Associations, and the entry already there
        // is kept behind it.
        QCOMPARE(apps.ReadString(QStringLiteral("Added Associations"), QStringLiteral("text/html"), QString()),
                 QStringLiteral("ambrix.desktop;firefox.desktop;"));
        QVERIFY(list.open(QIODevice::ReadOnly));
        // Registration rewrites the list without dropping its leading comment.
        QVERIFY(list.readAll().startsWith("# the user's own comment\n"));
        list.close();

        // Registering again does not pile up entries.
        QVERIFY(Platform::registerFileTypes({QStringLiteral(".html")}, QStringLiteral("/opt/ambrix")));
        QCOMPARE(apps.ReadString(QStringLiteral("Added Associations"), QStringLiteral("text/html"), QString()),
                 QStringLiteral("ambrix.desktop;firefox.desktop;"));
        // The second registration replaces Exec with the new path, unquoted because it holds no
        // space.
        QCOMPARE(entry.ReadString(group, QStringLiteral("Exec"), QString()), QStringLiteral("/opt/ambrix %F"));
    }

    void execQuoting()
    {
        // An empty extension list still writes a desktop entry, so the Exec escaping can be
        // checked on its own.
        QVERIFY(Platform::registerFileTypes({}, QStringLiteral("/opt/we\"ird $dir/a\\b")));
        TIniFileEx entry(Platform::desktopEntryPath());
        // Exec-level escapes (\" \$ \\) with each backslash escaped once more for the file.
        QCOMPARE(entry.ReadString(QStringLiteral("Desktop Entry"), QStringLiteral("Exec"), QString()),
                 QStringLiteral("\"/opt/we\\\\\"ird \\\\$dir/a\\\\\\\\b\" %F"));
    }

    void failureIsReported()
    {
        QTemporaryDir blocked;
        QFile file(blocked.filePath(QStringLiteral("plainfile")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // With a plain file as the data home, the applications folder beneath it cannot be made,
        // so registration must fail with a non-empty message.
        qputenv("XDG_DATA_HOME", QFile::encodeName(file.fileName()));
        const TResult<void> registered = Platform::registerFileTypes({QStringLiteral(".pl")}, QStringLiteral("/opt/ambrix"));
        QVERIFY(!registered);
        QVERIFY(!registered.error().isEmpty());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
    }
};

QTEST_GUILESS_MAIN(TestPlatformFileTypes)
#include "tst_PlatformFileTypes.moc"
