#pragma once

#include "run/tvToolProcess.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class TPerlModules
{
public:
    TPerlModules() = delete;

    // The module name under the caret (column counts characters): "File::Spec" in
    // "use File::Spec;", "File::Spec->catfile", "File::Spec::Functions qw(...)". A word without
    // "::" counts only after use/require/no/parent/base ("use CGI;"). Empty otherwise.
    static QString ModuleNameAt(const QString &line, int column);
    static bool IsModuleName(const QString &name);
    // "File::Spec" -> "File/Spec.pm".
    static QString RelativePath(const QString &module);
    // The folders a module is looked for in, in order: the project's lib/ and local/lib/perl5
    // (when they exist), then the interpreter's @INC (entries that are no folder left out).
    static QStringList SearchFolders(const QString &projectFolder, const QStringList &inc);
    // The first file of the module in the folders; empty when none holds it.
    static QString FindModuleFile(const QString &module, const QStringList &folders);
    // The text before the caret asks for a module name: "use ", "require Foo::B", "no strict".
    // prefix receives what is typed of the name so far.
    static bool WantsModuleName(const QString &textBeforeCaret, QString *prefix = nullptr);
    // The module names perl's listing printed (one "Name" a line), sorted and each once.
    static QStringList ParseModuleList(const QByteArray &output);

    // perl printing @INC, one folder a line.
    static QStringList IncCommand();
    // perl printing the name of every .pm file below the folders of @INC.
    static QStringList ListCommand();
};

// The interpreter's module folders and installed modules, each asked of perl once per interpreter
// in the background and kept for the life of the program. Requests made while perl runs wait for
// the same answer.
class TPerlModuleIndex : public QObject
{
    Q_OBJECT
public:
    explicit TPerlModuleIndex(QObject *parent = nullptr);

    // Runs done(folders) with @INC of the interpreter: at once when known, otherwise once perl
    // has answered (an empty list when it could not run). done runs on the caller's thread, in
    // context's life only.
    void WithInc(const QString &perl, QObject *context, std::function<void(const QStringList &)> done);
    // The installed module names known so far (empty until the listing has come); the first call
    // for an interpreter starts the listing, and ModulesListed follows when it is done.
    QStringList Modules(const QString &perl);
    bool IsListing() const { return m_listRunner.IsRunning(); }

    void SetTimeLimitMs(int milliseconds);

signals:
    void ModulesListed(const QString &perl);

private:
    struct TWaiter
    {
        QString Perl;
        QPointer<QObject> Context;
        std::function<void(const QStringList &)> Done;
    };
    void startInc();

    TToolProcess m_incRunner;
    TToolProcess m_listRunner;
    QString m_incPerl;  // whose @INC is being asked
    QString m_listPerl; // whose modules are being listed
    QHash<QString, QStringList> m_inc;
    QHash<QString, QStringList> m_modules;
    QList<TWaiter> m_waiters;
};
