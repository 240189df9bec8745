/*
 * Provides the process-wide prompter switch and the desktop prompter, which answers each question
 * with the matching Qt standard dialog. Prompter() returns the installed prompter when one is set
 * and the static desktop instance otherwise. SetPrompter only stores the pointer, so ownership
 * stays with the caller. Each desktop method turns a cancelled dialog into the empty or absent
 * result that IPrompter promises, and message boxes take the application's active window as
 * parent.
 */
#include "IPrompter.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {

// Stateless, so it may live as long as the process: it makes its windows only when asked.
TDesktopPrompter g_desktop;
IPrompter *g_prompter = nullptr;

} // namespace

// Checked on every call, so a prompter installed later answers the next question.
IPrompter &Prompter() { return g_prompter ? *g_prompter : g_desktop; }

// Passing null brings back the desktop prompter.
void SetPrompter(IPrompter *prompter) { g_prompter = prompter; }

TMessageAnswer TDesktopPrompter::Message(TMessageKind kind, const QString &text, const QString &title, bool withCancel)
{
    // When no window of the application is active, the box opens without a parent.
    QWidget *parent = QApplication::activeWindow();
    switch (kind) {
    case TMessageKind::Warning:
        QMessageBox::warning(parent, title, text);
        return TMessageAnswer::Ok;
    case TMessageKind::Error:
        QMessageBox::critical(parent, title, text);
        return TMessageAnswer::Ok;
    case TMessageKind::Information:
        QMessageBox::information(parent, title, text);
        return TMessageAnswer::Ok;
    case TMessageKind::Question: {
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
        if (withCancel)
            buttons |= QMessageBox::Cancel;
        switch (QMessageBox::question(parent, title, text, buttons)) {
        case QMessageBox::Yes: return TMessageAnswer::Yes;
        case QMessageBox::No: return TMessageAnswer::No;
        // Any other result, such as closing the box without a button, becomes Cancel when a Cancel
        // button was offered, or No otherwise.
        default: return withCancel ? TMessageAnswer::Cancel : TMessageAnswer::No;
        }
    }
    }
    // Reached only for a kind value outside the four enumerators.
    return TMessageAnswer::Ok;
}

// exec blocks in a local event loop until the dialog closes.
int TDesktopPrompter::RunDialog(QDialog &dialog) { return dialog.exec(); }

std::optional<QColor> TDesktopPrompter::ChooseColor(QWidget *parent, const QColor &initial)
{
    const QColor chosen = QColorDialog::getColor(initial, parent);
    // Qt's colour dialog returns an invalid colour on cancel, and that is what marks cancel here.
    return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
}

std::optional<QFont> TDesktopPrompter::ChooseFont(QWidget *parent, const QFont &initial, const QString &caption,
                                                  bool fixedPitchOnly)
{
    // On cancel, Qt's font dialog returns the initial font, so only ok tells a choice apart from
    // cancel.
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, parent, caption,
                                              fixedPitchOnly ? QFontDialog::MonospacedFonts
                                                             : QFontDialog::FontDialogOptions());
    return ok ? std::optional<QFont>(chosen) : std::nullopt;
}

QString TDesktopPrompter::ChooseFolder(QWidget *parent, const QString &caption, const QString &folder)
{
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

QString TDesktopPrompter::SaveFileName(const TFileQuestion &question)
{
    // The static save helper has no default-suffix parameter, so a dialog object is built instead.
    QFileDialog dialog(question.Parent, question.Caption, question.Path, question.Filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!question.SelectedFilter.isEmpty())
        dialog.selectNameFilter(question.SelectedFilter);
    if (!question.DefaultSuffix.isEmpty())
        dialog.setDefaultSuffix(question.DefaultSuffix);
    // The options are negated because the question states what to do and the options state what
    // not to do.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !question.ConfirmOverwrite);
    dialog.setOption(QFileDialog::DontResolveSymlinks, !question.ResolveSymlinks);
    // The emptiness check comes before first(), so an accepted dialog with no files gives an empty
    // string.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                    : QString();
}

QStringList TDesktopPrompter::OpenFileNames(const TFileQuestion &question)
{
    const QFileDialog::Options options =
        question.ResolveSymlinks ? QFileDialog::Options() : QFileDialog::Options(QFileDialog::DontResolveSymlinks);
    // A copy, because the static helpers write the chosen filter back into it; that choice is not
    // returned.
    QString selected = question.SelectedFilter;
    if (question.Multiple)
        return QFileDialog::getOpenFileNames(question.Parent, question.Caption, question.Path, question.Filter,
                                             &selected, options);
    const QString name = QFileDialog::getOpenFileName(question.Parent, question.Caption, question.Path,
                                                      question.Filter, &selected, options);
    // An empty name means cancel; otherwise the single name becomes a one-element list.
    return name.isEmpty() ? QStringList() : QStringList{name};
}

bool TDesktopPrompter::AskText(QWidget *parent, const QString &title, const QString &prompt, QString &value)
{
    bool ok = false;
    // Qt returns an empty string on cancel, so value is cleared even when false comes back.
    value = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, value, &ok);
    return ok;
}
