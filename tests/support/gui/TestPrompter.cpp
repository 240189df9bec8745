/*
 * Stands in as the application's prompter for one test, answering each question through the
 * callback the test set, trying the per-class dialog answers before OnDialog, and recording every
 * question in the order it was asked.
 */
#include "TestPrompter.h"

#include <QtDebug>

// Saves the current prompter and installs this one. The destructor puts the saved one back, so
// nested test prompters must end in the reverse order of their creation.
TTestPrompter::TTestPrompter() : m_previous(&Prompter()) { SetPrompter(this); }

TTestPrompter::~TTestPrompter() { SetPrompter(m_previous); }

void TTestPrompter::setDialogAnswer(const QMetaObject *type, std::function<int(QDialog &)> answer)
{
    // Keeps at most one answer per class: a new answer replaces the old one and moves to the end
    // of the list.
    m_dialogAnswers.removeIf([type](const auto &entry) { return entry.first == type; });
    if (answer)
        m_dialogAnswers.append({type, std::move(answer)});
}

void TTestPrompter::record(TKind kind, const QString &text, bool answered)
{
    m_prompts.append({kind, text, answered});
    // Logged so that the test output shows which questions fell back to the cancel answer.
    if (!answered)
        qInfo("TTestPrompter: no answer set for \"%s\", cancelled", qPrintable(text));
}

QStringList TTestPrompter::Unanswered() const
{
    QStringList texts;
    for (const TPrompt &prompt : m_prompts)
        if (!prompt.Answered)
            texts << prompt.Text;
    return texts;
}

TMessageAnswer TTestPrompter::Message(TMessageKind kind, const QString &text, const QString &title, bool withCancel)
{
    // Recorded before the callback runs, so a question the callback asks itself comes after this
    // one in Prompts().
    record(TKind::Message, text, bool(OnMessage));
    if (OnMessage)
        return OnMessage(kind, text, title, withCancel);
    if (kind != TMessageKind::Question)
        return TMessageAnswer::Ok;
    return withCancel ? TMessageAnswer::Cancel : TMessageAnswer::No;
}

int TTestPrompter::RunDialog(QDialog &dialog)
{
    const QString name = QString::fromLatin1(dialog.metaObject()->className());
    // The first entry, in the order the answers were set, whose class the dialog inherits wins. An
    // answer set for a base class before one for a derived class therefore also takes the derived
    // dialogs.
    for (const auto &[type, answer] : m_dialogAnswers)
        if (dialog.metaObject()->inherits(type)) {
            record(TKind::Dialog, name, true);
            const auto call = answer; // the callback may replace the answers while it runs
            return call(dialog);
        }
    record(TKind::Dialog, name, bool(OnDialog));
    if (!OnDialog)
        return QDialog::Rejected;
    // Copied for the same reason as above, since the callback may reassign OnDialog while it runs.
    const auto call = OnDialog;
    return call(dialog);
}

std::optional<QColor> TTestPrompter::ChooseColor(QWidget *, const QColor &initial)
{
    record(TKind::Color, QStringLiteral("colour"), bool(OnColor));
    return OnColor ? OnColor(initial) : std::nullopt;
}

std::optional<QFont> TTestPrompter::ChooseFont(QWidget *, const QFont &initial, const QString &caption, bool)
{
    record(TKind::Font, caption.isEmpty() ? QStringLiteral("font") : caption, bool(OnFont));
    return OnFont ? OnFont(initial, caption) : std::nullopt;
}

QString TTestPrompter::ChooseFolder(QWidget *, const QString &caption, const QString &folder)
{
    record(TKind::Folder, caption.isEmpty() ? QStringLiteral("folder") : caption, bool(OnFolder));
    return OnFolder ? OnFolder(caption, folder) : QString();
}

QString TTestPrompter::SaveFileName(const TFileQuestion &question)
{
    record(TKind::SaveFile, question.Caption.isEmpty() ? QStringLiteral("save file") : question.Caption,
           bool(OnSaveFileName));
    return OnSaveFileName ? OnSaveFileName(question) : QString();
}

QStringList TTestPrompter::OpenFileNames(const TFileQuestion &question)
{
    record(TKind::OpenFiles, question.Caption.isEmpty() ? QStringLiteral("open files") : question.Caption,
           bool(OnOpenFileNames));
    return OnOpenFileNames ? OnOpenFileNames(question) : QStringList();
}

bool TTestPrompter::AskText(QWidget *, const QString &title, const QString &prompt, QString &value)
{
    record(TKind::Text, title + QStringLiteral(": ") + prompt, bool(OnText));
    return OnText ? OnText(title, prompt, value) : false;
}
