#pragma once

#include <QColor>
#include <QFrame>
#include <QString>
#include <QStringList>
#include <QVector>

class QListWidget;

// One run of a completion display text with its formatting: the proposal's tags "\image{n}",
// "\color{name}" ("0": default colour), "\style{+B}" / "\style{-B}" and "\column{}".
struct TFormattedSegment
{
    QString Text;
    int Image = -1;      // picture index, for an image segment (Text empty)
    QColor Color;        // invalid: the list's text colour
    bool Bold = false;
    int Column = 0;      // the column the text belongs to
};
QVector<TFormattedSegment> ParseFormattedItem(const QString &display);
QString PlainTextOfFormatted(const QString &display);

// The call tip of a parameter hint: the item without its formatting tags, and the characters
// [highlightStart, highlightEnd) of it that are piece "piece" when the item is split at commas and
// blanks (-1 when the item has no such piece).
void ParameterHintText(const QString &item, int piece, QString &plain, int &highlightStart, int &highlightEnd);

// The pictures of the completion lists, by index (0 Perl function, 2 HTML element, 3 CSS property,
// 4 HTML attribute value, 5 HTML attribute, 7 CSS value placeholder, 8 CSS value).
QPixmap CompletionImage(int index);

// The completion list: the providers' display texts drawn with their formatting. It never takes
// the focus; the editor keeps typing and the editor services move the selection and filter it.
class TCompletionPopup : public QFrame
{
    Q_OBJECT
public:
    explicit TCompletionPopup(QWidget *parent = nullptr);

    // Fills the list; items whose insert text does not start with the filter are left out.
    void SetItems(const QStringList &display, const QStringList &insert, bool caseSensitive);
    // Returns the number of items left. The selected item stays selected while it is among them;
    // otherwise the first one is.
    int Filter(const QString &prefix);
    int Count() const;
    QStringList VisibleInsertTexts() const;
    QStringList VisibleDisplayTexts() const;
    QString CurrentInsertText() const; // empty when nothing is selected
    void MoveSelection(int delta); // stops at the first and the last item
    int PageRows() const;          // the items the list shows at once
    QListWidget *List() const { return m_list; }

private:
    QListWidget *m_list;
    QStringList m_display;
    QStringList m_insert;
    bool m_caseSensitive = false;
};
