/*
 * Shows one perldoc page as HTML under a bold title, in a vertical layout with no margins where
 * the browser takes all spare height. The browser never follows links by itself: a relative link
 * with a fragment scrolls within the page, and any other click does nothing. Hovering a link shows
 * its address as a tooltip.
 */
#include "Help/tvPerlDocForm.h"

#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Plain, readable defaults for what Pod::Simple::XHTML writes; the palette gives the colours.
const char *const cStyle = "pre { background: #f4f4f4; padding: 4px; } code { font-family: monospace; }"
                           "dt { font-weight: bold; margin-top: 6px; } h1 { font-size: large; }"
                           "h2 { font-size: medium; }";

} // namespace

TPerlDocForm::TPerlDocForm(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("PerlDocForm"));
    m_title->setObjectName(QStringLiteral("PerlDocTitle"));
    m_title->setContentsMargins(4, 2, 4, 2);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_browser->setObjectName(QStringLiteral("PerlDocBrowser"));
    // With automatic opening off, anchorClicked is the only path a link click takes.
    m_browser->setOpenLinks(false);
    m_browser->setFrameShape(QFrame::NoFrame);
    m_browser->document()->setDefaultStyleSheet(QLatin1String(cStyle));
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (url.isRelative() && url.hasFragment())
            m_browser->scrollToAnchor(url.fragment());
    });
    // highlighted sends an empty URL when the pointer leaves a link, which clears the tooltip.
    connect(m_browser, &QTextBrowser::highlighted, this,
            [this](const QUrl &url) { m_browser->setToolTip(url.isEmpty() ? QString() : url.toString()); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(m_browser, 1);
}

void TPerlDocForm::ShowPage(const QString &title, const QString &htmlBody)
{
    m_title->setText(title);
    m_browser->setHtml(htmlBody);
    // Moves the cursor to the start so each new page opens scrolled to the top.
    m_browser->moveCursor(QTextCursor::Start);
}

void TPerlDocForm::ShowMessage(const QString &text)
{
    // Clears the title so the message does not sit under the previous page's name.
    m_title->setText(QString());
    m_browser->setPlainText(text);
}

QString TPerlDocForm::Title() const { return m_title->text(); }
