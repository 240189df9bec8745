#include "Templates/tvTagCaseForm.h"

#include "util/TStringUtils.h"

#include <Qsci/qsciscintilla.h>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QVector>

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

    // Every change the control records costs it time in proportion to the whole text, when it
    // is made and again when it is undone (it reports each one with a character offset), so one
    // replacement per changed name made a large page take minutes. The changes are therefore
    // made as few spans as possible. Deleting a line break merges the next line's markers into
    // the line before, so a span never crosses the start of a line with a marker (a bookmark,
    // the marked line): there is one span more than there are such lines among the changes.
    qsizetype first = 0;
    while (before.at(first) == after.at(first))
        ++first;
    qsizetype last = before.size() - 1;
    while (before.at(last) == after.at(last))
        --last;
    QVector<qsizetype> cuts; // starts of marked lines strictly inside [first, last]
    const long firstLine = editor.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(first));
    const long lastLine = editor.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(last));
    for (long line = editor.SendScintilla(QsciScintillaBase::SCI_MARKERNEXT, static_cast<unsigned long>(firstLine + 1), -1L);
         line >= 0 && line <= lastLine;
         line = editor.SendScintilla(QsciScintillaBase::SCI_MARKERNEXT, static_cast<unsigned long>(line + 1), -1L))
        cuts.append(editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
    cuts.append(last + 1);

    // The caret and the view stay where they were: the text keeps its length and its lines.
    const long caret = editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long anchor = editor.SendScintilla(QsciScintillaBase::SCI_GETANCHOR);
    const long firstVisible = editor.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    editor.beginUndoAction();
    qsizetype start = first;
    for (const qsizetype cut : cuts) {
        qsizetype end = cut; // the span ends at its last change before the cut
        while (end > start && before.at(end - 1) == after.at(end - 1))
            --end;
        if (end > start) {
            editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(start),
                                 static_cast<long>(end));
            editor.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(end - start),
                                 after.constData() + start);
        }
        start = cut;
        while (start <= last && before.at(start) == after.at(start))
            ++start;
    }
    editor.endUndoAction();
    editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
    editor.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(firstVisible));
    return true;
}
