#pragma once

// Unit CodeEditor.

#include "ini/TColor.h"

#include <QByteArray>
#include <QList>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlockUserData>

#include <vector>

// What a compare pane keeps beside each line's text. Lines loaded or laid out by the window carry
// one; a line created by typing or pasting gets one marked Modified when the edit happens.
class TLineObj : public QTextBlockUserData
{
public:
    TLineObj(TColor color, int number, bool modified) : LineColor(color), LineNumber(number), Modified(modified) {}

    TColor LineColor;
    int LineNumber = 0; // shown in the gutter when automatic numbering is off; 0 shows nothing
    bool Modified = false;
};

// A plain-text pane for the compare window: fixed-pitch text without wrapping, where every line
// has its own background colour and its own displayed line number, so that the window can colour
// differences and insert filler lines while each line still shows its number in its file.
// The colours are painted behind the text from the line objects, so a 100,000-line file never
// needs a format change per line.
class TCodeEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TCodeEdit(QWidget *parent = nullptr);
    ~TCodeEdit() override;

    TColor Color() const { return m_color; }
    // Lines still on the old colour follow the new one; coloured lines keep theirs.
    void SetColor(TColor color);
    TColor ModifiedLineColor() const { return m_modifiedLineColor; }
    void SetModifiedLineColor(TColor color);
    bool AutoLineNum() const { return m_autoLineNum; }
    void SetAutoLineNum(bool on);
    int GutterWidth() const { return m_gutterWidth; }
    void SetGutterWidth(int width); // ignored while numbering automatically
    int CharWidth() const;
    void SetEditorFont(const QFont &font);

    int LineCount() const;
    QString LineText(int row) const;
    // The line object of row; null outside 0 .. LineCount() - 1.
    TLineObj *GetLineObj(int row);
    // The colour the row is painted in (ModifiedLineColor for an edited row).
    TColor PaintColorAt(int row) const;

    // Loads lines (UTF-8) as a file's text: every line in Color, no edit marks, no undo history.
    void AssignLines(const QList<QByteArray> &utf8Lines);
    // Lays out rows with their colours and numbers, in the same way.
    void SetRows(const QStringList &texts, const std::vector<TColor> &colors, const std::vector<int> &numbers);
    void ClearLines();
    bool IsModified() const;
    void ClearModified();

    int TopLine() const;
    void SetTopLine(int row);
    int VisibleLineCount() const;
    int CaretY() const;
    void SetCaretXY(int column, int row);
    // Selects whole rows: from the start of first to the end of last.
    void SelectRows(int first, int last);

signals:
    void Scrolled();
    void CaretPtChange();
    void Entered();
    void Exited();
    void FileDropped(const QString &fileName);
    void LinesChanged(); // text changed by the user (typing, pasting, undo), not by loading

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    class TGutter;
    friend class TGutter;

    void paintGutter(QPaintEvent *event);
    void updateGutterWidth();
    void placeGutter();
    void onContentsChange(int position, int removed, int added);
    void loadText(const QString &text);
    static const TLineObj *peek(const QTextBlock &block);

    TGutter *m_gutter;
    TColor m_color;
    TColor m_modifiedLineColor = 0xE0E0E0;
    bool m_autoLineNum = true;
    int m_gutterWidth = 0;
    bool m_loading = false;
};
