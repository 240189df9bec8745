/*
 * Drives the Code Library dock and the table and image inserter dialogs through a real main window
 * built over a temporary installation holding copies of the four library XML files. initTestCase
 * copies the files and installs one dialog handler for the whole run. init then builds a fresh
 * main window for every test, resets the tag case to lower, answers messages No, and clears the
 * per-test dialog handler and counter. Each document starts as "AB" with the caret at index 1, so
 * every expected text shows exactly what went between the two letters and where the caret ended.
 * cleanup destroys the window, which closes its documents.
 */
#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "CodeLibrary/tvLibraryCommands.h"
#include "CodeLibrary/tvLibraryForm.h"
#include "Documents/tvEditorForm.h"
#include "Inserters/tvColorButton.h"
#include "Inserters/tvGraphicExpertForm.h"
#include "Inserters/tvInserterCommands.h"
#include "Inserters/tvTableExpertForm.h"
#include "Shell/tvCustomMainForm.h"
#include "Widgets/tvDockableForm.h"
#include "Widgets/tvMessages.h"
#include "Widgets/tvToolWindows.h"
#include "TestEnv.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

// The Code Library window and the table and image inserters, driven through the main window
// against an installation in a temporary folder that holds the shipped library files.
class TestLibraryAndInserters : public QObject
{
    Q_OBJECT

    QTemporaryDir m_install;
    TTestPrompter m_prompter; // answers the windows the test opens, while the test object lives
    std::unique_ptr<TCustomMainForm> m_form;
    // Set by a test to handle the dialog a command opens; its return value becomes the dialog's
    // result. While it is null, the prompter's handler rejects every dialog, so a command that
    // opens one inserts nothing.
    std::function<int(QDialog &)> m_onDialog;
    // Counts every dialog the prompter saw since init, so a test can tell whether a command opened
    // its dialog at all (one for the table tests, none without a document).
    int m_dialogs = 0;

    // Returns the full path under the temporary installation, or an empty string when the write
    // failed.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_install.filePath(name);
        return TestEnv::writeFile(path, bytes) ? path : QString();
    }
    // A document holding "AB" with the caret between the two letters.
    TEditorForm *openDocument(const QString &name = QStringLiteral("work/page.html"))
    {
        // The file is rewritten on every call, so each test opens "AB" again even though an
        // earlier test may have edited the same path.
        TEditorForm *document = m_form->OpenDocument(write(name, "AB"), false, 0);
        if (document)
            document->Editor->setCursorPosition(0, 1);
        return document;
    }
    // Line endings are folded to "\n" so the multi-line table results compare the same under any
    // end-of-line mode of the editor.
    static QString text(TEditorForm *document) { return document->Editor->text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
    static int caretIndex(TEditorForm *document)
    {
        int line = 0, index = 0;
        // Only the column is returned, which is enough because every caret checked against it sits
        // on the document's single line.
        document->Editor->getCursorPosition(&line, &index);
        return index;
    }
    TLibraryForm *library() const { return m_form->Part<TLibraryForm>(); }
    // Finds a top-level group by its first-column text and, when item is given, a child of that
    // group with that text; the first match wins and null means either was not found. An empty
    // item returns the group itself, which the HTML rows use for elements such as "table" and
    // "br".
    static QTreeWidgetItem *find(QTreeWidget *tree, const QString &group, const QString &item = QString())
    {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *top = tree->topLevelItem(i);
            if (top->text(0) != group)
                continue;
            if (item.isEmpty())
                return top;
            for (int j = 0; j < top->childCount(); ++j)
                if (top->child(j)->text(0) == item)
                    return top->child(j);
        }
        return nullptr;
    }
    static void doubleClick(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        // The parent is expanded and the item scrolled into view first so that visualItemRect
        // gives the item's on-screen row for the clicks to land on.
        if (item->parent())
            item->parent()->setExpanded(true);
        tree->scrollToItem(item);
        tree->setCurrentItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        QVERIFY(m_install.isValid());
        // A source file that cannot be opened fails the whole test case, since every later test
        // needs all four libraries.
        for (const char *name : {"perl.xml", "html.xml", "css.xml", "javascript.xml"}) {
            QFile source(TestEnv::sourceDir() + QStringLiteral("/data/") + QLatin1String(name));
            QVERIFY(source.open(QIODevice::ReadOnly));
            QVERIFY(!write(QStringLiteral("data/") + QLatin1String(name), source.readAll()).isEmpty());
        }
        QVERIFY(QDir().mkpath(m_install.filePath(QStringLiteral("template"))));
        QCOMPARE(SetUpFolders(m_install.filePath(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
        // Installed once; it counts the dialog and passes it to whatever m_onDialog the current
        // test set.
        m_prompter.OnDialog = [this](QDialog &d) {
            ++m_dialogs;
            return m_onDialog ? m_onDialog(d) : int(QDialog::Rejected);
        };
    }
    void init()
    {
        TestServices::Get();
        m_onDialog = nullptr;
        m_dialogs = 0;
        GetConfiguration().TagCase = 0;
        m_prompter.OnMessage = [](TMessageKind, const QString &, const QString &, bool) { return TMessageAnswer::No; };
        m_form = std::make_unique<TCustomMainForm>(TestServices::Get());
        m_form->show();
        // The dock is shown so the library tree is laid out and the mouse clicks in doubleClick
        // reach visible rows.
        if (TDockableForm *dock = m_form->ToolWindows()->Find(QStringLiteral("CodeLibrary")))
            dock->show();
    }
    void cleanup()
    {
        m_form.reset();
        GetConfiguration().TagCase = 0;
    }

    // Each row gives the library's position in the combo box, its caption, a group in its tree and
    // an entry inside that group.
    void libraryListsTheFourFiles_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("item");
        QTest::newRow("perl") << 0 << "Perl Builtin Functions" << "Functions for SCALARs or strings" << "lc";
        QTest::newRow("html") << 1 << "HTML 4.01 Elements/Attributes" << "table" << "cellpadding";
        QTest::newRow("css") << 2 << "CSS Level 2 Properties" << "Box model" << "margin-left";
        QTest::newRow("javascript") << 3 << "JavaScript" << "Math" << "abs";
    }
    void libraryListsTheFourFiles()
    {
        QFETCH(int, index);
        QFETCH(QString, caption);
        QFETCH(QString, group);
        QFETCH(QString, item);
        TLibraryForm *form = library();
        QVERIFY(form);
        // The library lives in the main window's own dock.
        QCOMPARE(m_form->ToolWindows()->Find(QStringLiteral("CodeLibrary"))->widget(), form);
        QCOMPARE(form->CmbxLibrary->count(), 4);
        QCOMPARE(form->CmbxLibrary->itemText(index), caption);
        form->CmbxLibrary->setCurrentIndex(index);
        QVERIFY(form->LibraryTree->topLevelItemCount() > 3);
        QVERIFY(find(form->LibraryTree, group));
        QVERIFY(find(form->LibraryTree, group, item));
        // Entries are leaves: a library's values never appear as children of an entry.
        QCOMPARE(find(form->LibraryTree, group, item)->childCount(), 0); // values are not listed
    }

    void perlEntryShowsItsParameters()
    {
        TLibraryForm *form = library();
        QTreeWidgetItem *print = find(form->LibraryTree, QStringLiteral("Input and output functions"), QStringLiteral("print"));
        QVERIFY(print);
        form->LibraryTree->setCurrentItem(print);
        // Selecting an entry shows its name followed by its parameters from the library file.
        QCOMPARE(form->HintLabel->text(), QStringLiteral("print (FILEHANDLE LIST)"));
    }

    void doubleClickInserts_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("caret");
        // The caret is 1 plus the inserted length, except where it is placed inside: "print()"
        // puts it at 1 + 6 = 7, between the parentheses, and "<table></table>" at 1 + 7 = 8,
        // between the tags. The others land after the text: "<br>" gives 5, "border" 7,
        // "margin-top: " 13 and "Math.abs" 9.
        QTest::newRow("perl print") << 0 << "Input and output functions" << "print" << "Aprint()B" << 7;
        QTest::newRow("html element with end tag") << 1 << "table" << "" << "A<table></table>B" << 8;
        QTest::newRow("html element without") << 1 << "br" << "" << "A<br>B" << 5;
        QTest::newRow("html attribute") << 1 << "table" << "border" << "AborderB" << 7;
        QTest::newRow("css property") << 2 << "Box model" << "margin-top" << "Amargin-top: B" << 13;
        QTest::newRow("javascript member") << 3 << "Math" << "abs" << "AMath.absB" << 9;
    }
    void doubleClickInserts()
    {
        QFETCH(int, index);
        QFETCH(QString, group);
        QFETCH(QString, item);
        QFETCH(QString, expected);
        QFETCH(int, caret);
        TEditorForm *document = openDocument();
        QVERIFY(document);
        TLibraryForm *form = library();
        form->CmbxLibrary->setCurrentIndex(index);
        QTreeWidgetItem *node = find(form->LibraryTree, group, item);
        QVERIFY(node);
        doubleClick(form->LibraryTree, node);
        QCOMPARE(text(document), expected);
        QCOMPARE(caretIndex(document), caret);
    }

    void groupOrNoDocumentChangesNothing()
    {
        TLibraryForm *form = library();
        QTreeWidgetItem *group = find(form->LibraryTree, QStringLiteral("Input and output functions"));
        QTreeWidgetItem *print = find(form->LibraryTree, QStringLiteral("Input and output functions"), QStringLiteral("print"));
        QVERIFY(group && print);
        // No document was opened in this test, so inserting reports failure.
        QVERIFY(!form->InsertItem(print)); // no document open

        TEditorForm *document = openDocument();
        QVERIFY(document);
        // Selects both letters, so the group double-click can be shown to keep the selection and
        // the entry double-click to replace it.
        document->Editor->setSelection(0, 0, 0, 2);
        const bool wasExpanded = group->isExpanded();
        doubleClick(form->LibraryTree, group);
        QCOMPARE(text(document), QStringLiteral("AB"));
        QVERIFY(document->Editor->hasSelectedText());
        QCOMPARE(group->isExpanded(), !wasExpanded); // the double-click opens or closes the group

        // With a selection an entry replaces it.
        doubleClick(form->LibraryTree, print);
        QCOMPARE(text(document), QStringLiteral("print()"));
    }

    void patternFiltersAndClearingCollapses()
    {
        TLibraryForm *form = library();
        QTreeWidget *tree = form->LibraryTree;
        QTreeWidgetItem *io = find(tree, QStringLiteral("Input and output functions"));
        QTreeWidgetItem *scalars = find(tree, QStringLiteral("Functions for SCALARs or strings"));
        QVERIFY(io && scalars);
        // The pattern matches without regard to case at the start of an entry name: "PRI" keeps
        // print and printf, hides read, and hides every group left with no visible entry.
        QTest::keyClicks(form->EdtPattern, QStringLiteral("PRI"));
        QVERIFY(!io->isHidden());
        QVERIFY(io->isExpanded());
        QVERIFY(!find(tree, io->text(0), QStringLiteral("print"))->isHidden());
        QVERIFY(!find(tree, io->text(0), QStringLiteral("printf"))->isHidden());
        QVERIFY(find(tree, io->text(0), QStringLiteral("read"))->isHidden());
        QVERIFY(scalars->isHidden()); // no function there begins with "pri"

        // Clearing the box shows every group and entry again and collapses all the groups.
        form->EdtPattern->clear();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *top = tree->topLevelItem(i);
            QVERIFY(!top->isHidden());
            QVERIFY(!top->isExpanded());
            for (int j = 0; j < top->childCount(); ++j)
                QVERIFY(!top->child(j)->isHidden());
        }

        // Another library comes unfiltered even with a pattern in the box.
        QTest::keyClicks(form->EdtPattern, QStringLiteral("zzz"));
        QVERIFY(io->isHidden());
        // Switching libraries rebuilds the tree without applying the "zzz" still typed in the box.
        form->CmbxLibrary->setCurrentIndex(3);
        QVERIFY(!find(tree, QStringLiteral("Math"))->isHidden());
    }

    void missingLibraryFileKeepsTheTree()
    {
        QTemporaryDir data;
        QFile perl(data.filePath(QStringLiteral("perl.xml")));
        QVERIFY(perl.open(QIODevice::WriteOnly));
        perl.write("<perl><group c=\"G\"><function n=\"f\" p=\"()\"/></group></perl>");
        perl.close();
        // A form built on its own over a folder that holds only perl.xml, with a callback that
        // yields null.
        TLibraryForm form(data.path(), [] { return nullptr; });
        QCOMPARE(form.LibraryTree->topLevelItemCount(), 1);
        // Selecting a library whose file is missing leaves the previous library's tree in place
        // instead of emptying it.
        form.CmbxLibrary->setCurrentIndex(1); // html.xml is missing
        QCOMPARE(form.LibraryTree->topLevelItemCount(), 1);
        QCOMPARE(form.LibraryTree->topLevelItem(0)->text(0), QStringLiteral("G"));
    }

    void tableInsertedAtCaret_data()
    {
        QTest::addColumn<int>("tagCase");
        QTest::addColumn<QString>("expected");
        // Three rows of one column with only the first cell filled; the width typed as 250 comes
        // out as 100 with "%". With tag case 1 the tag and attribute names are upper-cased but the
        // values are not.
        QTest::newRow("lower") << 0
                               << "A<table cellspacing=\"0\" cellpadding=\"2\" border=\"0\" width=\"100%\" bordercolor=\"#FF0000\">\n"
                                  "<tr>\n\t<td>First Cell</td>\n</tr>\n<tr>\n\t<td></td>\n</tr>\n<tr>\n\t<td></td>\n</tr>\n"
                                  "</table>\nB";
        QTest::newRow("upper") << 1
                               << "A<TABLE CELLSPACING=\"0\" CELLPADDING=\"2\" BORDER=\"0\" WIDTH=\"100%\" BORDERCOLOR=\"#FF0000\">\n"
                                  "<TR>\n\t<TD>First Cell</TD>\n</TR>\n<TR>\n\t<TD></TD>\n</TR>\n<TR>\n\t<TD></TD>\n</TR>\n"
                                  "</TABLE>\nB";
    }
    void tableInsertedAtCaret()
    {
        QFETCH(int, tagCase);
        QFETCH(QString, expected);
        GetConfiguration().TagCase = tagCase;
        TEditorForm *document = openDocument();
        QVERIFY(document);
        // Fills the table dialog as a user would, presses Apply and returns the dialog's own
        // result, so acceptance depends on the Apply button and not on the handler.
        m_onDialog = [](QDialog &d) {
            auto *form = qobject_cast<TTableExpertForm *>(&d);
            if (!form)
                return int(QDialog::Rejected);
            form->show();
            form->RowCount->setValue(3);
            form->ColCount->setValue(1);
            form->WidthType->setCurrentText(QStringLiteral("%"));
            form->WidthEdit->setValue(250); // held to 100 while "%" is chosen
            form->CellPadding->setValue(2);
            form->BorderColor->SetColor(0x0000FFu);
            form->Grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("First Cell")));
            QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("ApplyButton")), Qt::LeftButton);
            return form->result();
        };
        m_form->Action(QStringLiteral("acInsertTable"))->trigger();
        // Exactly one dialog: the table command opened the expert once and nothing else prompted.
        QCOMPARE(m_dialogs, 1);
        QCOMPARE(text(document), expected);
    }

    void tableGridFollowsCountsAndCancelInsertsNothing()
    {
        TEditorForm *document = openDocument();
        QVERIFY(document);
        // The grid starts at two rows by two columns and follows the count spin boxes; with "px"
        // the width keeps 800. The negative values make the dialog count as not accepted.
        m_onDialog = [](QDialog &d) {
            auto *form = qobject_cast<TTableExpertForm *>(&d);
            if (!form)
                return int(QDialog::Rejected);
            if (form->Grid->rowCount() != 2 || form->Grid->columnCount() != 2)
                return -1;
            form->RowCount->setValue(4);
            form->ColCount->setValue(5);
            if (form->Grid->rowCount() != 4 || form->Grid->columnCount() != 5)
                return -2;
            form->WidthType->setCurrentText(QStringLiteral("px"));
            form->WidthEdit->setValue(800);
            if (form->WidthEdit->value() != 800)
                return -3;
            // Cancel leaves the dialog rejected, so the document must still read "AB".
            QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("CancelButton")), Qt::LeftButton);
            return form->result();
        };
        m_form->Action(QStringLiteral("acInsertTable"))->trigger();
        QCOMPARE(m_dialogs, 1);
        QCOMPARE(text(document), QStringLiteral("AB"));
    }

    void imageSizeReadFromFile_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << QByteArray("png");
        QTest::newRow("jpeg") << QByteArray("jpg");
        QTest::newRow("bmp") << QByteArray("bmp");
    }
    void imageSizeReadFromFile()
    {
        QFETCH(QByteArray, format);
        // Skips formats whose image writer plugin this Qt build lacks, since the picture could not
        // be created.
        if (!QImageWriter::supportedImageFormats().contains(format))
            QSKIP("this Qt cannot write the format");
        const QString picture = m_install.filePath(QStringLiteral("work/pics/logo.") + QString::fromLatin1(format));
        QDir().mkpath(QFileInfo(picture).absolutePath());
        // The 120 by 80 size is what the dialog must read back into its width and height fields.
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(picture, format.constData()));
        // A file with an image extension but no image in it.
        const QString garbage = write(QStringLiteral("work/pics/broken.png"), "not a picture");

        TEditorForm *document = openDocument();
        QVERIFY(document);
        const QString relative = QStringLiteral("pics/logo.") + QString::fromLatin1(format);
        QString seen;
        // Typing the absolute path fills width, height and alt from the picture, and the path is
        // shown relative to the document's folder: "work/pics/logo.png" becomes "pics/logo.png"
        // beside "work/page.html". seen records these fields at that point.
        m_onDialog = [&](QDialog &d) {
            auto *form = qobject_cast<TGraphicExpertForm *>(&d);
            if (!form)
                return int(QDialog::Rejected);
            form->FileNameEdit->setText(picture);
            seen = QStringLiteral("%1|%2|%3|%4").arg(form->FileNameEdit->text()).arg(form->WidthEdit->value())
                       .arg(form->HeightEdit->value()).arg(form->AltText->text());
            // An unreadable file leaves everything as the good one set it.
            form->FileNameEdit->setText(garbage);
            // The relative path names the same picture, so the size read earlier stays.
            form->FileNameEdit->setText(relative);
            form->HSpaceEdit->setValue(5);
            form->AlignEdit->setCurrentText(QStringLiteral("left"));
            QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("OkButton")), Qt::LeftButton);
            return form->result();
        };
        m_form->Action(QStringLiteral("acInsertGraphics"))->trigger();
        // The recorded fields read as relative path, width 120, height 80 and the file name as alt
        // text.
        QCOMPARE(seen, relative + QStringLiteral("|120|80|logo.") + QString::fromLatin1(format));
        QCOMPARE(text(document), QStringLiteral("A<img src=\"%1\" width=\"120\" height=\"80\" border=\"0\" alt=\"logo.%2\""
                                                " hspace=\"5\" align=\"left\">B")
                                     .arg(relative, QString::fromLatin1(format)));
    }

    void imageNeedsADocument()
    {
        // With no document open the image command opens no dialog.
        m_form->Action(QStringLiteral("acInsertGraphics"))->trigger();
        QCOMPARE(m_dialogs, 0);
    }
};

QTEST_MAIN(TestLibraryAndInserters)
#include "tst_libraryAndInserters.moc"
