#include "tvMessages.h"

#include <QApplication>
#include <QMessageBox>

namespace {

TMessageBoxHandler &handler()
{
    static TMessageBoxHandler h;
    return h;
}

TMessageAnswer show(TMessageKind kind, const QString &text, const QString &title, bool withCancel = false)
{
    if (handler())
        return handler()(kind, text, title, withCancel);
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
        default: return withCancel ? TMessageAnswer::Cancel : TMessageAnswer::No;
        }
    }
    }
    return TMessageAnswer::Ok;
}

} // namespace

void ShowWarning(const QString &text, const QString &title) { show(TMessageKind::Warning, text, title); }
void ShowError(const QString &text, const QString &title) { show(TMessageKind::Error, text, title); }
void ShowInformationBox(const QString &text, const QString &title) { show(TMessageKind::Information, text, title); }
bool AskYesNo(const QString &text, const QString &title)
{
    return show(TMessageKind::Question, text, title) == TMessageAnswer::Yes;
}
TMessageAnswer AskYesNoCancel(const QString &text, const QString &title)
{
    return show(TMessageKind::Question, text, title, true);
}
void SetMessageBoxHandler(TMessageBoxHandler h) { handler() = std::move(h); }
