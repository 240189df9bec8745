#pragma once

// A document host for the document-window tests: records what the document reports and
// answers the save dialog and the remote store from values the test sets. Included by the
// document tests only (header-only so that it stays beside them).

#include "Documents/IDocumentHost.h"
#include "Documents/tvEditorForm.h"
#include "Errors/tvExceptionForm.h"
#include "Widgets/tvMessages.h"
#include "gui/TestPrompter.h"

#include <Qsci/qscilexerperl.h>

#include <QFile>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class TTestRemoteStore : public IRemoteDocumentStore
{
public:
    bool succeed = true;
    QByteArray uploaded;
    QString uploadedName;
    QByteArray download;
    int uploads = 0;

    QString HostName(const QUuid &) const override { return QStringLiteral("ftp.example.test"); }
    void UploadRemoteFile(const QUuid &, const QString &remoteName, const QByteArray &bytes, TDone done) override
    {
        ++uploads;
        if (succeed) {
            uploaded = bytes;
            uploadedName = remoteName;
        }
        const bool ok = succeed;
        // Finishes later, as a network transfer does.
        QTimer::singleShot(0, [done, ok] {
            done(ok ? TResult<void>() : TResult<void>(TFailure(QStringLiteral("550 Permission denied"))));
        });
    }
    void DownloadRemoteFile(const QUuid &, const QString &, TDownloaded done) override
    {
        const QByteArray bytes = download;
        const bool ok = succeed;
        QTimer::singleShot(0, [done, ok, bytes] {
            done(ok ? TResult<QByteArray>(bytes) : TResult<QByteArray>(TFailure(QStringLiteral("550 No such file"))));
        });
    }
};

class TDocumentTestHost : public IDocumentHost
{
public:
    TDocumentSettings settings;
    QString saveAnswer;              // what the save dialog returns (empty = cancelled)
    QStringList saveDialogs;         // "folder|name" of each save dialog shown
    QStringList temporaryFiles;
    QList<TEditorForm *> activated;
    QList<TEditorForm *> closing;
    TDocumentChanges changes;
    IRemoteDocumentStore *store = nullptr;

    void DocumentChanged(TEditorForm *, TDocumentChanges c) override { changes |= c; }
    void DocumentClosing(TEditorForm *d) override { closing.append(d); }
    void ActivateDocument(TEditorForm *d) override { activated.append(d); }
    TDocumentSettings DocumentSettings() const override { return settings; }
    void AddTemporaryFile(const QString &path) override { temporaryFiles.append(path); }
    QString AskSaveFileName(const QString &folder, const QString &fileName) override
    {
        saveDialogs.append(folder + QLatin1Char('|') + fileName);
        return saveAnswer;
    }
    QsciLexer *CreateHighlighter(const QString &fileName, QObject *parent, const QString &) override
    {
        if (fileName.endsWith(QStringLiteral(".pl"), Qt::CaseInsensitive))
            return new QsciLexerPerl(parent);
        return nullptr;
    }
    QMenu *EditorContextMenu() override { return nullptr; }
    IRemoteDocumentStore *RemoteStore() override { return store; }
};

// Answers message boxes from a queue and records their texts, while it lives.
struct TMessageRecorder : TTestPrompter
{
    QStringList texts;
    QList<TMessageAnswer> answers;

    TMessageRecorder()
    {
        OnMessage = [this](TMessageKind, const QString &text, const QString &, bool) {
            texts.append(text);
            return answers.isEmpty() ? TMessageAnswer::Ok : answers.takeFirst();
        };
        // Errors that end in the error report are recorded the same way.
        OnDialogOf<TExceptionForm>([this](TExceptionForm &form) {
            texts.append(form.Error().Message);
            return int(QDialog::Accepted);
        });
    }
};

inline QByteArray ReadFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}
