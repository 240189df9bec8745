/*
 * Builds the HTML that the table and image inserters put into a page. Each optional attribute goes
 * through one helper that escapes its value. Both builders end by passing the text through the
 * tag-case conversion with the spec's LowerCaseTags flag, so attribute values are already escaped
 * when that pass sees them.
 */
#include "editor/tvHtmlInserters.h"

#include "util/TStringUtils.h"

namespace {
const QString cCrLf = QStringLiteral("\r\n");

// Gives ' name="value"' with a leading blank, so it can follow the tag name or another attribute
// directly.
QString attribute(const char *name, const QString &value)
{
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), EscapeAttributeValue(value));
}
} // namespace

QString EscapeAttributeValue(const QString &value)
{
    QString result;
    result.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&': result += QStringLiteral("&amp;"); break;
        case '<': result += QStringLiteral("&lt;"); break;
        case '>': result += QStringLiteral("&gt;"); break;
        case '"': result += QStringLiteral("&quot;"); break;
        // The tag-case pass treats either quote as a delimiter, so an apostrophe left bare would
        // make it take the rest of the tag for a quoted value.
        case '\'': result += QStringLiteral("&#39;"); break;
        default: result += c;
        }
    }
    return result;
}

QString BuildTableHtml(const TTableSpec &spec)
{
    // Spacing, padding and border are always written, even as 0; the other table attributes appear
    // only when set.
    QString html = QStringLiteral("<table cellspacing=\"%1\" cellpadding=\"%2\" border=\"%3\"")
                       .arg(spec.CellSpacing)
                       .arg(spec.CellPadding)
                       .arg(spec.Border);
    if (spec.Width > 0)
        html += attribute("width", QString::number(spec.Width) + spec.WidthType);
    if (spec.Height > 0)
        html += attribute("height", QString::number(spec.Height) + spec.HeightType);
    if (!spec.Alignment.isEmpty())
        html += attribute("align", spec.Alignment);
    if (!spec.Frame.isEmpty())
        html += attribute("frame", spec.Frame);
    if (!spec.Rules.isEmpty())
        html += attribute("rules", spec.Rules);
    if (spec.BgColor)
        html += attribute("bgcolor", TStringUtils::ColorToHtml(*spec.BgColor));
    if (spec.BorderColor)
        html += attribute("bordercolor", TStringUtils::ColorToHtml(*spec.BorderColor));
    html += QStringLiteral(">") + cCrLf;
    for (int row = 0; row < spec.Rows; ++row) {
        html += QStringLiteral("<tr>") + cCrLf;
        // Cells may hold fewer rows than Rows, and a row fewer texts than Cols; each missing cell
        // becomes an empty td element. Cell texts are inserted without escaping.
        const QStringList *cells = row < int(spec.Cells.size()) ? &spec.Cells[size_t(row)] : nullptr;
        for (int col = 0; col < spec.Cols; ++col) {
            const QString text = cells && col < cells->size() ? cells->at(col) : QString();
            html += QStringLiteral("\t<td>") + text + QStringLiteral("</td>") + cCrLf;
        }
        html += QStringLiteral("</tr>") + cCrLf;
    }
    html += QStringLiteral("</table>") + cCrLf;
    return TStringUtils::ConvertTagCase(html, spec.LowerCaseTags);
}

QString BuildImageHtml(const TImageSpec &spec)
{
    QString source = spec.Source;
    // Example: "img\logo.png" becomes "img/logo.png".
    source.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Width, height, border and alt are always written, even as 0 or empty, while hspace, vspace
    // and align follow only when set.
    QString html = QStringLiteral("<img") + attribute("src", source) + attribute("width", QString::number(spec.Width))
                   + attribute("height", QString::number(spec.Height)) + attribute("border", QString::number(spec.Border))
                   + attribute("alt", spec.AltText);
    if (spec.HSpace > 0)
        html += attribute("hspace", QString::number(spec.HSpace));
    if (spec.VSpace > 0)
        html += attribute("vspace", QString::number(spec.VSpace));
    if (!spec.Alignment.isEmpty())
        html += attribute("align", spec.Alignment);
    // The tag is still open here, so the conversion sees it as one; the ">" closes it afterwards.
    return TStringUtils::ConvertTagCase(html, spec.LowerCaseTags) + QStringLiteral(">");
}
