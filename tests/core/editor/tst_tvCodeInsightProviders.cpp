/*
 * Tests how TCodeInsightProviders routes completion and parameter-hint requests, by editor
 * language and option switches, to its CSS, HTML or Perl provider, each loaded from a data folder.
 * Text is given with '|' marking the caret, through TStringTextAccess::FromMarkedText. The routed
 * result must equal a direct call to the chosen provider. Turning off the switch that governs that
 * language must stop the list from opening.
 */
#include "../tests/support/TestEnv.h"
#include "editor/tvCodeInsightProviders.h"

#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(TEditorLanguage)

class TestCodeInsightProviders : public QObject
{
    Q_OBJECT
private slots:
    void choice_data()
    {
        QTest::addColumn<TEditorLanguage>("language");
        QTest::addColumn<QString>("text");
        // -1 marks languages with no provider, which never open a list.
        QTest::addColumn<int>("switchOff"); // the switch that must refuse the request
        QTest::addColumn<QString>("provider");
        QTest::newRow("css") << elCss << "p { |" << int(cioCssCompletion) << "css";
        QTest::newRow("html") << elHtml << "<p>|" << int(cioHtmlCompletion) << "html";
        QTest::newRow("perl") << elPerl << "pri|" << int(cioCodeInsightEnabled) << "perl";
        QTest::newRow("php") << elPhp << "<?php |" << -1 << "";
        QTest::newRow("xml") << elXml << "<a>|" << -1 << "";
        QTest::newRow("none") << elNone << "|" << -1 << "";
    }

    void choice()
    {
        QFETCH(TEditorLanguage, language);
        QFETCH(QString, text);
        QFETCH(int, switchOff);
        QFETCH(QString, provider);
        const TCodeInsightProviders providers(TestEnv::sourceDir() + QStringLiteral("/data"));
        const TStringTextAccess access = TStringTextAccess::FromMarkedText(text);
        // All five switches are on, so only the language decides the first request.
        const TCodeInsightOptions all{cioCodeInsightEnabled, cioParameterHints, cioDescriptions, cioHtmlCompletion,
                                      cioCssCompletion};
        const TCompletionResult r = providers.Complete(language, all, access, QString());
        QCOMPARE(r.MayOpen, !provider.isEmpty());
        // For Perl the list is the full set of function names.
        if (provider == QLatin1String("css"))
            QCOMPARE(r.InsertList, providers.Css().Execute(access, QString()).InsertList);
        else if (provider == QLatin1String("html"))
            QCOMPARE(r.InsertList, providers.Html().Execute(access, QString()).InsertList);
        else if (provider == QLatin1String("perl"))
            QCOMPARE(r.InsertList, providers.Perl().FunctionNames());
        if (switchOff >= 0) {
            TCodeInsightOptions without = all;
            without.set(TCodeInsightOption(switchOff), false);
            QVERIFY(!providers.Complete(language, without, access, QString()).MayOpen);
        }
    }

    void parameterHintSwitch()
    {
        // The data folder is accepted with a trailing slash too.
        const TCodeInsightProviders providers(TestEnv::sourceDir() + QStringLiteral("/data/"));
        const TStringTextAccess access = TStringTextAccess::FromMarkedText(QStringLiteral("join($sep, |"));
        const TParameterHint hint = providers.ParameterHint(TCodeInsightOptions{cioParameterHints}, access);
        QVERIFY(hint.MayOpen);
        QCOMPARE(hint.ParameterIndex, 3);
        // Hints follow cioParameterHints; the general code insight switch alone does not enable
        // them.
        QVERIFY(!providers.ParameterHint(TCodeInsightOptions{cioCodeInsightEnabled}, access).MayOpen);
    }

    void emptyDataFolder()
    {
        QTemporaryDir dir;
        // An empty folder gives empty provider data rather than a failure, and completion then
        // offers no items.
        const TCodeInsightProviders providers(dir.path());
        QVERIFY(providers.Perl().FunctionNames().isEmpty());
        QVERIFY(providers.Html().Elements().isEmpty());
        QVERIFY(providers.Css().Properties().isEmpty());
        const TCompletionResult r = providers.Complete(elCss, TCodeInsightOptions{cioCssCompletion},
                                                       TStringTextAccess::FromMarkedText(QStringLiteral("{|")), QString());
        QVERIFY(r.ItemList.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCodeInsightProviders)
#include "tst_tvCodeInsightProviders.moc"
