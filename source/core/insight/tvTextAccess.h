#pragma once

#include <QString>
#include <QStringList>

// The read-only view of a document that the completion and end-tag rules need. Lines carry no
// line breaks; lines and columns count from 0, and the caret column is the number of characters
// to the left of the caret on its line, counted in UTF-16 code units (the window converts from the
// control's byte positions). The editor window implements it over its control; tests
// and the window-free rules use TStringTextAccess.
class ITextAccess
{
public:
    virtual ~ITextAccess() = default;

    virtual int LineCount() const = 0;
    virtual QString LineText(int line) const = 0;
    virtual int CaretLine() const = 0;
    virtual int CaretColumn() const = 0;

    // The character at (line, column), or a null QChar outside the text.
    QChar CharAt(int line, int column) const;
};

// A text held in memory with a caret position.
class TStringTextAccess : public ITextAccess
{
public:
    TStringTextAccess(const QStringList &lines, int caretLine, int caretColumn);
    // The text is split at line breaks (CR LF, CR or LF); "|" marks the caret and is removed.
    // Without a "|" the caret stands at the end of the text.
    static TStringTextAccess FromMarkedText(const QString &text);

    int LineCount() const override { return int(m_lines.size()); }
    QString LineText(int line) const override;
    int CaretLine() const override { return m_caretLine; }
    int CaretColumn() const override { return m_caretColumn; }

private:
    QStringList m_lines;
    int m_caretLine;
    int m_caretColumn;
};

// Walks the text backwards from the character left of the caret: the rest of the caret line, then
// every earlier line from its end. Line breaks are never visited.
class TBackwardScanner
{
public:
    explicit TBackwardScanner(const ITextAccess &text);
    // Starts so that the first Next() visits the character left of (line, column).
    TBackwardScanner(const ITextAccess &text, int line, int column);

    // Steps to the previous character; false once the start of the text is passed.
    bool Next();
    QChar Char() const { return m_lineText.at(m_column); }
    int Line() const { return m_line; }
    int Column() const { return m_column; }
    const QString &CurrentLineText() const { return m_lineText; }

private:
    const ITextAccess &m_text;
    int m_line;
    int m_column;
    QString m_lineText;
};

// Blanks and control characters: everything up to and including the space character.
inline bool IsBlankOrControl(QChar c) { return c.unicode() <= 32; }
