#include "gui/TestServices.h"
#include "TestEnv.h"
#include "Editing/tvEditorModule.h"
#include "Editing/tvSelectSyntaxForm.h"
#include "settings/tvConfiguration.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(THighlighterKind)

namespace {

QStringList texts(const QListWidget *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->item(i)->text();
    return list;
}

int styleAt(QsciScintilla &editor, int position)
{
    editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    return int(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, position));
}

} // namespace

class tst_selectSyntaxForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        TestServices::Get();
    }
    void init() { TestServices::Get(); }
    void cleanupTestCase() { TestServices::End(); }

    void listsEverySchemeInComponentOrder()
    {
        QsciScintilla editor;
        TSelectSyntaxForm form(&editor);
        QCOMPARE(form.windowTitle(), QStringLiteral("Syntax Highlighting"));
        QCOMPARE(texts(form.SchemeBox()),
                 (QStringList{"PHP+HTML+XML+CSS+JS", "PHP", "HTML", "XML", "SQL", "JavaScript", "CSS", "Perl",
                              "Python", "Ruby", "Java", "YAML", "-- None --"}));
        QCOMPARE(texts(form.SqlDialectBox()), TConfiguration::FillSqlDialects());
        QCOMPARE(form.SqlDialectBox()->currentRow(), GetEditorModule().SqlDialect());
    }

    void selectsTheCurrentScheme_data()
    {
        QTest::addColumn<THighlighterKind>("kind");
        QTest::addColumn<QString>("selected");
        QTest::newRow("none") << THighlighterKind::None << "-- None --";
        QTest::newRow("perl") << THighlighterKind::Perl << "Perl";
        QTest::newRow("page") << THighlighterKind::MultiLanguage << "PHP+HTML+XML+CSS+JS";
        QTest::newRow("php") << THighlighterKind::PHP << "PHP";
    }
    void selectsTheCurrentScheme()
    {
        QFETCH(THighlighterKind, kind);
        QFETCH(QString, selected);
        QsciScintilla editor;
        GetEditorModule().SetHighlighter(&editor, kind);
        TSelectSyntaxForm form(&editor);
        QVERIFY(form.SchemeBox()->currentItem());
        QCOMPARE(form.SchemeBox()->currentItem()->text(), selected);
    }

    void applyChangesSchemeAndDialect()
    {
        QsciScintilla text;
        GetEditorModule().SetHighlighter(&text, THighlighterKind::None);
        QsciScintilla sql;
        GetEditorModule().SetHighlighter(&sql, THighlighterKind::SQL);
        sql.setText(QStringLiteral("# note\nselect 1"));
        QCOMPARE(styleAt(sql, 0), int(QsciLexerSQL::CommentLineHash)); // built-in dialect MySQL

        bool applied = false;
        TSelectSyntaxForm form(&text, [&] { applied = true; });
        const QList<QListWidgetItem *> page = form.SchemeBox()->findItems(QStringLiteral("PHP+HTML+XML+CSS+JS"),
                                                                          Qt::MatchExactly);
        QCOMPARE(page.size(), 1);
        form.SchemeBox()->setCurrentItem(page.first());
        form.SqlDialectBox()->setCurrentRow(0); // Standard
        form.DoChangeScheme();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(applied);
        QCOMPARE(TEditorModule::HighlighterOf(&text), THighlighterKind::MultiLanguage);
        // the open SQL document follows the dialect at once; the stored one is untouched
        QCOMPARE(GetEditorModule().SqlDialect(), 0);
        QVERIFY(styleAt(sql, 0) != int(QsciLexerSQL::CommentLineHash));
        QCOMPARE(GetConfiguration().SqlDialect, 3);
        GetEditorModule().LoadHighlighterSettings();
        QCOMPARE(GetEditorModule().SqlDialect(), 3);
        QCOMPARE(styleAt(sql, 0), int(QsciLexerSQL::CommentLineHash));
    }

    void noneRemovesTheHighlighterAndCancelKeepsIt()
    {
        QsciScintilla editor;
        GetEditorModule().SetHighlighter(&editor, THighlighterKind::Perl);
        // The timers note which dialog they met and always close it; the checks follow.
        bool selectShown = false;
        QTimer::singleShot(0, [&selectShown] {
            selectShown = qobject_cast<TSelectSyntaxForm *>(QApplication::activeModalWidget()) != nullptr;
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        QVERIFY(!ExecChangeSyntax(&editor));
        QVERIFY(selectShown);
        QCOMPARE(TEditorModule::HighlighterOf(&editor), THighlighterKind::Perl);

        QTimer::singleShot(0, [] {
            if (auto *dialog = qobject_cast<TSelectSyntaxForm *>(QApplication::activeModalWidget())) {
                dialog->SchemeBox()->setCurrentRow(dialog->SchemeBox()->count() - 1);
                dialog->DoChangeScheme();
            } else if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                other->reject(); // not the one expected: closed, so the check below fails
            }
        });
        QVERIFY(ExecChangeSyntax(&editor));
        QVERIFY(!editor.lexer());
        QVERIFY(!ExecChangeSyntax(nullptr));
    }
};

QTEST_MAIN(tst_selectSyntaxForm)
#include "tst_selectSyntaxForm.moc"
