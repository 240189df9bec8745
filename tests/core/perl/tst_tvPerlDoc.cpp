/*
 * Tests F1 help and the module commands against a real perl and perldoc, without a window. TermAt
 * picks the term under the caret, Queries orders perldoc requests by the kind of term, and
 * PodSection cuts one section out of a POD text. TPerlDocLookup runs perldoc in the background and
 * reports through its Found and NotFound signals. TPerlModules finds module names at a column,
 * decides when a module name is wanted, and maps names to files. TPerlModuleIndex asks perl for
 * its @INC folders once and lists installed modules. initTestCase must find both programs first,
 * and the lookup and module slots pass them on.
 */
#include "perl/tvPerlDoc.h"
#include "perl/tvPerlModules.h"

#include "TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// F1 and the module commands without a window: the term under the caret, where perldoc is asked,
// the page it gives (real perldoc), and module files and names through the real interpreter.
class tst_tvPerlDoc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void termAt_data();
    void termAt();
    void lookupOrder_data();
    void lookupOrder();
    void podSection_data();
    void podSection();
    void lookupShowsTheRightSection_data();
    void lookupShowsTheRightSection();
    void unknownTermIsNotFound();
    void moduleNameAt_data();
    void moduleNameAt();
    void wantsModuleName_data();
    void wantsModuleName();
    void moduleFileThroughInc_data();
    void moduleFileThroughInc();
    void installedModulesAreListedOnce();

private:
    // Path of the perl interpreter, found in initTestCase and passed to every lookup and index
    // call.
    QString m_perl;
    // Path of perldoc, found relative to the perl in m_perl.
    QString m_perldoc;
};

void tst_tvPerlDoc::initTestCase()
{
    m_perl = TestEnv::findProgram(QStringLiteral("perl"));
    QVERIFY(!m_perl.isEmpty());
    m_perldoc = TPerlTools::FindTool(TPerlTool::Doc, m_perl);
    // Without perldoc the whole test fails at once rather than in each lookup.
    QVERIFY2(!m_perldoc.isEmpty(), "perldoc must be installed (perl-doc)");
}

void tst_tvPerlDoc::termAt_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("term");
    QTest::newRow("function") << "my $s = substr($x, 1);" << 10 << "substr";
    // A caret just past the word still finds it.
    QTest::newRow("after-function") << "my $s = substr($x, 1);" << 14 << "substr";
    // A caret on the sigil or on the name of $_ gives the same variable.
    QTest::newRow("topic-on-sigil") << "print $_ for @a;" << 6 << "$_";
    QTest::newRow("topic-on-name") << "print $_ for @a;" << 7 << "$_";
    QTest::newRow("punctuation-var") << "local $/ = undef;" << 7 << "$/";
    QTest::newRow("caret-var") << "$^W = 1;" << 1 << "$^W";
    // An element of a hash or array names the whole variable, %ENV or @ARGV, as perlvar lists it.
    QTest::newRow("hash-element") << "my $p = $ENV{PATH};" << 10 << "%ENV";
    QTest::newRow("array-element") << "my $f = $ARGV[0];" << 9 << "@ARGV";
    // A module name is taken whole, including every "::" part.
    QTest::newRow("module") << "use File::Spec::Functions qw(catfile);" << 9 << "File::Spec::Functions";
    QTest::newRow("module-single") << "use CGI;" << 5 << "CGI";
    QTest::newRow("operator") << "if ($a =~ /x/) {}" << 8 << "=~";
    // A caret on blanks gives an empty term.
    QTest::newRow("blank") << "   " << 1 << "";
}

void tst_tvPerlDoc::termAt()
{
    QFETCH(QString, line);
    QFETCH(int, column);
    QFETCH(QString, term);
    QCOMPARE(TPerlDoc::TermAt(line, column), term);
}

void tst_tvPerlDoc::lookupOrder_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QStringList>("kinds");
    // A plain word is tried as a function, then as a module, then in perlop, then in the FAQ.
    QTest::newRow("word") << "substr" << QStringList{"-f", "module", "perlop", "-q"};
    // Variables skip the function and module queries.
    QTest::newRow("variable") << "$_" << QStringList{"-v", "perlop", "-q"};
    // A name with "::" skips the function query.
    QTest::newRow("module") << "File::Spec" << QStringList{"module", "perlop", "-q"};
    // Operators only get the perlop and FAQ queries; every kind ends with these two.
    QTest::newRow("operator") << "<=>" << QStringList{"perlop", "-q"};
}

void tst_tvPerlDoc::lookupOrder()
{
    QFETCH(QString, term);
    QFETCH(QStringList, kinds);
    QStringList got;
    for (const TPerlDocQuery &query : TPerlDoc::Queries(term)) {
        switch (query.Kind) {
        case TPerlDocQuery::Function:
            // Function and variable queries pass a switch and the term; module queries pass the
            // term alone.
            QCOMPARE(query.Arguments, (QStringList{QStringLiteral("-f"), term}));
            got << QStringLiteral("-f");
            break;
        case TPerlDocQuery::Variable:
            QCOMPARE(query.Arguments, (QStringList{QStringLiteral("-v"), term}));
            got << QStringLiteral("-v");
            break;
        case TPerlDocQuery::Module:
            QCOMPARE(query.Arguments, QStringList{term});
            got << QStringLiteral("module");
            break;
        case TPerlDocQuery::Perlop:
            // The arguments of the perlop and FAQ queries are not checked.
            got << QStringLiteral("perlop");
            break;
        case TPerlDocQuery::Faq:
            got << QStringLiteral("-q");
            break;
        }
    }
    QCOMPARE(got, kinds);
}

void tst_tvPerlDoc::podSection_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("starts");
    QTest::addColumn<QString>("contains");
    QTest::addColumn<QString>("lacks");
    // The word is found through an X<> index entry; the section starts at its heading and runs
    // past the nested =over ... =back ("Still binding.") up to the next =head2.
    QTest::newRow("index-entry") << "=~" << "=head2 Binding Operators" << "Still binding." << "Quote-Like";
    // An index entry under an =item gives just that item, from the enclosing =over up to the next
    // =item.
    QTest::newRow("item") << "qw" << "=over 4\n\n=item C<qw/" << "Words." << "Translate.";
    // A whole word of a heading also selects the section.
    QTest::newRow("heading-word") << "Equality" << "=head2 Equality" << "returns true" << "Binding";
    // A word that is only part of a heading word gives no section.
    QTest::newRow("part-of-a-word-is-none") << "Equal" << "" << "" << "";
    QTest::newRow("none") << "nowhere" << "" << "" << "";
}

void tst_tvPerlDoc::podSection()
{
    QFETCH(QString, word);
    QFETCH(QString, starts);
    QFETCH(QString, contains);
    QFETCH(QString, lacks);
    // A small POD with three =head2 sections, the second holding a nested list and the third a
    // list of items.
    const QString pod = QStringLiteral("=head1 NAME\n\nops\n\n=head2 Equality Operators\nX<equal> X<==>\n\n"
                                       "Binary \"==\" returns true.\n\n=head2 Binding Operators\nX<binding> X<=~>\n\n"
                                       "Binary \"=~\" binds.\n\n=over 4\n\n=item inner\n\nx\n\n=back\n\nStill binding.\n\n"
                                       "=head2 Quote-Like Operators\n\n=over 4\n\n=item C<qw/I<STRING>/>\nX<qw>\n\n"
                                       "Words.\n\n=item C<tr/a/b/>\n\nTranslate.\n\n=back\n");
    const QString section = TPerlDoc::PodSection(pod, word);
    if (starts.isEmpty()) {
        QVERIFY2(section.isEmpty(), qPrintable(section));
        return;
    }
    QVERIFY2(section.startsWith(starts), qPrintable(section));
    QVERIFY2(section.contains(contains), qPrintable(section));
    QVERIFY2(!section.contains(lacks), qPrintable(section));
}

void tst_tvPerlDoc::lookupShowsTheRightSection_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("title");
    // Texts the page must show, either HTML-escaped or raw.
    QTest::addColumn<QStringList>("shows");  // in the HTML
    QTest::addColumn<QStringList>("leaves"); // not in it: the page is the section, not the whole book
    QTest::newRow("substr") << "substr" << "substr (perlfunc)"
                            << QStringList{"substr EXPR,OFFSET,LENGTH,REPLACEMENT", "<dt"} << QStringList{"sprintf FORMAT"};
    QTest::newRow("topic") << "$_" << "$_ (perlvar)" << QStringList{"$ARG", "default input and pattern-searching space"}
                           << QStringList{"$OUTPUT_FIELD_SEPARATOR"};
    QTest::newRow("CGI") << "CGI" << "CGI" << QStringList{"Handle Common Gateway Interface requests"}
                         << QStringList{};
    QTest::newRow("perlop") << "<=>" << "<=> (perlop)" << QStringList{"Equality Operators"}
                            << QStringList{"Quote-Like Operators"};
}

void tst_tvPerlDoc::lookupShowsTheRightSection()
{
    QFETCH(QString, term);
    QFETCH(QString, title);
    QFETCH(QStringList, shows);
    QFETCH(QStringList, leaves);
    TPerlDocLookup lookup;
    QSignalSpy found(&lookup, &TPerlDocLookup::Found);
    QSignalSpy notFound(&lookup, &TPerlDocLookup::NotFound);
    lookup.Lookup(m_perldoc, m_perl, term);
    // Lookup returns at once and runs in the background.
    QVERIFY(lookup.IsRunning());
    // Waits up to 60 seconds for either signal.
    QTRY_VERIFY_WITH_TIMEOUT(found.size() + notFound.size() > 0, 60000);
    // On failure the second argument of NotFound, its message, is printed.
    QVERIFY2(notFound.isEmpty(), notFound.isEmpty() ? "" : qPrintable(notFound.first().at(1).toString()));
    QCOMPARE(found.first().at(0).toString(), term);
    // The title names the term and, for documentation pages, the page it came from.
    QCOMPARE(found.first().at(1).toString(), title);
    const QString html = found.first().at(2).toString();
    for (const QString &text : shows)
        QVERIFY2(html.contains(text.toHtmlEscaped()) || html.contains(text), qPrintable(text));
    for (const QString &text : leaves)
        QVERIFY2(!html.contains(text), qPrintable(text));
    // The lookup is no longer running once it has reported.
    QVERIFY(!lookup.IsRunning());
}

void tst_tvPerlDoc::unknownTermIsNotFound()
{
    TPerlDocLookup lookup;
    QSignalSpy found(&lookup, &TPerlDocLookup::Found);
    QSignalSpy notFound(&lookup, &TPerlDocLookup::NotFound);
    lookup.Lookup(m_perldoc, m_perl, QStringLiteral("zqxjwvunheardof"));
    // The term itself is the first argument of NotFound.
    QVERIFY(notFound.wait(60000));
    QVERIFY(found.isEmpty());
    QCOMPARE(notFound.first().at(0).toString(), QStringLiteral("zqxjwvunheardof"));
    // A second lookup while one runs replaces it: only the second reports.
    lookup.Lookup(m_perldoc, m_perl, QStringLiteral("zqxjwvunheardof"));
    lookup.Lookup(m_perldoc, m_perl, QStringLiteral("substr"));
    QVERIFY(found.wait(60000));
    // Events keep running for a while, so a late report from the replaced lookup would still show
    // up in the counts.
    QVERIFY(TestEnv::runEventsPast(300));
    QCOMPARE(found.size(), 1);
    // The one NotFound is from the first, completed lookup; the replaced one reports nothing.
    QCOMPARE(notFound.size(), 1);
}

void tst_tvPerlDoc::moduleNameAt_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("module");
    QTest::newRow("use") << "use File::Spec;" << 6 << "File::Spec";
    QTest::newRow("use-end") << "use File::Spec;" << 14 << "File::Spec";
    // A class name before "->" counts as a module when it has "::".
    QTest::newRow("class-method") << "my $p = File::Spec->catfile($a, $b);" << 9 << "File::Spec";
    QTest::newRow("single-word-use") << "use CGI qw(:standard);" << 5 << "CGI";
    QTest::newRow("single-word-require") << "require Carp;" << 9 << "Carp";
    // After "use parent", the module is the one in the qw list.
    QTest::newRow("parent") << "use parent qw(Exporter);" << 16 << "Exporter";
    // A single word outside use or require is not taken as a module.
    QTest::newRow("single-word-elsewhere") << "my $cgi = CGI->new;" << 11 << "";
    // Package variables and method names after "->" are not modules.
    QTest::newRow("package-variable") << "print $File::Spec::VERSION;" << 9 << "";
    QTest::newRow("method-after-arrow") << "$obj->Foo::bar();" << 8 << "";
    // A caret on trailing blanks gives nothing.
    QTest::newRow("blank") << "use File::Spec;   " << 17 << "";
}

void tst_tvPerlDoc::moduleNameAt()
{
    QFETCH(QString, line);
    QFETCH(int, column);
    QFETCH(QString, module);
    QCOMPARE(TPerlModules::ModuleNameAt(line, column), module);
}

void tst_tvPerlDoc::wantsModuleName_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("wants");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("use-space") << "use " << true << "";
    // The prefix is the partial module name before the caret.
    QTest::newRow("use-partial") << "  use File::Sp" << true << "File::Sp";
    QTest::newRow("require") << "require Data" << true << "Data";
    QTest::newRow("after-statement") << "my $x = 1; use Li" << true << "Li";
    // A version number after use asks for no module.
    QTest::newRow("use-version") << "use 5" << false << "";
    // "use" inside a longer word does not count.
    QTest::newRow("user-word") << "my $use = " << false << "";
    // Once the import list has started, no module name is wanted.
    QTest::newRow("args") << "use File::Spec qw(" << false << "";
}

void tst_tvPerlDoc::wantsModuleName()
{
    QFETCH(QString, before);
    QFETCH(bool, wants);
    QFETCH(QString, prefix);
    QString got;
    QCOMPARE(TPerlModules::WantsModuleName(before, &got), wants);
    if (wants)
        QCOMPARE(got, prefix);
}

void tst_tvPerlDoc::moduleFileThroughInc_data()
{
    QTest::addColumn<QString>("module");
    // A path relative to the temporary project.
    QTest::addColumn<QString>("projectFile"); // made in the project first; empty: none
    QTest::addColumn<bool>("fromProject");
    QTest::newRow("installed") << "File::Spec" << "" << false;
    QTest::newRow("project-lib-first") << "File::Spec" << "lib/File/Spec.pm" << true;
    QTest::newRow("project-local-lib") << "My::Thing" << "local/lib/perl5/My/Thing.pm" << true;
    QTest::newRow("missing") << "No::Such::ModuleHere" << "" << false;
}

void tst_tvPerlDoc::moduleFileThroughInc()
{
    QFETCH(QString, module);
    QFETCH(QString, projectFile);
    QFETCH(bool, fromProject);
    QTemporaryDir project;
    if (!projectFile.isEmpty())
        QVERIFY(TestEnv::writeFile(project.filePath(projectFile), "package X; 1;\n"));
    TPerlModuleIndex index;
    QObject context;
    QStringList inc;
    bool answered = false;
    // The callback receives perl's @INC folders; the context object limits how long the callback
    // may run.
    index.WithInc(m_perl, &context, [&](const QStringList &folders) {
        inc = folders;
        answered = true;
    });
    // The first answer needs perl, so it can take up to 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(answered, 30000);
    QVERIFY(!inc.isEmpty());
    // Known now: the next request is answered at once, without perl.
    bool again = false;
    // With the folders cached, the callback must run inside WithInc: again is checked with no
    // event loop in between.
    index.WithInc(m_perl, &context, [&](const QStringList &folders) { again = folders == inc; });
    QVERIFY(again);

    // The project folders are searched before @INC, so a project lib/File/Spec.pm shadows the
    // installed one.
    const QString path = TPerlModules::FindModuleFile(module, TPerlModules::SearchFolders(project.path(), inc));
    if (fromProject) {
        QCOMPARE(path, QFileInfo(project.filePath(projectFile)).absoluteFilePath());
        return;
    }
    if (module.startsWith(QLatin1String("No::"))) {
        QVERIFY(path.isEmpty());
        return;
    }
    // The file perl itself loads for the module.
    QProcess perl;
    perl.start(m_perl, {QStringLiteral("-M") + module, QStringLiteral("-e"),
                        QStringLiteral("print $INC{'%1'}").arg(TPerlModules::RelativePath(module))});
    QVERIFY(perl.waitForFinished(30000));
    // Both paths are made absolute so they compare equal.
    QCOMPARE(path, QFileInfo(QString::fromLocal8Bit(perl.readAllStandardOutput())).absoluteFilePath());
}

void tst_tvPerlDoc::installedModulesAreListedOnce()
{
    TPerlModuleIndex index;
    QSignalSpy listed(&index, &TPerlModuleIndex::ModulesListed);
    // The first call starts the listing in the background and returns an empty list.
    QVERIFY(index.Modules(m_perl).isEmpty()); // starts the listing
    QVERIFY(index.IsListing());
    // A second call while listing returns empty without starting a second run.
    QVERIFY(index.Modules(m_perl).isEmpty()); // a second ask does not start another
    // Listing every installed module can take up to two minutes.
    QVERIFY(listed.wait(120000));
    const QStringList modules = index.Modules(m_perl);
    QVERIFY(!index.IsListing());
    for (const char *name : {"File::Spec", "File::Spec::Functions", "strict", "Perl::Critic", "Pod::Simple::XHTML"})
        QVERIFY2(modules.contains(QLatin1String(name)), name);
    // No arch or version folder leaks into a name, and every name is there once.
    for (const QString &name : modules)
        QVERIFY2(!name.contains(QLatin1String("x86_64")) && !name.startsWith(QLatin1String("5::")), qPrintable(name));
    // No duplicates: the set of names must be as large as the list.
    QCOMPARE(QSet<QString>(modules.begin(), modules.end()).size(), modules.size());
    QVERIFY(TestEnv::runEventsPast(100));
    // ModulesListed fires only once, even after the extra calls.
    QCOMPARE(listed.size(), 1);
}

QTEST_GUILESS_MAIN(tst_tvPerlDoc)
#include "tst_tvPerlDoc.moc"
