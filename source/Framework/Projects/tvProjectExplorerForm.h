#pragma once

#include <QUuid>
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QStackedWidget;
class QToolBar;
class QToolButton;
class TFileFilterBox;
class TShellFolderView;

// "Project Explorer": the window of the active project. It shows the project's document root as a
// tree of folders and files with their details, lets the user choose another root and opens files
// as documents. Which project is active, where its root is and whether the internal server runs
// belong to the active-project service (run/tvActiveProject.h); this window presents that state
// and changes it only through the service.
class TProjectExplorerForm : public QWidget
{
    Q_OBJECT
public:
    using TDocumentOpener = std::function<void(const QString &fileName)>;
    // Shows the project of the last session.
    explicit TProjectExplorerForm(TDocumentOpener openDocument, QWidget *parent = nullptr);
    ~TProjectExplorerForm() override;

    // Makes guid the active project (the internal server follows its kind) and shows its root.
    // False, after an error box, when the internal server could not be started.
    bool ShowProject(const QUuid &guid);
    QString GetDocumentRoot() const;
    QUuid GetProjectAccount() const;
    QUuid ProjectGuid() const;

    // The user chose another root folder; where it is kept depends on the project's kind.
    void LocalPathChange(const QString &folder);
    // Asks for the root folder (folder dialog) and applies the choice.
    void ChooseLocalPath();
    void cmViewPortChange(int index);
    void FilterEditChange();
    void acRefreshExecute();
    void acProjectManagerExecute();
    void acProjectOptionsExecute();

    // The folder dialog; tests answer it instead of a person. Empty restores the real dialog.
    using TFolderChooser = std::function<QString(QWidget *parent, const QString &caption, const QString &folder)>;
    static void SetFolderChooser(TFolderChooser chooser);

    QToolBar *TopBar;
    QComboBox *cmViewPort;
    QStackedWidget *PageControl1;
    QWidget *LocalPage;
    QLineEdit *LocalPath;
    QToolButton *btLocalPath;
    TShellFolderView *LocalView;
    TFileFilterBox *FilterEdit;
    QAction *acRefresh;
    QAction *acProjectManager;
    QAction *acProjectOptions;

signals:
    void projectShown(const QUuid &guid);

private:
    void showLocalPath();

    TDocumentOpener m_openDocument;
};

// The program's project explorer (the newest that still exists); null before there is one.
TProjectExplorerForm *ProjectExplorer();
// Makes guid the active project, through the explorer when there is one so that it shows it.
// False, after an error box, when the internal server could not be started.
bool ShowActiveProject(const QUuid &guid);
