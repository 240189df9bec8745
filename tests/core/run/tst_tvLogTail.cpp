/*
 * Tests ReadLogTail, which turns a log path and a title into the lines shown to the user. The
 * result is a heading made from the title in capitals, followed by the file's text split into
 * lines and limited to a tail of the file. The data rows cover an unset path, an empty file, mixed
 * line breaks, and a 50 KB file whose tail starts in the middle of a line. A separate test makes
 * the file unreadable and expects an error that names the path.
 */
#include "run/tvLogTail.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_tvLogTail : public QObject
{
    Q_OBJECT

private slots:
    void logTail_data();
    void logTail();
    void unreadableFileIsAnError();
};

void tst_tvLogTail::logTail_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("expected");

    // An empty path is not an error: the result is still ok and holds one message line, which
    // callers can show like any log line.
    QTest::newRow("not-set") << false << QByteArray() << "Error Log"
                             << QStringList{"Unable to find Error Log! Please check environment options"};
    // An empty file still yields the heading and nothing else.
    QTest::newRow("empty-file") << true << QByteArray() << "Access Log" << QStringList{"LAST PART OF ACCESS LOG"};
    // CR LF and LF both end a line, and a last line without a break is kept.
    QTest::newRow("small-whole") << true << QByteArray("one\r\ntwo\nthree") << "Error Log"
                                 << QStringList{"LAST PART OF ERROR LOG", "one", "two", "three"};

    // 50 KB of numbered 50-byte lines: the last 10240 bytes begin 10 bytes into a line.
    QByteArray big;
    QStringList bigLines;
    for (int i = 0; i < 1024; ++i) {
        QByteArray line = QByteArray::number(i).rightJustified(6, '0') + ' ' + QByteArray(42, 'x') + '\n';
        big += line; // 50 bytes each, 51200 in all
    }
    const QByteArray tail = big.right(10240);
    bigLines << "LAST PART OF ERROR LOG";
    for (const QByteArray &line : tail.split('\n'))
        bigLines << QString::fromLatin1(line);
    bigLines.removeLast(); // the final line break ends the last line
    QTest::newRow("50k-tail") << true << big << "Error Log" << bigLines;
}

void tst_tvLogTail::logTail()
{
    QFETCH(bool, create);
    QFETCH(QByteArray, content);
    QFETCH(QString, title);
    QFETCH(QStringList, expected);
    // When create is false, path stays empty, which is the not-set row; the temporary folder and
    // its file go away with dir.
    QTemporaryDir dir;
    QString path;
    if (create) {
        path = dir.filePath(QStringLiteral("log.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }
    const TResult<QStringList> read = ReadLogTail(path, title);
    QVERIFY2(read.ok(), qPrintable(read.error()));
    const QStringList &lines = read.value();
    QCOMPARE(lines, expected);
    // Index 0 is the heading, so index 1 is the cut line, with 39 characters against 49 for a
    // whole one.
    if (content.size() > cLogTailBytes) {
        // The first shown line is the tail of a longer one; the rest are whole.
        QVERIFY(lines.at(1).size() < 49);
        QCOMPARE(lines.last(), QStringLiteral("001023 ") + QString(42, QLatin1Char('x')));
    }
}

void tst_tvLogTail::unreadableFileIsAnError()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("locked.log"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("secret\n");
    file.close();
    // Clearing every permission bit makes opening fail for an ordinary account; the probe skips
    // the test where the account can read it anyway.
    QVERIFY(file.setPermissions(QFileDevice::Permissions()));
    QFile probe(path);
    if (probe.open(QIODevice::ReadOnly))
        QSKIP("running with rights that read any file");
    const TResult<QStringList> read = ReadLogTail(path, QStringLiteral("Error Log"));
    // The failure comes back in the result rather than as a message line, and its text must
    // include the path.
    QVERIFY(!read);
    QVERIFY(read.error().contains(path));
}

QTEST_GUILESS_MAIN(tst_tvLogTail)
#include "tst_tvLogTail.moc"
