/*
 * Covers the reply reader that turns received bytes into coded replies, and its errors on lines
 * with no code or lines that run too long. Also tests the PASV, EPSV and PWD parsers, transfer-log
 * line formatting with password masking, and the random keep-alive interval and command.
 */
#include "ftp/TFtpKeepAlive.h"
#include "ftp/TFtpReply.h"
#include "ftp/TFtpTransferLog.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

class TestFtpReply : public QObject
{
    Q_OBJECT
private slots:
    void replies_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QList<int>>("lineCounts");
        QTest::newRow("single") << QByteArray("220 ready\r\n") << QList<int>{220} << QList<int>{1};
        QTest::newRow("LF only") << QByteArray("200 ok\n331 more\n") << QList<int>{200, 331} << QList<int>{1, 1};
        // The first reply ends at "211 x is not the end" despite its text, giving 3 lines; the
        // next "211-" opens a second reply of 2 lines.
        QTest::newRow("multi-line with inner code lines")
            << QByteArray("211-Features:\r\n MDTM\r\n211 x is not the end\r\n211-still inside\r\n211 End\r\n")
            << QList<int>{211, 211} << QList<int>{3, 2};
        // Inside a 230 reply a "200 " line is only text; only "230 " ends it.
        QTest::newRow("multi-line, other codes inside")
            << QByteArray("230-Welcome\r\n200 not the end\r\n230 done\r\n") << QList<int>{230} << QList<int>{3};
        QTest::newRow("bare code") << QByteArray("200\r\n") << QList<int>{200} << QList<int>{1};
        // Without a line break no reply is returned yet, but Feed still succeeds.
        QTest::newRow("incomplete line waits") << QByteArray("220 rea") << QList<int>{} << QList<int>{};
    }

    void replies()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<int>, codes);
        QFETCH(QList<int>, lineCounts);
        // Byte by byte and all at once must give the same replies.
        for (bool split : {false, true}) {
            TFtpReplyReader reader;
            if (split) {
                for (char c : bytes)
                    QVERIFY(reader.Feed(QByteArray(1, c)));
            } else {
                QVERIFY(reader.Feed(bytes));
            }
            QList<int> gotCodes, gotCounts;
            // TakeReply hands replies back in arrival order until none are left.
            while (reader.HasReply()) {
                const TFtpReply r = reader.TakeReply();
                gotCodes << r.Code;
                gotCounts << int(r.Lines.size());
            }
            QCOMPARE(gotCodes, codes);
            QCOMPARE(gotCounts, lineCounts);
        }
    }

    void brokenReplies_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("no code") << QByteArray("hello\r\n") << "The server sent something that is not an FTP reply: hello";
        // 20000 bytes with no line break are refused before any break arrives, and a complete line
        // of over 9000 bytes is refused as well.
        QTest::newRow("endless line") << QByteArray(20000, 'a') << "The server sent a reply line that is too long";
        QTest::newRow("long line") << (QByteArray("200 ") + QByteArray(9000, 'b') + "\r\n") << "The server sent a reply line that is too long";
    }

    void brokenReplies()
    {
        QFETCH(QByteArray, bytes);
        TFtpReplyReader reader;
        const TResult<void> fed = reader.Feed(bytes);
        // A failed TResult tests false, and its error() holds the message.
        QVERIFY(!fed);
        QTEST(fed.error(), "error");
    }

    void dataPorts_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("pasv");
        QTest::addColumn<int>("epsv");
        // The last two numbers are the port's high and low bytes: 195*256 + 80 is 50000. The other
        // parser yields nothing, shown as -1.
        QTest::newRow("pasv") << "227 Entering Passive Mode (127,0,0,1,195,80)." << 50000 << -1;
        QTest::newRow("pasv without brackets") << "227 =127,0,0,1,4,1" << 1025 << -1;
        // 300 does not fit in a byte, so the reply is rejected rather than wrapped.
        QTest::newRow("pasv out of range") << "227 (127,0,0,1,300,1)" << -1 << -1;
        QTest::newRow("epsv") << "229 Entering Extended Passive Mode (|||6446|)" << -1 << 6446;
        // Any delimiter character is accepted, not only '|'.
        QTest::newRow("epsv other delimiter") << "229 ok (!!!2121!)" << -1 << 2121;
        QTest::newRow("epsv port zero") << "229 (|||0|)" << -1 << -1;
    }

    void dataPorts()
    {
        QFETCH(QString, reply);
        QFETCH(int, pasv);
        QFETCH(int, epsv);
        QCOMPARE(ParsePasvPort(reply).has_value() ? int(*ParsePasvPort(reply)) : -1, pasv);
        QCOMPARE(ParseEpsvPort(reply).has_value() ? int(*ParseEpsvPort(reply)) : -1, epsv);
    }

    void pwd_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "257 \"/public_html\" is the current directory." << "/public_html";
        // Inside the quotes, a doubled quote stands for one quote character.
        QTest::newRow("doubled quote") << "257 \"/a \"\"b\"\"\" is current" << "/a \"b\"";
        QTest::newRow("blanks") << "257 \"/my docs\"" << "/my docs";
        QTest::newRow("no quotes") << "257 /x" << "";
    }

    void pwd()
    {
        QFETCH(QString, reply);
        QTEST(ParsePwdReply(reply), "path");
    }

    void logLines_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("line");
        QTest::newRow("password") << "PASS secret" << "COMMAND:> PASS *";
        QTest::newRow("combined proxy password") << "PASS pw@proxypw" << "COMMAND:> PASS *";
        // Any command containing upper-case PASS is masked whole; the lower-case row below shows
        // the match is case-sensitive.
        QTest::newRow("PASS anywhere") << "SITE PASSWD x" << "COMMAND:> PASS *";
        QTest::newRow("trailing blanks and breaks") << "USER joe  \r\n" << "COMMAND:> USER joe";
        QTest::newRow("lower-case pass is no password command") << "CWD passage" << "COMMAND:> CWD passage";
    }

    void logLines()
    {
        QFETCH(QString, command);
        QTEST(TFtpTransferLog::CommandLine(command), "line");
    }

    void logPrefixes()
    {
        TFtpTransferLog log;
        log.Append(TFtpTransferLog::StatusLine(QStringLiteral("Connected.")));
        // Reply lines carry no prefix and lose their trailing blanks.
        log.Append(TFtpTransferLog::ReplyLine(QStringLiteral("220 ready   ")));
        log.Append(TFtpTransferLog::ExceptionLine(QStringLiteral("550 No such file")));
        QCOMPARE(log.Lines(), QStringList({QStringLiteral("STATUS:> Connected."), QStringLiteral("220 ready"),
                                            QStringLiteral("EXCEPTION:> 550 No such file")}));
    }

    void keepAliveIntervalAndCommand()
    {
        // A fixed seed makes the draws, and so the counts checked below, the same on every run.
        QRandomGenerator random(12345);
        QSet<int> seconds;
        for (int i = 0; i < 3000; ++i) {
            const int ms = NextKeepAliveIntervalMs(random);
            QVERIFY(ms >= 30000 && ms <= 59000);
            QCOMPARE(ms % 1000, 0);
            seconds.insert(ms / 1000);
        }
        QCOMPARE(seconds.size(), 30); // every whole second from 30 to 59 occurs

        // The four commands are indexed by their enum value. 4000 draws should give about 1000
        // each, and 850 to 1150 allows for chance.
        int counts[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4000; ++i)
            ++counts[int(ChooseKeepAliveCommand(random))];
        for (int c : counts)
            QVERIFY2(c > 850 && c < 1150, qPrintable(QString::number(c)));
    }
};

QTEST_GUILESS_MAIN(TestFtpReply)
#include "tst_TFtpReply.moc"
