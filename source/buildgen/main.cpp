// ambrix-buildgen: files the build writes from the program's own tables and drawings, so that
// they never drift from the program.
//   ambrix-buildgen shortcuts OUT.html      the keyboard-shortcut help page, from the command table
//   ambrix-buildgen search-index OUT.js PAGE.html...   the help's search index
//   ambrix-buildgen icon SIZE OUT.png       the program's icon at one size
#include "Host/tvActionTable.h"
#include "gui/ProductIcon.h"
#include "tvProductCommands.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdio>
#include <cstring>

namespace {

// Removes accelerator marks. A doubled ampersand is first parked as the 0x01 control character so
// that a literal ampersand survives: "Save && &Close" becomes "Save \x01 &Close", then "Save \x01
// Close", and finally "Save & Close".
QString stripAccelerator(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

QString caption(const TActionInfo &info)
{
    // A product caption listed for this action's name is used as it stands. Otherwise the table
    // caption gets the product name in place of %s and loses its accelerator marks.
    for (const TProductCaption &product : cProductCaptions)
        if (std::strcmp(product.Action, info.Name) == 0)
            return QLatin1String(product.Caption);
    return stripAccelerator(QString::fromUtf8(info.Caption).replace(QLatin1String("%s"), QLatin1String(cProductName)));
}

QString keysHtml(const QString &portable)
{
    QStringList keys;
    // Each key of a sequence such as Ctrl+Shift+F gets its own kbd element, and the elements are
    // joined again by '+'.
    for (const QString &key : portable.split(QLatin1Char('+')))
        keys << QStringLiteral("<kbd>%1</kbd>").arg(key.toHtmlEscaped());
    return keys.join(QLatin1Char('+'));
}

bool writeText(const QString &path, const QString &text)
{
    QSaveFile file(path);
    // If opening, writing or committing fails, the message names the file; QSaveFile keeps any old
    // file until commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        std::fprintf(stderr, "ambrix-buildgen: cannot write %s\n", qUtf8Printable(path));
        return false;
    }
    return true;
}

int writeShortcuts(const QString &out)
{
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Keyboard shortcuts</title>\n<link rel=\"stylesheet\" href=\"help.css\">\n</head>\n<body>\n"
        "<nav><a href=\"index.html\">Contents</a></nav>\n<h1>Keyboard shortcuts</h1>\n"
        "<p>The keys each command has when Ambrix is first installed. Change them under "
        "<b>Tools &rsaquo; Application Options &rsaquo; Key Mappings</b>; your own keys are kept in "
        "<code>keymapping.dat</code> (see <a href=\"settings.html\">Where settings live</a>).</p>\n");
    QString category;
    // Headings follow runs of equal categories in table order, so a category that appears again
    // later in the table gets a second heading and table.
    for (const TActionInfo &info : ActionTable()) {
        // Actions with no default key, or marked absent, are left out of the page.
        if (!info.Shortcut || info.Availability == TActionAvailability::aaAbsent)
            continue;
        // The heading is the part of the category after the first '-', e.g. "Main-Edit" gives
        // "Edit".
        const QString group = QString::fromUtf8(info.Category).section(QLatin1Char('-'), 1);
        if (group != category) {
            // Closes the previous group's table; the empty starting category means no table is
            // open before the first heading.
            if (!category.isEmpty())
                html += QStringLiteral("</table>\n");
            category = group;
            html += QStringLiteral("<h2>%1</h2>\n<table class=\"keys\">\n").arg(group.toHtmlEscaped());
        }
        // The cell id is the action's name, which gives each key cell a fixed anchor.
        html += QStringLiteral("<tr><td>%1</td><td id=\"%2\">%3</td></tr>\n")
                    .arg(caption(info).toHtmlEscaped(), QLatin1String(info.Name),
                         keysHtml(QLatin1String(info.Shortcut)));
    }
    // Closes the last table only if at least one row was written.
    if (!category.isEmpty())
        html += QStringLiteral("</table>\n");
    html += QStringLiteral("</body>\n</html>\n");
    return writeText(out, html) ? 0 : 1;
}

int writeSearchIndex(const QString &out, const QStringList &pages)
{
    // These static expressions are compiled once and serve every page; the title is matched
    // non-greedily in the raw HTML, before anything is stripped.
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    // Removes head, script, style and nav elements with their contents; the back-reference \1
    // makes each match end at the closing tag with the same name.
    static const QRegularExpression hidden(QStringLiteral("<(head|script|style|nav)\\b.*?</\\1>"),
                                           QRegularExpression::DotMatchesEverythingOption
                                               | QRegularExpression::CaseInsensitiveOption);
    // The remaining tags become spaces so that words on either side of a tag do not run together.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QJsonArray index;
    for (const QString &page : pages) {
        QFile file(page);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "ambrix-buildgen: cannot read %s\n", qUtf8Printable(page));
            // One unreadable page fails the whole run, and no index is written.
            return 1;
        }
        const QString html = QString::fromUtf8(file.readAll());
        QString text = html;
        text.remove(hidden).replace(tag, QStringLiteral(" "));
        // Decodes the few entities the help pages use; &rsaquo; becomes '>' as in the menu paths.
        text.replace(QLatin1String("&rsaquo;"), QLatin1String(">")).replace(QLatin1String("&amp;"), QLatin1String("&"));
        text.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"));
        text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
        // Each page gives one object: its file name without the folder, its trimmed title, and its
        // text with whitespace runs collapsed to single spaces.
        index.append(QJsonObject{
            {QStringLiteral("page"), QFileInfo(page).fileName()},
            {QStringLiteral("title"), title.match(html).captured(1).trimmed()},
            {QStringLiteral("text"), text.simplified()},
        });
    }
    // The compact JSON array is assigned to a global constant, helpIndex, so a page can load the
    // file as an ordinary script.
    const QString js = QStringLiteral("// Written by the build from the help pages.\nconst helpIndex = %1;\n")
                           .arg(QString::fromUtf8(QJsonDocument(index).toJson(QJsonDocument::Compact)));
    return writeText(out, js) ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // The application object is created before any command runs, and arguments() then gives the
    // arguments as Unicode strings.
    QGuiApplication app(argc, argv); // painting the icon wants the platform's image formats
    const QStringList args = QGuiApplication::arguments().mid(1);
    // Commands are matched by name and exact argument count; search-index needs at least one page
    // after OUT.
    if (args.size() == 2 && args[0] == QLatin1String("shortcuts"))
        return writeShortcuts(args[1]);
    if (args.size() >= 3 && args[0] == QLatin1String("search-index"))
        return writeSearchIndex(args[1], args.mid(2));
    if (args.size() == 3 && args[0] == QLatin1String("icon"))
        return ProductIconImage(args[1].toInt()).save(args[2], "PNG") ? 0 : 1;
    // Any other command line prints the usage and exits with 2, which sets it apart from the 1 of
    // a failed write.
    std::fputs("usage: ambrix-buildgen shortcuts OUT | search-index OUT PAGE... | icon SIZE OUT\n", stderr);
    return 2;
}
