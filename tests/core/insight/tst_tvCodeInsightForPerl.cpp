/*
 * Tests the Perl completion and parameter-hint provider. initTestCase loads the shipped perl.xml
 * into m_perl, which the other slots share; Execute is expected to return the full name list with
 * display texts, case-sensitively, whatever has been typed. ExecuteParams looks back from the
 * caret for the innermost open call of a known function and reports which parameter the caret is
 * in; its second argument switches hints on or off. The last slot writes its own small data file
 * to pin the exact hint format, the order of names across groups, and the behaviour when the file
 * is missing.
 */
#include "TestEnv.h"
#include "insight/tvCodeInsightForPerl.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestCodeInsightForPerl : public QObject
{
    Q_OBJECT
private:
    // Created in initTestCase and shared by every later slot.
    std::unique_ptr<TCodeInsightForPerl> m_perl;

private slots:
    void initTestCase()
    {
        m_perl = std::make_unique<TCodeInsightForPerl>(TestEnv::sourceDir() + QStringLiteral("/data/perl.xml"));
        // A lower bound rather than an exact count, so adding functions to the data does not break
        // the test.
        QVERIFY(m_perl->FunctionNames().size() > 200);
    }

    void shippedFileListsEachFunctionOnce()
    {
        const QStringList names = m_perl->FunctionNames();
        // Exactly one each: a function listed under two groups would count 2 and fail.
        for (const char *n : {"print", "substr", "sprintf", "open", "localtime", "push", "bless", "die"})
            QCOMPARE(names.count(QString::fromLatin1(n)), 1);
        // Every display text must end with the colour reset, a blank and a parenthesised parameter
        // list.
        static const QRegularExpression params(QStringLiteral("\\\\color\\{0\\} \\(.*\\)$"));
        for (const QString &d : m_perl->FunctionDisplayTexts())
            QVERIFY2(params.match(d).hasMatch(), qPrintable(d));
    }

    void execute()
    {
        // "pri" is both the text before the caret and the typed input.
        const TCompletionResult r = m_perl->Execute(TStringTextAccess::FromMarkedText(QStringLiteral("pri|")), QStringLiteral("pri"));
        QVERIFY(r.MayOpen);
        QVERIFY(r.CaseSensitive);
        // The list is not filtered by the prefix; the whole name list is returned in order.
        QCOMPARE(r.InsertList, m_perl->FunctionNames());
        QCOMPARE(r.ItemList, m_perl->FunctionDisplayTexts());
        // The lists are parallel, so the index of a name in InsertList finds its display text in
        // ItemList.
        const int i = int(r.InsertList.indexOf(QStringLiteral("substr")));
        QCOMPARE(r.ItemList.at(i), QStringLiteral("\\image{0} \\color{clBlue}\\style{+B} substr\\style{-B}\\color{0} (EXPR, OFFSET, LENGTH, REPLACEMENT)"));
    }

    void parameterIndex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("function"); // empty: refused
        QTest::addColumn<int>("index");
        // Indexes count pieces of the hint split at commas and blanks: piece 0 is the leading
        // style, piece 1 the name, so the first parameter is piece 2 and "substr($x, |" gives 3.
        QTest::newRow("first parameter") << "substr(|" << "substr" << 2;
        QTest::newRow("second parameter") << "my $s = substr($x, |" << "substr" << 3;
        QTest::newRow("blank before parenthesis") << "substr ($x, 1, |" << "substr" << 4;
        // Commas inside the closed call to index do not count, so the caret is still on the third
        // substr parameter (4).
        QTest::newRow("nested call skipped") << "substr($x, index($a, $b), |" << "substr" << 4;
        // Inside an open nested call, the hint switches to the inner function.
        QTest::newRow("inside nested call") << "substr($x, index($a, |" << "index" << 3;
        // The search backward crosses line breaks.
        QTest::newRow("call spread over lines") << "substr($x,\n    1,\n    |" << "substr" << 4;
        // The name is matched regardless of case, but the hint shows the listed spelling.
        QTest::newRow("name in other case") << "SUBSTR($x, |" << "substr" << 3;
        QTest::newRow("name in first column") << "join(|" << "join" << 2;
        // A semicolon before the caret stops the backward search, whether or not the call was
        // closed.
        QTest::newRow("semicolon refuses") << "substr($x, 1); |" << "" << 0;
        QTest::newRow("semicolon inside refuses") << "substr($x; |" << "" << 0;
        // A closed call before the caret leaves no open call to hint.
        QTest::newRow("closed call") << "substr($x, 1) + |" << "" << 0;
        QTest::newRow("unknown function") << "frobnicate(|" << "" << 0;
        // A parenthesis with no function name before it, or a name not in the data, gives no hint.
        QTest::newRow("parenthesis without name") << "my @a = (|" << "" << 0;
        QTest::newRow("parenthesis in first column") << "(|" << "" << 0;
        // Calls without parentheses get no hint.
        QTest::newRow("no parenthesis") << "print |" << "" << 0;
    }

    void parameterIndex()
    {
        QFETCH(QString, text);
        QFETCH(QString, function);
        QFETCH(int, index);
        // The second argument switches hints on.
        const TParameterHint hint = m_perl->ExecuteParams(TStringTextAccess::FromMarkedText(text), true);
        QCOMPARE(hint.MayOpen, !function.isEmpty());
        if (function.isEmpty())
            return;
        QCOMPARE(hint.ParameterIndex, index);
        // The proposal splits the item at commas and blanks: piece 1 is the name, piece P the parameter.
        const QStringList pieces = hint.Item.split(QRegularExpression(QStringLiteral("[, ]")));
        // For example, piece 1 of the substr hint is "substr\style{-B}\color{0}".
        QVERIFY(pieces.at(1).startsWith(function + QStringLiteral("\\style{-B}")));
        QVERIFY(pieces.size() > index);
        // The chosen piece must exist and hold a parameter, not an empty gap between separators.
        QVERIFY(!pieces.at(index).trimmed().isEmpty());
    }

    void hintsSwitchedOff()
    {
        // With hints switched off, even a clear call context gives no hint.
        QVERIFY(!m_perl->ExecuteParams(TStringTextAccess::FromMarkedText(QStringLiteral("substr(|")), false).MayOpen);
    }

    void hintItemFromOwnFile()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("perl.xml")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Two groups with one function each; the first parameter list has a blank inside a
        // parameter, and the second has text after its closing parenthesis.
        f.write("<perl><g c=\"One\"><f n=\"pair\" p=\"(FIRST ONE, SECOND)\"/></g>"
                "<g c=\"Two\"><f n=\"later\" p=\"(LIST) tail words\"/></g></perl>");
        f.close();
        TCodeInsightForPerl perl(f.fileName());
        // Names are listed in file order across the groups.
        QCOMPARE(perl.FunctionNames(), QStringList({QStringLiteral("pair"), QStringLiteral("later")}));

        TParameterHint hint = perl.ExecuteParams(TStringTextAccess::FromMarkedText(QStringLiteral("pair(1, |")), true);
        QVERIFY(hint.MayOpen);
        // Blanks inside the parameter list become no-break spaces, so splitting at "[, ]" cuts
        // only at commas; the hint has no image marker, unlike the completion items.
        QCOMPARE(hint.Item, QStringLiteral("\\color{clBlue}\\style{+B} pair\\style{-B}\\color{0} (FIRST\u00A0ONE,\u00A0SECOND)"));
        // In "pair(1, |" the caret is on the second parameter, piece 3.
        QCOMPARE(hint.ParameterIndex, 3);
        // Piece 3 keeps its leading no-break space, which trimmed() removes in parameterIndex.
        QCOMPARE(hint.Item.split(QRegularExpression(QStringLiteral("[, ]"))).at(3), QStringLiteral("\u00A0SECOND)"));

        hint = perl.ExecuteParams(TStringTextAccess::FromMarkedText(QStringLiteral("later(|")), true);
        // Text after the closing parenthesis keeps its ordinary blanks.
        QCOMPARE(hint.Item, QStringLiteral("\\color{clBlue}\\style{+B} later\\style{-B}\\color{0} (LIST) tail words"));

        // A missing data file gives an empty name list and no hints.
        TCodeInsightForPerl missing(dir.filePath(QStringLiteral("none.xml")));
        QVERIFY(missing.FunctionNames().isEmpty());
        QVERIFY(!missing.ExecuteParams(TStringTextAccess::FromMarkedText(QStringLiteral("pair(|")), true).MayOpen);
    }
};

QTEST_GUILESS_MAIN(TestCodeInsightForPerl)
#include "tst_tvCodeInsightForPerl.moc"
