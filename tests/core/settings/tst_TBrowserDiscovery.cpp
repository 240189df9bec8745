/*
 * Checks the helpers that find a web browser program: DequoteCommand, DiscoverBrowser and
 * WebBrowserKey. Two empty files in a temporary folder stand for installed browsers, and the
 * second has a blank in its name so that quoting matters. DiscoverBrowser(stored, current, system)
 * is tried for each combination of an existing, missing, quoted or empty stored path, the running
 * value, and the system's command line. The rows fix the order of preference: the stored path if
 * it exists, then the system command, then the running value, and otherwise an empty result.
 */
#include "settings/TBrowserDiscovery.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestBrowserDiscovery : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Existing file that stands for an installed browser.
    QString m_browser;
    // Second existing file; the blank in its name needs quotes in a command line.
    QString m_other;

private slots:
    void initTestCase()
    {
        m_browser = m_dir.filePath(QStringLiteral("browser"));
        m_other = m_dir.filePath(QStringLiteral("other browser"));
        // The files only have to exist. Each QFile closes when its loop pass ends, leaving an
        // empty file.
        for (const QString &f : {m_browser, m_other}) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }

    void dequote_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // A value starting with a quote is cut at the closing quote, and everything after it, the
        // arguments included, is dropped.
        QTest::newRow("quoted path with arguments") << "\"C:\\Program Files\\Mozilla\\firefox.exe\" -osint -url \"%1\""
                                                    << "C:\\Program Files\\Mozilla\\firefox.exe";
        // Without a leading quote nothing is split off, even the arguments.
        QTest::newRow("plain path stays whole") << "/usr/bin/firefox -new-window" << "/usr/bin/firefox -new-window";
        // Inside quotes a doubled quote stands for one quote and does not end the path.
        QTest::newRow("doubled quotes inside") << "\"a \"\"b\"\" c\" x" << "a \"b\" c";
        // Without a closing quote the rest after the opening quote is taken.
        QTest::newRow("no closing quote") << "\"/opt/b r" << "/opt/b r";
        // A quoted empty path is returned unchanged rather than as an empty string.
        QTest::newRow("empty quotes left alone") << "\"\"" << "\"\"";
        QTest::newRow("empty") << "" << "";
        // A quote that is not the first character is left in place.
        QTest::newRow("quote later stays") << "/usr/bin/\"x\"" << "/usr/bin/\"x\"";
    }

    void dequote()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(DequoteCommand(value), expected);
    }

    void discover_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("expected");
        const QString missing = QStringLiteral("/no/such/browser");
        // An existing stored path wins even when the system offers another browser.
        QTest::newRow("stored file exists") << m_browser << QString() << m_other << m_browser;
        // The system command is dequoted before it is checked, so its arguments do not spoil the
        // path.
        QTest::newRow("missing file replaced by system command")
            << missing << QString() << QLatin1Char('"') + m_other + QStringLiteral("\" --args") << m_other;
        QTest::newRow("system command missing too") << missing << QString() << QStringLiteral("/no/such/other") << QString();
        QTest::newRow("nothing stored, system found") << QString() << QString() << m_browser << m_browser;
        QTest::newRow("quoted stored path") << QLatin1Char('"') + m_other + QLatin1Char('"') << QString() << QString() << m_other;
        // With no usable stored or system path, the running value is kept.
        QTest::newRow("nothing usable keeps current") << missing << m_browser << QString() << m_browser;
        // A folder exists but is not accepted as a browser.
        QTest::newRow("a folder is no browser") << m_dir.path() << QString() << QString() << QString();
    }

    void discover()
    {
        QFETCH(QString, stored);
        QFETCH(QString, current);
        QFETCH(QString, system);
        QFETCH(QString, expected);
        QCOMPARE(DiscoverBrowser(stored, current, system), expected);
    }

    void keys()
    {
        // Indexes 0 to 4 name the per-browser keys, which are the section keys in "settings.dat".
        QCOMPARE(WebBrowserKey(0), QStringLiteral("iexplore.exe"));
        QCOMPARE(WebBrowserKey(1), QStringLiteral("firefox.exe"));
        QCOMPARE(WebBrowserKey(2), QStringLiteral("chrome.exe"));
        QCOMPARE(WebBrowserKey(3), QStringLiteral("opera.exe"));
        QCOMPARE(WebBrowserKey(4), QStringLiteral("safari.exe"));
        // An index past the last browser gives an empty key.
        QCOMPARE(WebBrowserKey(5), QString());
    }
};

QTEST_GUILESS_MAIN(TestBrowserDiscovery)
#include "tst_TBrowserDiscovery.moc"
