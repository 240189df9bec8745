/*
 * Reads and writes the stored text of header and footer items, and expands their macros for one
 * page. Store writes each item as its text, a comma and an alignment name, escapes backslash and
 * semicolon, and joins the items with ";". Parse reads this back into items. Expand replaces the
 * macro names in one pass, using the page context and the default locale.
 */
#include "export/THeaderFooter.h"

#include <QLocale>

namespace {

QString alignName(THeaderFooterItem::Alignment a)
{
    switch (a) {
    case THeaderFooterItem::Center:
        return QStringLiteral("center");
    case THeaderFooterItem::Right:
        return QStringLiteral("right");
    case THeaderFooterItem::Left:
        break;
    }
    return QStringLiteral("left");
}

} // namespace

QList<THeaderFooterItem> THeaderFooter::Parse(const QString &stored)
{
    // Split at unescaped ";" and unescape.
    QStringList parts;
    QString current;
    bool any = false;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QChar c = stored.at(i);
        // any turns true with the first character. An empty string gives no parts at all, while
        // ";" gives two empty parts that are then skipped.
        any = true;
        // A backslash takes the next character literally, so "\;" keeps a semicolon inside the
        // text. A backslash as the very last character is kept as it is.
        if (c == QLatin1Char('\\') && i + 1 < stored.size()) {
            current += stored.at(++i);
        } else if (c == QLatin1Char(';')) {
            parts.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (any)
        parts.append(current);

    QList<THeaderFooterItem> items;
    for (const QString &part : std::as_const(parts)) {
        if (part.isEmpty())
            continue;
        THeaderFooterItem item;
        // The split uses the last comma, so the text may hold commas. "a,b,right" gives the text
        // "a,b" aligned right, while "a,b" has no alignment word and stays whole, on the left.
        const qsizetype comma = part.lastIndexOf(QLatin1Char(','));
        const QString align = comma >= 0 ? part.mid(comma + 1).trimmed().toLower() : QString();
        if (align == QLatin1String("left") || align == QLatin1String("center") || align == QLatin1String("right")) {
            item.Text = part.left(comma);
            item.Align = align == QLatin1String("center") ? THeaderFooterItem::Center
                         : align == QLatin1String("right") ? THeaderFooterItem::Right
                                                           : THeaderFooterItem::Left;
        } else {
            item.Text = part; // no alignment given: the whole part is text, on the left
        }
        items.append(item);
    }
    return items;
}

QString THeaderFooter::Store(const QList<THeaderFooterItem> &items)
{
    QStringList parts;
    for (const THeaderFooterItem &item : items) {
        QString text = item.Text;
        text.replace(QLatin1String("\\"), QLatin1String("\\\\"));
        text.replace(QLatin1String(";"), QLatin1String("\\;"));
        parts.append(text + QLatin1Char(',') + alignName(item.Align));
    }
    return parts.join(QLatin1Char(';'));
}

QString THeaderFooter::Expand(const QString &text, const THeaderFooterContext &context)
{
    // Uses the default locale, so $DATE$ and $TIME$ follow the user's short formats.
    const QLocale locale;
    const struct
    {
        const char *macro;
        QString value;
    } macros[] = {
        {"$TITLE$", context.Title},
        {"$PAGENUM$", QString::number(context.Page)},
        {"$PAGECOUNT$", QString::number(context.PageCount)},
        {"$DATE$", locale.toString(context.Now.date(), QLocale::ShortFormat)},
        {"$TIME$", locale.toString(context.Now.time(), QLocale::ShortFormat)},
    };
    // One left-to-right pass, so a title that itself holds "$PAGENUM$" is not expanded again.
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        bool matched = false;
        if (text.at(i) == QLatin1Char('$')) {
            for (const auto &m : macros) {
                const QLatin1String name(m.macro);
                // Names match in any case, so "$pagenum$" also expands. A "$" that starts no macro
                // is copied as is, and scanning goes on at the next character.
                if (text.mid(i, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                    out += m.value;
                    i += name.size();
                    matched = true;
                    break;
                }
            }
        }
        if (!matched)
            out += text.at(i++);
    }
    return out;
}
