/*
 * Builds the modal "Confirm Replace" question for one occurrence: a question icon, the quoted
 * search text and four buttons. Each button ends the dialog through done() with its own TAnswer
 * code, so the caller reads the answer straight from the modal result. Button maps an answer back
 * to its button, and Text returns the question as shown.
 */
#include "Search/tvConfirmationForm.h"

#include "Widgets/tvDialogForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TConfirmationForm::TConfirmationForm(const QString &searchText, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Confirm Replace"));
    ApplyFormLook(this);
    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    // Plain text format shows a search text such as "<b>" literally instead of rendering it as
    // markup.
    m_text = new QLabel(QStringLiteral("Replace this occurence of \"%1\"?").arg(searchText), this);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(m_text, 1);
    outer->addLayout(top);
    auto *buttons = new QHBoxLayout;
    m_yes = new QPushButton(QStringLiteral("&Yes"), this);
    m_no = new QPushButton(QStringLiteral("&No"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_yesToAll = new QPushButton(QStringLiteral("Yes to &All"), this);
    // Yes is the default button, so Enter replaces the occurrence.
    m_yes->setDefault(true);
    for (QPushButton *b : {m_yes, m_no, m_cancel, m_yesToAll})
        buttons->addWidget(b);
    outer->addLayout(buttons);
    connect(m_yes, &QPushButton::clicked, this, [this] { done(Yes); });
    connect(m_no, &QPushButton::clicked, this, [this] { done(No); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(Cancel); });
    connect(m_yesToAll, &QPushButton::clicked, this, [this] { done(YesToAll); });
    // The client area is 332 x 98; the layout may grow it for larger fonts.
    resize(332, 98);
    // adjustSize lets the layout choose its size hint; the next resize keeps at least 332 x 98,
    // e.g. a hint of 300 x 120 ends as 332 x 120.
    adjustSize();
    resize(qMax(width(), 332), qMax(height(), 98));
}

QPushButton *TConfirmationForm::Button(TAnswer answer) const
{
    // Cancel, and any value outside the four answers, falls through to the cancel button.
    switch (answer) {
    case Yes:
        return m_yes;
    case No:
        return m_no;
    case YesToAll:
        return m_yesToAll;
    case Cancel:
        break;
    }
    return m_cancel;
}

QString TConfirmationForm::Text() const { return m_text->text(); }
