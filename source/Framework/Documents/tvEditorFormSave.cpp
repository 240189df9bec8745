// Saving, backups and run copies of a document window.
#include "Documents/tvEditorForm.h"

#include "Errors/tvExceptionForm.h"
#include "Widgets/tvMessages.h"
#include "text/TQueryString.h"
#include "text/TSafeFileWriter.h"
#include "util/TStringUtils.h"

#include <Qsci/qsciscintilla.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <utility>

QString TEditorForm::KeepItHint() { return QStringLiteral("Choose UTF8 under File Encoding to keep it."); }

TTextFormat TEditorForm::SaveFormat(bool remote) const
{
    TTextFormat format;
    format.Encoding = m_encoding;
    format.WithBom = m_withBom && m_encoding != teAnsi;
    format.CodePage = m_codePage;
    // A text without an edit goes back with the breaks it came with, line by line; otherwise a
    // local file gets the format's break on every line and a server LF.
    const bool asLoaded = m_textAsLoaded && !Editor->isModified();
    if (remote) {
        format.LineFormat = asLoaded ? m_loadedFormat : int(lfUnix);
        if (asLoaded)
            format.LineBreaks = m_loadedBreaks;
    } else {
        format.LineFormat = m_lineFormat;
        if (asLoaded && m_lineFormat == m_loadedFormat)
            format.LineBreaks = m_loadedBreaks;
    }
    return format;
}

TResult<QByteArray> TEditorForm::FileBytes() const { return TTextFileCodec::Encode(EditorUtf8(), SaveFormat(false)); }

TResult<QByteArray> TEditorForm::RemoteBytes() const { return TTextFileCodec::Encode(EditorUtf8(), SaveFormat(true)); }

TResult<void> TEditorForm::SaveToFile(const QString &name) const
{
    TResult<QByteArray> bytes = FileBytes();
    if (!bytes)
        return TFailure(QStringLiteral("%1 was not saved. %2").arg(name, bytes.error()));
    return TSafeFileWriter::Write(name, bytes.value());
}

bool TEditorForm::WriteTo(const QString &name) const
{
    // A character the code page cannot hold is the user's to resolve: said in a message box,
    // never written as "?". A file that cannot be written goes to the error report.
    TResult<QByteArray> bytes = FileBytes();
    if (!bytes) {
        ShowError(QStringLiteral("%1 was not saved. %2 %3").arg(name, bytes.error(), KeepItHint()));
        return false;
    }
    if (const TResult<void> written = TSafeFileWriter::Write(name, bytes.value()); !written) {
        ReportError(written.error());
        return false;
    }
    return true;
}

QString TEditorForm::BackupFileName(const QString &folder, const QString &fileName)
{
    const QString name = TStringUtils::ExtractFileNameEx(fileName);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? QString() : name.left(dot);
    const QString rest = dot < 0 ? name : name.mid(dot + 1);
    return QStringLiteral("%1%2.~%3").arg(folder, base, rest);
}

TResult<void> TEditorForm::MakeBackup()
{
    const TDocumentSettings settings = m_host->DocumentSettings();
    QString folder;
    if (settings.UseBackupDirectory) {
        folder = settings.LocalBackupPath.value_or(QDir::tempPath());
        if (folder.isEmpty() || !QDir().mkpath(folder))
            return TFailure(QStringLiteral("Unable to create directory"));
    } else {
        folder = QFileInfo(m_fileName).absolutePath();
    }
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The copy is a convenience: when it fails the save still goes on.
    const QString backup = BackupFileName(folder, m_fileName);
    const QString temp = backup + QStringLiteral(".part");
    QFile::remove(temp);
    if (QFile::copy(m_fileName, temp)) {
        QFile::remove(backup);
        if (!QFile::rename(temp, backup))
            QFile::remove(temp);
    }
    return {};
}

void TEditorForm::MarkSaved()
{
    // An edited text was saved with uniform breaks: the file's own ones are gone.
    if (Editor->isModified())
        m_textAsLoaded = false;
    if (IsLocal())
        m_fileTime = DiskFileTime();
    m_forcedModified = false;
    Editor->setModified(false);
    if (!m_host->DocumentSettings().UndoAfterSave)
        Editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    RefreshCaption();
    ReportChange(TDocumentChange::dcText | TDocumentChange::dcModified);
}

bool TEditorForm::Save(bool forceBackup)
{
    if (!IsModified())
        return true;
    if (!IsLocal()) {
        ApplyEditorConfigBeforeSave();
        SaveRemote();
        return true;
    }
    if (!QFileInfo(m_fileName).isFile())
        return SaveAs();
    ApplyEditorConfigBeforeSave();
    if (forceBackup || m_host->DocumentSettings().BackupLocalFiles) {
        if (const TResult<void> backedUp = MakeBackup(); !backedUp) {
            ReportError(backedUp.error());
            return false;
        }
    }
    if (!WriteTo(m_fileName))
        return false;
    MarkSaved();
    return true;
}

bool TEditorForm::SaveAs()
{
    const QFileInfo info(m_fileName);
    const QString folder = info.isFile() ? info.absolutePath() : QString();
    const QString chosen = m_host->AskSaveFileName(folder, TStringUtils::ExtractFileNameEx(m_fileName));
    if (chosen.isEmpty())
        return false;
    // The .editorconfig files of the new place decide how this save writes.
    const QString previous = m_fileName;
    const QUuid previousAccount = m_accountGuid;
    m_accountGuid = QUuid();
    SetFileName(chosen);
    ApplyEditorConfigBeforeSave();
    if (!WriteTo(chosen)) {
        m_accountGuid = previousAccount;
        SetFileName(previous);
        return false;
    }
    // A remote document saved locally becomes a plain local document.
    m_remoteName.clear();
    SetAccount(QUuid());
    SetFileName(chosen);
    SetHighlighterFor(chosen);
    MarkSaved();
    UpdateStatusBar();
    return true;
}

bool TEditorForm::SaveCopy()
{
    const QString name = TStringUtils::ExtractFileNameEx(m_fileName);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QFileInfo info(m_fileName);
    const QString folder = info.isAbsolute() ? info.absolutePath() : QString();
    const QString chosen = m_host->AskSaveFileName(folder, QStringLiteral("%1-%2%3").arg(base, stamp, extension));
    return !chosen.isEmpty() && WriteTo(chosen);
}

void TEditorForm::SaveRemote()
{
    IRemoteDocumentStore *store = m_host->RemoteStore();
    if (!store) {
        m_closeAfterUpload = false;
        ShowError(QStringLiteral("No FTP service is available; %1 was not uploaded.").arg(m_remoteName));
        return;
    }
    if (m_uploadRunning) {
        m_uploadAgain = true;
        return;
    }
    // Characters the code page has no room for would reach the server as "?" while the document
    // called itself saved: keep the text here and say so instead.
    const TResult<QByteArray> encoded = RemoteBytes();
    if (!encoded) {
        m_closeAfterUpload = false;
        ShowError(QStringLiteral("%1 was not uploaded. %2 %3").arg(m_remoteName, encoded.error(), KeepItHint()));
        return;
    }
    const QByteArray &bytes = encoded.value();
    const quint64 generation = m_editGeneration;
    QPointer<TEditorForm> self(this);
    m_uploadRunning = true;
    store->UploadRemoteFile(m_accountGuid, m_remoteName, bytes,
                            [self, generation](const TResult<void> &uploaded) {
                                if (!self)
                                    return;
                                self->m_uploadRunning = false;
                                const bool again = std::exchange(self->m_uploadAgain, false);
                                if (!uploaded) {
                                    self->m_closeAfterUpload = false;
                                    // Cancelled: the user knows; the server's file is unchanged.
                                    if (uploaded.error() != IRemoteDocumentStore::CancelledText())
                                        ShowError(uploaded.error());
                                    // A close that waited for the upload learns that it failed.
                                    self->m_host->DocumentChanged(self, TDocumentChange::dcModified);
                                    return;
                                }
                                // Edits made while the upload ran are not on the server.
                                if (self->m_editGeneration == generation)
                                    self->MarkSaved();
                                if (again && self->IsModified()) {
                                    self->SaveRemote(); // closes afterwards when it was asked to
                                    return;
                                }
                                if (self->m_closeAfterUpload && !self->IsModified()) {
                                    self->m_closeAfterUpload = false;
                                    QWidget *window = self->parentWidget() ? self->parentWidget() : self.data();
                                    QTimer::singleShot(0, window, &QWidget::close);
                                }
                            });
}

QString TEditorForm::PrepareRunFile(const QString &folder)
{
    const bool exists = IsLocal() && QFileInfo(m_fileName).isFile();
    if (exists && !IsModified())
        return m_fileName;
    QString path;
    if (exists)
        path = RunCopyName(m_fileName);
    else
        path = QDir::cleanPath(QFileInfo(folder + QLatin1Char('/')
                                         + RunCopyName(TStringUtils::ExtractFileNameEx(m_fileName)))
                                   .absoluteFilePath());
    if (!WriteTo(path))
        return QString();
    m_host->AddTemporaryFile(path);
    return path;
}

QString TEditorForm::BuildQueryString() const { return TQueryString::Build(m_parameters, m_requestMethod); }

QByteArray TEditorForm::BuildPostData() const { return TQueryString::PostData(m_parameters); }

// ---- EditorConfig ------------------------------------------------------------------------

void TEditorForm::ReadEditorConfig()
{
    m_editorConfig = TEditorConfigSettings();
    m_editorConfigError.clear();
    if (IsLocal() && QFileInfo(m_fileName).isAbsolute()) {
        TResult<TEditorConfigSettings> found = TEditorConfigFile::Lookup(m_fileName);
        if (found)
            m_editorConfig = found.value();
        else
            m_editorConfigError = found.error();
    }
    ApplyEditorConfigIndentation();
    // Line breaks and encoding are what the next save of an edit writes; the file on disk is left
    // as it is until then, and the document does not count as modified for them.
    if (m_editorConfig.LineFormat)
        m_lineFormat = *m_editorConfig.LineFormat;
    if (m_editorConfig.Encoding) {
        m_encoding = *m_editorConfig.Encoding;
        m_withBom = m_editorConfig.WithBom.value_or(m_withBom);
        if (m_encoding == teAnsi)
            if (TResult<TCodePage> latin1 = TCodePage::Named(QStringLiteral("ISO-8859-1")))
                m_codePage = latin1.value();
    }
    ReportChange(TDocumentChange::dcFormat);
}

void TEditorForm::ApplyEditorConfigIndentation()
{
    if (m_editorConfig.UseTabs)
        Editor->setIndentationsUseTabs(*m_editorConfig.UseTabs);
    if (m_editorConfig.TabWidth)
        Editor->setTabWidth(*m_editorConfig.TabWidth);
    // 0: the tab width, as the editor settings have it.
    Editor->setIndentationWidth(m_editorConfig.IndentSize.value_or(0));
}

// Trailing blanks and the final line break, on an edited text only: an unchanged file is never
// rewritten, and so keeps its bytes.
void TEditorForm::ApplyEditorConfigBeforeSave()
{
    if (!Editor->isModified() || (!m_editorConfig.TrimTrailing && !m_editorConfig.FinalNewline))
        return;
    const QString text = Editor->text();
    const QString saved = TEditorConfigFile::ApplySaveRules(text, m_editorConfig, QStringLiteral("\n"));
    if (saved == text)
        return;
    QVector<int> sameLines(Editor->lines());
    for (int i = 0; i < sameLines.size(); ++i)
        sameLines[i] = i;
    ReplaceLines(0, Editor->lines(), saved, sameLines);
}
