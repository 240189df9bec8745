/*
 * Builds the Go To dialog: a field of at most 21 characters, a hint about relative +/- marks, and
 * Go To and Close buttons. Go To passes non-empty text to the function given at construction and
 * then accepts; Close rejects.
 */
#include "Search/tvGotoForm.h"

#include "Widgets/tvDialogForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

TGotoForm::TGotoForm(std::function<void(const QString &)> gotoLine, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::WindowContextHelpButtonHint),
      m_gotoLine(std::move(gotoLine))
{
    setWindowTitle(QStringLiteral("Go To"));
    ApplyFormLook(this);
    auto *outer = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Goto [Line:Column]"), this);
    m_field = new QLineEdit(this);
    m_field->setMaxLength(21);
    label->setBuddy(m_field);
    outer->addWidget(label);
    outer->addWidget(m_field);
    outer->addWidget(new QLabel(QStringLiteral("You may use +/- marks to locate caret \r\nrelatively to the current position"), this));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_goto = new QPushButton(QStringLiteral("&Go To"), this);
    m_goto->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    buttons->addWidget(m_goto);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    // Enter in the field reaches the default button only, so the move runs once per Enter.
    connect(m_goto, &QPushButton::clicked, this, &TGotoForm::gotoClicked);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TGotoForm::gotoClicked()
{
    // With an empty field or no function the dialog still closes as accepted, without any move.
    if (!m_field->text().isEmpty() && m_gotoLine)
        m_gotoLine(m_field->text());
    accept();
}
