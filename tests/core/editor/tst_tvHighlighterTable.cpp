/*
 * Tests the table that maps file names to highlighters by extension masks, the Perl first-line
 * check for names without an extension, and the open-dialog filter text built from the same masks.
 * FindHighlighter matches the extension case-insensitively and only at the end of the last path
 * part. FileFilter lists every mask in a combined entry, then one group per highlighter, then all
 * files, and FileFilterToNameFilters turns that pipe-separated text into Qt name filters.
 * LoadMasks replaces masks from settings, and both lookup and filter text then use the new ones.
 */
#include "editor/tvHighlighterTable.h"
#include "ini/TIniFileEx.h"

#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(THighlighterKind)

class TestHighlighterTable : public QObject
{
    Q_OBJECT
private slots:
    void findHighlighter_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<THighlighterKind>("kind");
        // Several extensions lead to the multi-language highlighter, in any case of letters.
        QTest::newRow(".php") << "index.php" << THighlighterKind::MultiLanguage;
        QTest::newRow(".PHP upper case") << "INDEX.PHP" << THighlighterKind::MultiLanguage;
        QTest::newRow(".tpl") << "page.tpl" << THighlighterKind::MultiLanguage;
        QTest::newRow(".pm") << "Module.pm" << THighlighterKind::Perl;
        QTest::newRow(".Pl mixed case") << "/home/u/run.Pl" << THighlighterKind::Perl;
        QTest::newRow(".yml") << "config.yml" << THighlighterKind::YAML;
        QTest::newRow(".yaml") << "config.YAML" << THighlighterKind::YAML;
        QTest::newRow(".txt") << "notes.txt" << THighlighterKind::None;
        QTest::newRow(".html") << "a.html" << THighlighterKind::HTML;
        QTest::newRow(".xsl") << "t.xsl" << THighlighterKind::XML;
        QTest::newRow(".sql") << "dump.sql" << THighlighterKind::SQL;
        QTest::newRow(".js") << "app.js" << THighlighterKind::JavaScript;
        QTest::newRow(".css") << "site.css" << THighlighterKind::CSS;
        QTest::newRow(".rbw") << "x.rbw" << THighlighterKind::Ruby;
        QTest::newRow(".java") << "Main.java" << THighlighterKind::Java;
        QTest::newRow(".py") << "x.py" << THighlighterKind::Python;
        QTest::newRow(".cgi") << "form.cgi" << THighlighterKind::Perl;
        QTest::newRow(".t") << "t/basic.t" << THighlighterKind::Perl;
        QTest::newRow(".psgi") << "app.psgi" << THighlighterKind::Perl;
        // Only the extension of the final name part counts, so a folder named "site.php" or a
        // trailing ".bak" gives None, as does an empty name.
        QTest::newRow("folder named like a mask") << "/srv/site.php/readme" << THighlighterKind::None;
        QTest::newRow("extension only in the middle") << "x.pl.bak" << THighlighterKind::None;
        QTest::newRow("empty") << "" << THighlighterKind::None;
    }

    void findHighlighter()
    {
        QFETCH(QString, fileName);
        QFETCH(THighlighterKind, kind);
        QCOMPARE(THighlighterTable().FindHighlighter(fileName), kind);
    }

    // A name without extension is a Perl script when its first line says so.
    void firstLine_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<THighlighterKind>("kind");
        // "#!" has to start the line; a blank may follow, and the interpreter is Perl when the
        // program name is perl, perl with a version, or perl run through env, even after env's -S.
        QTest::newRow("perl") << "tool" << "#!/usr/bin/perl" << THighlighterKind::Perl;
        QTest::newRow("perl with switches") << "tool" << "#!/usr/bin/perl -wT" << THighlighterKind::Perl;
        QTest::newRow("blank after #!") << "tool" << "#! /usr/local/bin/perl5.36" << THighlighterKind::Perl;
        QTest::newRow("env perl") << "tool" << "#!/usr/bin/env perl" << THighlighterKind::Perl;
        QTest::newRow("env with a switch") << "tool" << "#!/usr/bin/env -S perl -w" << THighlighterKind::Perl;
        QTest::newRow("shell") << "tool" << "#!/bin/sh" << THighlighterKind::None;
        // Perl only as an argument or as part of a folder name does not count.
        QTest::newRow("perl only in an argument") << "tool" << "#!/bin/sh perl" << THighlighterKind::None;
        QTest::newRow("perlbrew-like name") << "tool" << "#!/opt/perlish/bin/python" << THighlighterKind::None;
        QTest::newRow("not on the first column") << "tool" << " #!/usr/bin/perl" << THighlighterKind::None;
        QTest::newRow("a comment") << "tool" << "# perl" << THighlighterKind::None;
        // A name with an extension skips the first line: ".txt" stays None and a matching mask
        // such as ".html" wins.
        QTest::newRow("extension decides") << "notes.txt" << "#!/usr/bin/perl" << THighlighterKind::None;
        QTest::newRow("mask before line") << "page.html" << "#!/usr/bin/perl" << THighlighterKind::HTML;
    }
    void firstLine()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, firstLine);
        QFETCH(THighlighterKind, kind);
        QCOMPARE(THighlighterTable().FindHighlighter(fileName, firstLine), kind);
    }

    void filterText()
    {
        // Description and mask list alternate, all pipe separated; the combined entry ends each
        // mask with ";" while the group lists have no trailing ";".
        QCOMPARE(THighlighterTable().FileFilter(),
                 QStringLiteral("All Supported Formats|*.php;*.php3;*.phtml;*.inc;*.tpl;*.htm;*.html;*.shtml;"
                                "*.xml;*.xsd;*.xsl;*.xslt;*.sql;*.js;*.css;*.pl;*.pm;*.cgi;*.t;*.psgi;*.py;*.rb;*.rbw;*.java;"
                                "*.yaml;*.yml;|"
                                "PHP Formats|*.php;*.php3;*.phtml;*.inc;*.tpl|HTML Formats|*.htm;*.html;*.shtml|"
                                "XML Formats|*.xml;*.xsd;*.xsl;*.xslt|SQL Formats|*.sql|JavaScript Formats|*.js|"
                                "CSS Formats|*.css|Perl Formats|*.pl;*.pm;*.cgi;*.t;*.psgi|Python Formats|*.py|"
                                "Ruby Formats|*.rb;*.rbw|Java Formats|*.java|YAML Formats|*.yaml;*.yml|"
                                "All Formats|*.*"));
    }

    void qtNameFilters()
    {
        const QStringList filters = FileFilterToNameFilters(THighlighterTable().FileFilter());
        // 13 filters: the combined entry, eleven highlighter groups and All Formats.
        QCOMPARE(filters.size(), 13);
        // Masks become space separated inside parentheses, and the combined entry's trailing ";"
        // leaves no empty mask behind.
        QVERIFY(filters.first().startsWith(QStringLiteral("All Supported Formats (*.php *.php3 ")));
        QVERIFY(filters.first().endsWith(QStringLiteral(" *.yaml *.yml)")));
        QCOMPARE(filters.at(7), QStringLiteral("Perl Formats (*.pl *.pm *.cgi *.t *.psgi)"));
        // Every file, also one without extension.
        QCOMPARE(filters.last(), QStringLiteral("All Formats (*)"));
    }

    // Masks from the settings change the single-language highlighters only; PHP pages keep the
    // multi-language highlighter while its own masks still match.
    void masksFromSettings()
    {
        QTemporaryDir dir;
        TIniFileEx ini(dir.filePath(QStringLiteral("settings.dat")));
        // Settings sections are named after the highlighter, each with a Filter value holding the
        // masks.
        QVERIFY(ini.WriteString(QStringLiteral("perl"), QStringLiteral("Filter"), QStringLiteral("*.pl;*.cgi")));
        QVERIFY(ini.WriteString(QStringLiteral("PHP"), QStringLiteral("Filter"), QStringLiteral("*.php5")));
        QVERIFY(ini.WriteString(QStringLiteral("PHP_HTML_XML_CSS_JS"), QStringLiteral("Filter"), QStringLiteral("*.x")));
        THighlighterTable table;
        table.LoadMasks(ini);
        QCOMPARE(table.Masks(THighlighterKind::Perl), QStringLiteral("*.pl;*.cgi"));
        QCOMPARE(table.FindHighlighter(QStringLiteral("form.CGI")), THighlighterKind::Perl);
        // "lib.pm" no longer matches, since the settings replaced the Perl masks entirely.
        QCOMPARE(table.FindHighlighter(QStringLiteral("lib.pm")), THighlighterKind::None);
        // ".php" still goes to the multi-language highlighter, whose own masks are kept even
        // though its section was written.
        QCOMPARE(table.FindHighlighter(QStringLiteral("index.php")), THighlighterKind::MultiLanguage);
        // The PHP section's "*.php5" leads to the single-language PHP highlighter.
        QCOMPARE(table.FindHighlighter(QStringLiteral("index.php5")), THighlighterKind::PHP);
        // The mask written for the multi-language section is ignored by lookup.
        QCOMPARE(table.FindHighlighter(QStringLiteral("a.x")), THighlighterKind::None);
        QVERIFY(table.FileFilter().contains(QStringLiteral("|Perl Formats|*.pl;*.cgi|")));
        // The combined entry now starts with the PHP section's mask in place of the default PHP
        // masks.
        QVERIFY(table.FileFilter().startsWith(QStringLiteral("All Supported Formats|*.php5;*.htm;")));
    }
};

QTEST_GUILESS_MAIN(TestHighlighterTable)
#include "tst_tvHighlighterTable.moc"
