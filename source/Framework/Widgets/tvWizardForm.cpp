/*
 * Builds a dialog whose vertical layout holds a fixed-height header above an empty content widget
 * that takes all remaining height. The header is a private widget that paints a vertical gradient
 * from the palette's Highlight colour to its Base colour. It carries a bold caption, a
 * word-wrapped comment and a large glyph drawn in the highlighted-text colour. The setters and
 * getters only forward to the two labels.
 */
#include "tvWizardForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {

class TWizardHeader : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The gradient runs from y 0 to the current height, so it always spans the whole header.
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, palette().color(QPalette::Highlight));
        gradient.setColorAt(1, palette().color(QPalette::Base));
        painter.fillRect(rect(), gradient);
    }
};

} // namespace

TWizardForm::TWizardForm(QWidget *parent)
    : TDialogForm(parent)
    , m_header(new TWizardHeader(this))
    , m_caption(new QLabel(m_header))
    , m_comment(new QLabel(m_header))
    , m_content(new QWidget(this))
{
    m_header->setFixedHeight(cHeaderHeight);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_comment->setWordWrap(true);

    auto *glyph = new QLabel(m_header);
    QFont big = glyph->font();
    big.setPointSize(26);
    big.setBold(true);
    glyph->setFont(big);
    glyph->setText(QStringLiteral("\u2726"));
    QPalette glyphPalette = glyph->palette();
    // The glyph's text colour is taken from the dialog's palette so it contrasts with the
    // Highlight end of the gradient.
    glyphPalette.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));
    glyph->setPalette(glyphPalette);

    auto *texts = new QVBoxLayout;
    texts->addWidget(m_caption);
    // Stretch 1 gives the comment the spare height, which keeps the caption at the top.
    texts->addWidget(m_comment, 1);
    auto *headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(10, 6, 10, 6);
    headerLayout->addLayout(texts, 1);
    headerLayout->addWidget(glyph);

    auto *layout = new QVBoxLayout(this);
    // Zero margins and spacing let the header's gradient reach the dialog's edges and meet the
    // content area.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_content, 1);
}

void TWizardForm::setHeaderCaption(const QString &text) { m_caption->setText(text); }
void TWizardForm::setHeaderComment(const QString &text) { m_comment->setText(text); }
QString TWizardForm::headerCaption() const { return m_caption->text(); }
QString TWizardForm::headerComment() const { return m_comment->text(); }
