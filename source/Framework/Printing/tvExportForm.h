#pragma once

#include "editor/tvHighlighterTable.h"
#include "export/TExportWriter.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFont;
class QLineEdit;
class QsciScintilla;

// Writes the active document's text with syntax colouring as HTML, RTF or TeX, to a file, to the
// clipboard or both. Created for one use.
class TExportForm : public QDialog
{
    Q_OBJECT

public:
    TExportForm(const QString &documentFileName, QsciScintilla *editor, QWidget *parent = nullptr);

    QCheckBox *ckFile = nullptr;
    QCheckBox *ckClipboard = nullptr;
    QLineEdit *edFileName = nullptr;
    QComboBox *cmExportFormat = nullptr;
    QComboBox *cmSyntaxScheme = nullptr; // item data: the highlighter kind

    // The text coloured by the highlighter of the kind (None: one plain style), in the given font.
    static TExportDocument BuildDocument(const QString &text, THighlighterKind kind, const QFont &font);

public slots:
    void DoExportFormatChange();
    // Asks before replacing an existing file; true when the dialog was accepted.
    bool DoExport();

private:
    void chooseFile();

    QsciScintilla *m_editor;
};
