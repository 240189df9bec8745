/*
 * Builds the dialog for a new comparison: a bold header, one grid row per side with a read-only
 * name box and a "..." button, and Compare and Cancel buttons wired to accept and reject. Each
 * browse button opens a file question through the prompter and writes the chosen name into its own
 * box. SetStartFiles only sets where browsing begins for a box that is still empty, and File1 and
 * File2 read the boxes back.
 */
#include "Compare/tvCompareSelectForm.h"

#include "Widgets/IPrompter.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TCompareSelectForm::TCompareSelectForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Select Files"));
    auto *layout = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("Select Files"), this);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    layout->addWidget(header);

    auto *grid = new QGridLayout;
    const QString captions[2] = {QStringLiteral("1. File :"), QStringLiteral("2. File :")};
    for (int side = 0; side < 2; ++side) {
        m_file[side] = new QLineEdit(this);
        m_file[side]->setReadOnly(true);
        m_file[side]->setMinimumWidth(360);
        auto *label = new QLabel(captions[side], this);
        label->setBuddy(m_file[side]);
        auto *button = new QToolButton(this);
        button->setText(QStringLiteral("..."));
        // side is captured by value, so each button browses for its own row rather than the loop's
        // last value.
        connect(button, &QToolButton::clicked, this, [this, side] { browse(side); });
        grid->addWidget(label, side, 0);
        grid->addWidget(m_file[side], side, 1);
        grid->addWidget(button, side, 2);
    }
    layout->addLayout(grid);

    auto *buttons = new QDialogButtonBox(this);
    // Set as the default button, so Enter in the dialog triggers Compare.
    buttons->addButton(QStringLiteral("Co&mpare"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TCompareSelectForm::SetStartFiles(const QString &file1, const QString &file2)
{
    m_start[0] = file1;
    m_start[1] = file2;
}

QString TCompareSelectForm::File1() const
{
    return m_file[0]->text();
}

QString TCompareSelectForm::File2() const
{
    return m_file[1]->text();
}

void TCompareSelectForm::browse(int side)
{
    // A name already in the box wins over the start file, so browsing again starts from the last
    // pick.
    const QString start = m_file[side]->text().isEmpty() ? m_start[side] : m_file[side]->text();
    TFileQuestion question;
    question.Parent = this;
    question.Path = start;
    // value(0) takes the first picked name and yields an empty string when nothing was chosen,
    // which leaves the box unchanged.
    const QString name = Prompter().OpenFileNames(question).value(0);
    if (!name.isEmpty())
        m_file[side]->setText(name);
}
