#include "Templates/tvTagCaseForm.h"

#include "util/TStringUtils.h"

#include <Qsci/qsciscintilla.h>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TTagCaseForm::TTagCaseForm(QsciScintilla *editor, QWidget *parent)
    : TDialogForm(parent)
    , m_editor(editor)
    , m_upper(new QRadioButton(QStringLiteral("Convert all tags to UPPERCASE")))
    , m_lower(new QRadioButton(QStringLiteral("Convert all tags to lowercase")))
    , m_apply(new QPushButton(QStringLiteral("&Apply"), this))
    , m_cancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setWindowTitle(QStringLiteral("Convert Case"));
    m_upper->setChecked(true);

    auto *group = new QGroupBox(this);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_upper);
    groupLayout->addWidget(m_lower);

    auto *note = new QLabel(QStringLiteral("Note: This operation cannot be undone"), this);
    note->setWordWrap(true);

    m_apply->setDefault(true);
    connect(m_apply, &QPushButton::clicked, this, [this] {
        if (m_editor)
            ConvertEditor(*m_editor, m_lower->isChecked());
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(note);
    layout->addStretch();
    layout->addLayout(buttons);
}

bool TTagCaseForm::ConvertEditor(QsciScintilla &editor, bool lower)
{
    // The conversion reads only ASCII characters and changes only ASCII letters, and in UTF-8
    // every byte of a longer sequence lies above 0x7F. So it can run on the control's UTF-8
    // buffer viewed byte for byte as Latin-1: nothing is decoded or re-encoded, every other
    // character survives exactly, and offsets in the result are the control's byte positions.
    const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETTEXTLENGTH);
    const auto *buffer = reinterpret_cast<const char *>(editor.SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    const QByteArray before(buffer, length); // a copy: the buffer moves with the first edit
    const QByteArray after = TStringUtils::ConvertTagCase(QString::fromLatin1(before), lower).toLatin1();
    Q_ASSERT(after.size() == before.size());
    if (after == before)
        return false;

    // Replacing each changed run, never the whole text, keeps markers and the caret in place;
    // the runs are only letters, so none of them spans a line break.
    editor.beginUndoAction();
    for (qsizetype i = 0; i < before.size();) {
        if (before.at(i) == after.at(i)) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < before.size() && before.at(end) != after.at(end))
            ++end;
        editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(i), static_cast<long>(end));
        editor.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(end - i),
                             after.constData() + i);
        i = end;
    }
    editor.endUndoAction();
    return true;
}
