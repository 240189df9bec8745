/*
 * Builds the main window's status-bar items in a fixed order, with sunken separators between them
 * and a stretching message label after them. SetTexts fills the items from a document's status
 * texts. SetVisible shows or hides the items and separators together, and SetMessage puts a note
 * in the message label that a single-shot timer can clear. Clicks on the position and syntax items
 * are passed on as signals, while the format and encoding items open the menus given to them.
 */
#include "tvStatusPanels.h"

#include "Documents/tvEditorForm.h"

#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

namespace {

QToolButton *makeButton(QStatusBar *bar, const char *name, int width)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setFixedWidth(width);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLabel *makeLabel(QStatusBar *bar, const char *name, int width)
{
    auto *label = new QLabel(bar);
    label->setObjectName(QLatin1String(name));
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QFrame *makeSeparator(QStatusBar *bar)
{
    auto *line = new QFrame(bar);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// Parented to the status bar, so the panels go with it; the widgets are children of the bar
// itself.
TStatusPanels::TStatusPanels(QStatusBar *bar)
    : QObject(bar)
    , m_position(makeButton(bar, "sbPosition", 100))
    , m_format(makeButton(bar, "sbFormat", 100))
    , m_encoding(makeButton(bar, "sbEncoding", 100))
    , m_editMode(makeLabel(bar, "sbEditMode", 100))
    , m_modified(makeLabel(bar, "sbModified", 100))
    , m_syntax(makeButton(bar, "sbSyntax", 180))
    , m_editorConfig(makeLabel(bar, "sbEditorConfig", 100))
    , m_message(new QLabel(bar))
    , m_messageTimer(new QTimer(this))
{
    // InstantPopup opens the menu set with SetFormatMenu or SetEncodingMenu as soon as the item is
    // pressed.
    m_format->setPopupMode(QToolButton::InstantPopup);
    m_encoding->setPopupMode(QToolButton::InstantPopup);
    m_position->setStyleSheet(QStringLiteral("QToolButton { font-family: monospace; }"));
    const QList<QWidget *> items{m_position, m_format, m_encoding, m_editMode, m_modified, m_syntax, m_editorConfig};
    // A separator goes before every item but the first, so seven items give thirteen widgets in
    // m_items.
    for (int i = 0; i < items.size(); ++i) {
        if (i > 0) {
            QFrame *separator = makeSeparator(bar);
            bar->addWidget(separator);
            m_items << separator;
        }
        bar->addWidget(items.at(i));
        m_items << items.at(i);
    }
    m_message->setObjectName(QStringLiteral("sbMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setContentsMargins(8, 0, 4, 0);
    // The message is left out of m_items, so SetVisible never hides it, and stretch 1 gives it the
    // bar's spare width.
    bar->addWidget(m_message, 1);
    m_messageTimer->setSingleShot(true);
    connect(m_messageTimer, &QTimer::timeout, m_message, &QLabel::clear);
    connect(m_position, &QToolButton::clicked, this, &TStatusPanels::positionClicked);
    connect(m_syntax, &QToolButton::clicked, this, &TStatusPanels::syntaxClicked);
}

void TStatusPanels::SetTexts(const TDocumentStatusTexts &texts)
{
    m_position->setText(texts.Position);
    m_format->setText(texts.Format);
    m_encoding->setText(texts.Encoding);
    m_encoding->setToolTip(texts.CodePage);
    m_editMode->setText(texts.EditMode);
    m_modified->setText(texts.Modified);
    m_syntax->setText(texts.Syntax);
    // Empty like "Modified" when it has nothing to say; never hidden, since the status bar hides
    // and shows its items itself around a passing message.
    m_editorConfig->setText(texts.EditorConfig.isEmpty() ? QString()
                            : texts.EditorConfigFailed  ? QStringLiteral("EditorConfig (error)")
                                                        : QStringLiteral("EditorConfig"));
    m_editorConfig->setToolTip(texts.EditorConfig);
}

void TStatusPanels::SetVisible(bool visible)
{
    // The flag is kept for IsVisible; the message label is not touched.
    m_visible = visible;
    for (QWidget *item : m_items)
        item->setVisible(visible);
}

void TStatusPanels::SetMessage(const QString &text, int milliseconds)
{
    m_message->setText(text);
    m_message->setToolTip(text);
    // Stopped first so a timeout armed for an earlier note cannot clear this one; 0 or a negative
    // time leaves the note until it is replaced.
    m_messageTimer->stop();
    if (milliseconds > 0)
        m_messageTimer->start(milliseconds);
}

void TStatusPanels::SetFormatMenu(QMenu *menu) { m_format->setMenu(menu); }
void TStatusPanels::SetEncodingMenu(QMenu *menu) { m_encoding->setMenu(menu); }
