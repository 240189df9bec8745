#pragma once

#include "editor/TRangePacker.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include <cstdint>
#include <functional>

class QsciLexer;
class QsciScintilla;

// What the page lexer (QScintilla's hypertext lexer) cannot do on its own: CSS inside <style>
// blocks and style="..." attributes is coloured with the CSS highlighter's colours, and the start
// and end markers of the sections get their marker colours. Both are drawn with two indicators
// whose value is the colour, over the lines in view; the section state at the start of each line
// is kept in a vector of packed 32-bit states (the hypertext lexer owns Scintilla's own line
// state), so an edit rescans from its line only.
class TPageOverlay : public QObject
{
    Q_OBJECT
public:
    static constexpr int cMarkerBackIndicator = 30;
    static constexpr int cTextColorIndicator = 31;

    // Colours by CSS token class and by scheme (marker background, marker foreground).
    struct TColours
    {
        std::function<QColor(int cssToken)> CssToken;
        std::function<QColor(int scheme)> MarkerBack;
        std::function<QColor(int scheme)> MarkerFore;
    };

    TPageOverlay(QsciLexer *lexer, TColours colours); // a child of the lexer
    ~TPageOverlay() override;

    // Follows the editor the lexer is set on (none: detaches).
    void AttachTo(QsciScintilla *editor);
    void EnsureAttached();
    QsciScintilla *Editor() const;

    // Paints the lines in view (and a margin) at once, unless nothing changed there.
    void Refresh();
    // The nearest line at or before "line" that starts outside every section: the page's sections
    // can be told from the text from there on.
    int LineOutsideSections(int line);

    // Colours changed: everything is drawn again.
    void Invalidate();

    static TPageOverlay *Of(const QsciLexer *lexer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OnModified(int position, int type);
    void Schedule();
    void ExtendStates(int upToLine);
    void Paint(int firstLine, int lastLine);
    void Clear();

    QPointer<QsciLexer> m_lexer;
    QPointer<QsciScintilla> m_editor;
    TColours m_colours;
    TRangePacker m_packer;
    QVector<uint32_t> m_states; // state at the start of each line, valid for the lines held
    QTimer m_timer;
    bool m_dirty = true;   // text or colours changed since the last painting
    int m_paintedFirst = 0; // the lines painted last
    int m_paintedLast = -1;
    QMetaObject::Connection m_modified;
    QMetaObject::Connection m_updated;
};
