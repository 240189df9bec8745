#include "gui/TestPrompter.h"
#include "gui/TestServices.h"
#include "TestEnv.h"
#include "Compare/TCodeEdit.h"
#include "Compare/tvCompareMainForm.h"
#include "Documents/tvEditorForm.h"
#include "Host/TServices.h"
#include "Recovery/tvRecoveryController.h"
#include "Recovery/tvRecoveryForm.h"
#include "Shell/tvCustomMainForm.h"
#include "ini/TIniFileEx.h"
#include "recovery/TRecoveryFolder.h"
#include "recovery/TRecoveryJournal.h"
#include "settings/TSettingKeys.h"
#include "util/tvPaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QTest>

#include <Qsci/qsciscintilla.h>

namespace {

QString recoveryFolder() { return UserFolder() + QStringLiteral("Recovery/"); }
QStringList journalFiles() { return QDir(recoveryFolder()).entryList({QStringLiteral("*.journal")}, QDir::Files); }

QByteArray editorBytes(QsciScintilla *editor)
{
    const long length = editor->SendScintilla(QsciScintillaBase::SCI_GETTEXTLENGTH);
    return QByteArray(reinterpret_cast<const char *>(editor->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER)), length);
}

void typeAtEnd(TEditorForm *document, const char *text)
{
    document->Editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    document->Editor->SendScintilla(QsciScintillaBase::SCI_REPLACESEL, 0UL, text);
}

} // namespace

class tst_recoveryController : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
    }
    void init()
    {
        TestServices::End();
        QDir(recoveryFolder()).removeRecursively();
        QFile::remove(UserFolder() + QStringLiteral("session.dat"));
        QFile::remove(UserFolder() + QStringLiteral("settings.dat"));
        TIniFileEx ini(UserFolder() + QStringLiteral("settings.dat"));
        QVERIFY(Settings::RecoveryDelay.Write(ini, 1));
    }
    void cleanup() { TestServices::End(); }

    // The journal follows the document: written after a change, gone when the text is saved,
    // back at its saved text (undo) or closed with No; a clean exit leaves none.
    void journalFollowsTheDocument()
    {
        const QString path = m_dir.filePath(QStringLiteral("follow.pl"));
        QVERIFY(TestEnv::writeFile(path, "print 1;\n"));
        TTestPrompter prompter;
        prompter.OnMessage = [](TMessageKind, const QString &, const QString &, bool) { return TMessageAnswer::No; };
        TCustomMainForm window(TestServices::Get());
        TRecoveryController &recovery = window.Recovery();
        QSignalSpy written(&recovery, &TRecoveryController::journalWritten);
        TEditorForm *document = window.OpenDocument(path, false, 0);
        QVERIFY(document);
        QVERIFY(journalFiles().isEmpty());

        typeAtEnd(document, "print 2;");
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, 10000);
        const QString journal = recovery.JournalPath(document);
        QCOMPARE(TRecoveryJournal::Read(journal).value().Text, QByteArray("print 1;\nprint 2;"));
        QVERIFY(document->Save(false));
        QTRY_VERIFY(!QFileInfo::exists(journal));

        typeAtEnd(document, "x");
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 2, 10000);
        QVERIFY(QFileInfo::exists(recovery.JournalPath(document)));
        document->Editor->undo(); // back at the saved text: nothing left to keep
        QVERIFY(!document->IsModified());
        QTRY_VERIFY(journalFiles().isEmpty());

        typeAtEnd(document, "y");
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 3, 10000);
        QVERIFY(SubWindowOrNull(window, document)->close()); // "Save changes?" No
        QTRY_VERIFY(journalFiles().isEmpty());

        // Typing without a pause is journaled every `Delay` seconds, not once at the end and not
        // at every key.
        TEditorForm *other = window.OpenDocument(path, false, 0);
        QVERIFY(other);
        written.clear();
        QElapsedTimer clock;
        clock.start();
        int keys = 0;
        while (clock.elapsed() < 3500) {
            typeAtEnd(other, "k");
            ++keys;
            QVERIFY(TestEnv::runEventsPast(50));
        }
        QVERIFY2(written.size() >= 1 && written.size() <= 4, qPrintable(QString::number(written.size())));
        QVERIFY(keys > 20);
        QVERIFY(window.close());
        QVERIFY(journalFiles().isEmpty());
    }

    // A large text is copied for its journal a piece at a time between events; edits made while
    // it is copied, before and after the part copied, end up in the journal as in the document.
    void largeTextCopiedBetweenEdits()
    {
        const QString path = m_dir.filePath(QStringLiteral("large.txt"));
        QByteArray text;
        text.reserve(20 << 20);
        for (int line = 0; text.size() < (20 << 20); ++line)
            text += "line " + QByteArray::number(line) + " of a large text with some words in it\n";
        QVERIFY(TestEnv::writeFile(path, text));
        TCustomMainForm window(TestServices::Get());
        TRecoveryController &recovery = window.Recovery();
        QSignalSpy written(&recovery, &TRecoveryController::journalWritten);
        TEditorForm *document = window.OpenDocument(path, false, 0);
        QVERIFY(document);
        QsciScintilla *editor = document->Editor;
        editor->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "first edit\n");
        recovery.WriteNow(document);
        QRandomGenerator random(16);
        int edits = 0;
        QVERIFY(recovery.Copying(document));
        while (recovery.Copying(document)) {
            for (int i = 0; i < 4; ++i) {
                const long length = editor->SendScintilla(QsciScintillaBase::SCI_GETTEXTLENGTH);
                const unsigned long at = random.bounded(quint32(length));
                if (random.bounded(2) == 0) {
                    editor->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, at, "\xc3\xa9" "dit\n");
                } else {
                    // Now and then up to 3 MB: a removal may take whole pieces and run past the
                    // part copied.
                    const quint32 most = i == 0 && edits % 16 == 0 ? 3u << 20 : 200u;
                    editor->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, at,
                                          long(qMin<quint64>(random.bounded(most), length - at)));
                }
                ++edits;
            }
            QCoreApplication::processEvents(); // one piece
        }
        QVERIFY(edits > 20);
        const QByteArray expected = editorBytes(editor);
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, 20000);
        const TResult<TJournalDocument> journal = TRecoveryJournal::Read(recovery.JournalPath(document));
        QVERIFY(journal);
        QCOMPARE(journal.value().Text.size(), expected.size());
        QVERIFY(journal.value().Text == expected);
        // What the window's thread spent on one piece, not on the whole text.
        QVERIFY(recovery.LastCopyMicroseconds() >= 0);
        recovery.RemoveAll();
    }

    // At start: journals of an instance still running are not offered; a dead one's are, and
    // Compare shows the kept text against the file on disk while the question stays.
    void startOffersOnlyEndedRuns()
    {
        const QString path = m_dir.filePath(QStringLiteral("offered.pl"));
        QVERIFY(TestEnv::writeFile(path, "on disk\n"));
        TJournalDocument kept;
        kept.FileName = path;
        kept.Text = "kept text\n";
        kept.DiskTime = QFileInfo(path).lastModified();
        kept.Written = QDateTime::currentDateTime();
        TRecoveryFolder running(recoveryFolder());
        QVERIFY(running.Claim());
        QVERIFY(TRecoveryJournal::Write(running.JournalPath(1), kept));

        TTestPrompter prompter;
        {
            TCustomMainForm window(TestServices::Get());
            window.RestoreAtStart();
            QVERIFY(prompter.Prompts().isEmpty()); // nothing asked
            QVERIFY(window.Documents().isEmpty());
        }
        TestServices::End();

        // The same journal, left by a run that is over.
        QVERIFY(TRecoveryJournal::Write(recoveryFolder() + QStringLiteral("1-deadbeef-1.journal"), kept));
        QList<TCompareMainForm *> compared;
        prompter.OnDialogOf<TRecoveryForm>([&](TRecoveryForm &form) {
            if (form.List()->topLevelItemCount() != 1 || !form.CompareButton()->isEnabled())
                return int(QDialog::Rejected);
            form.CompareButton()->click();
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *compare = qobject_cast<TCompareMainForm *>(top))
                    compared << compare;
            return int(TRecoveryForm::rcLater);
        });
        TCustomMainForm window(TestServices::Get());
        window.RestoreAtStart();
        QCOMPARE(compared.size(), 1);
        QCOMPARE(compared.first()->Pane(0)->LineText(0), QStringLiteral("on disk"));
        QCOMPARE(compared.first()->Pane(1)->LineText(0), QStringLiteral("kept text"));
        QTRY_VERIFY(compared.first()->IsCompared());
        compared.first()->close();
        // Later: the journal stays for the next start, and nothing opened.
        QVERIFY(window.Documents().isEmpty());
        QVERIFY(QFileInfo::exists(recoveryFolder() + QStringLiteral("1-deadbeef-1.journal")));
    }

private:
    static QMdiSubWindow *SubWindowOrNull(TCustomMainForm &window, TEditorForm *document)
    {
        return window.SubWindowOf(document);
    }
};

QTEST_MAIN(tst_recoveryController)
#include "tst_recoveryController.moc"
