/*
 * Runs the export dialog for the active editor's text: it picks the targets, the file name, the
 * output format and the highlighting scheme. The constructor preselects the editor's current
 * highlighter and proposes the document's name with a .html ending. Changing the format swaps that
 * ending for the one TExportWriter gives. DoExport asks before replacing an existing file and
 * builds a styled document with BuildDocument. TExportWriter turns that document into bytes, which
 * DoExport writes to the file and/or puts on the clipboard before it accepts the dialog.
 * BuildDocument colours the text in a hidden editor and cuts it into runs of one style, recording
 * each style's colours and font flags once.
 */
#include "Printing/tvExportForm.h"

#include "Editing/tvEditorModule.h"
#include "Errors/tvExceptionForm.h"
#include "Widgets/IPrompter.h"
#include "Widgets/tvMessages.h"
#include "text/TSafeFileWriter.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The order matches the format combo box, so the format index picks the matching filter.
const char *const cFilters[] = {"HTML Documents (*.htm *.html)", "Rich Text Format (*.rtf)", "TeX Files (*.tex)"};

uint32_t rgbOf(const QColor &c)
{
    // The alpha byte is dropped, which leaves 0xRRGGBB.
    return uint32_t(c.rgb()) & 0xFFFFFF;
}

} // namespace

TExportForm::TExportForm(const QString &documentFileName, QsciScintilla *editor, QWidget *parent)
    : QDialog(parent), m_editor(editor)
{
    setWindowTitle(QStringLiteral("Export"));
    auto *layout = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("<b>Export Syntax Highlighted Code</b>"), this);
    layout->addWidget(header);

    ckFile = new QCheckBox(QStringLiteral("Export To File"), this);
    ckFile->setChecked(true);
    ckFile->setToolTip(QStringLiteral("Export syntax highlighted code to specified file"));
    ckClipboard = new QCheckBox(QStringLiteral("Export To Clipboard"), this);
    ckClipboard->setToolTip(QStringLiteral("Export syntax highlighted code to clipboard"));
    layout->addWidget(ckFile);
    layout->addWidget(ckClipboard);

    auto *form = new QFormLayout();
    auto *fileRow = new QHBoxLayout();
    edFileName = new QLineEdit(this);
    edFileName->setReadOnly(true);
    edFileName->setToolTip(QStringLiteral("Select the filename for exported code"));
    auto *browse = new QToolButton(this);
    browse->setText(QStringLiteral("..."));
    connect(browse, &QToolButton::clicked, this, &TExportForm::chooseFile);
    fileRow->addWidget(edFileName);
    fileRow->addWidget(browse);
    form->addRow(QStringLiteral("File Name"), fileRow);

    cmExportFormat = new QComboBox(this);
    cmExportFormat->addItems({QStringLiteral("HTML"), QStringLiteral("Rich Text Format (RTF)"), QStringLiteral("(La)TeX")});
    cmExportFormat->setToolTip(QStringLiteral("Select output format"));
    form->addRow(QStringLiteral("Export Format"), cmExportFormat);

    cmSyntaxScheme = new QComboBox(this);
    cmSyntaxScheme->setToolTip(QStringLiteral("Select the syntax highlighting scheme"));
    // The item whose kind equals the editor's becomes current; if none matches, the first item
    // added stays current.
    const THighlighterKind current = editor ? TEditorModule::HighlighterOf(editor) : THighlighterKind::None;
    for (const THighlighterEntry &entry : GetEditorModule().Highlighters().Entries()) {
        QString name = entry.Name;
        // Underscores in scheme names are shown as plus signs; the kind is kept as the item's data
        // for DoExport.
        cmSyntaxScheme->addItem(name.replace(QLatin1Char('_'), QLatin1Char('+')), int(entry.Kind));
        if (entry.Kind == current)
            cmSyntaxScheme->setCurrentIndex(cmSyntaxScheme->count() - 1);
    }
    form->addRow(QStringLiteral("Syntax Scheme"), cmSyntaxScheme);
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Export"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { DoExport(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    const QFileInfo info(documentFileName);
    // completeBaseName drops only the last suffix, so /src/unit.part.pas becomes
    // /src/unit.part.html.
    edFileName->setText(QFileInfo(info.absolutePath() + QLatin1Char('/') + info.completeBaseName()).absoluteFilePath()
                        + QStringLiteral(".html"));
    connect(cmExportFormat, &QComboBox::currentIndexChanged, this, &TExportForm::DoExportFormatChange);
}

void TExportForm::DoExportFormatChange()
{
    // The current ending is removed and replaced with the ending for the newly chosen format, in
    // the same folder.
    const QFileInfo info(edFileName->text());
    edFileName->setText(info.path() + QLatin1Char('/') + info.completeBaseName()
                        + TExportWriter::Extension(TExportFormat(cmExportFormat->currentIndex())));
}

void TExportForm::chooseFile()
{
    QStringList filters;
    for (const char *f : cFilters)
        filters << QString::fromLatin1(f);
    TFileQuestion question;
    question.Parent = this;
    question.Caption = QStringLiteral("Export");
    question.Path = edFileName->text();
    question.Filter = filters.join(QLatin1String(";;"));
    // The filter that matches the current format is preselected.
    question.SelectedFilter = filters.value(cmExportFormat->currentIndex());
    // The save dialog does not ask about overwriting because DoExport asks for every existing
    // file.
    question.ConfirmOverwrite = false;
    const QString name = Prompter().SaveFileName(question);
    if (!name.isEmpty())
        edFileName->setText(name);
}

bool TExportForm::DoExport()
{
    const QString fileName = edFileName->text();
    // Asked whenever the file exists, also for the clipboard alone: the user sees the same question
    // for the same name either way.
    if (QFileInfo::exists(fileName)
        && !AskYesNo(QStringLiteral("A file named %1 already exists.\r\nDo you wish to overwrite it?").arg(fileName)))
        return false;

    // With no editor or no target checked, nothing is written, yet the dialog is still accepted.
    if (m_editor && (ckFile->isChecked() || ckClipboard->isChecked())) {
        const auto format = TExportFormat(cmExportFormat->currentIndex());
        TExportDocument doc = BuildDocument(m_editor->text(), THighlighterKind(cmSyntaxScheme->currentData().toInt()),
                                            m_editor->font());
        const QByteArray data = TExportWriter::Write(format, doc);
        if (ckFile->isChecked()) {
            // If writing fails, the error is reported and the dialog stays open, so the clipboard
            // step is skipped too.
            if (const TResult<void> written = TSafeFileWriter::Write(fileName, data); !written) {
                ReportError(written.error()); // a file error: see ReportError
                return false;
            }
        }
        if (ckClipboard->isChecked()) {
            // QClipboard::setMimeData takes ownership of this object.
            auto *mime = new QMimeData();
            switch (format) {
            case TExportFormat::Html:
                mime->setHtml(QString::fromUtf8(data));
                break;
            case TExportFormat::Rtf:
                mime->setData(QStringLiteral("text/rtf"), data);
                mime->setData(QStringLiteral("application/rtf"), data);
                break;
            case TExportFormat::Tex:
                break;
            }
            // Every format also goes on the clipboard as plain text; for TeX this is its only
            // form.
            mime->setText(QString::fromUtf8(data));
            QApplication::clipboard()->setMimeData(mime);
        }
    }
    accept();
    return true;
}

TExportDocument TExportForm::BuildDocument(const QString &text, THighlighterKind kind, const QFont &font)
{
    TExportDocument doc;
    doc.FontFamily = font.family();
    // Point sizes become pixels at 96 per inch: 10 pt gives qRound(13.33), which is 13 px.
    doc.FontPixels = font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 96.0 / 72.0);

    // A hidden editor colours the text with the chosen scheme, whatever the document's own is.
    QsciScintilla scratch;
    // With the kind None, no lexer is made, so every style recorded below keeps TExportStyle's
    // default values.
    QsciLexer *lexer = kind == THighlighterKind::None ? nullptr : GetEditorModule().CreateHighlighter(kind, &scratch);
    if (lexer)
        scratch.setLexer(lexer);
    // In UTF-8 mode the positions below are byte offsets into the UTF-8 text.
    scratch.setUtf8(true);
    scratch.setText(text);
    const long length = scratch.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // Styling the whole text first makes every SCI_GETSTYLEAT below return its final style.
    scratch.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);

    // The extra byte holds the terminating NUL that SCI_GETTEXT writes; truncate removes it
    // afterwards.
    QByteArray bytes(length + 1, '\0');
    scratch.SendScintilla(QsciScintillaBase::SCI_GETTEXT, length + 1, bytes.data());
    bytes.truncate(length);

    auto styleAt = [&scratch](long pos) { return int(scratch.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos)); };
    long start = 0;
    while (start < length) {
        const int style = styleAt(start);
        long end = start + 1;
        // A run never ends inside a character's byte sequence.
        while (end < length && ((uchar(bytes.at(end)) & 0xC0) == 0x80 || styleAt(end) == style))
            ++end;
        doc.Runs.append(TStyledRun{style, QString::fromUtf8(bytes.constData() + start, end - start)});
        // Each style's look is read from the lexer only at its first run.
        if (!doc.Styles.contains(style)) {
            TExportStyle s;
            if (lexer) {
                s.Foreground = rgbOf(lexer->color(style));
                s.Background = rgbOf(lexer->paper(style));
                // A background counts only where it differs from the lexer's default paper.
                s.HasBackground = lexer->paper(style) != lexer->defaultPaper();
                s.Bold = lexer->font(style).bold();
                s.Italic = lexer->font(style).italic();
            }
            doc.Styles.insert(style, s);
        }
        start = end;
    }
    return doc;
}
