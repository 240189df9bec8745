#pragma once

#include "Widgets/tvDialogForm.h"

#include <QStringList>

#include <functional>

class QComboBox;
class QLineEdit;
class QMenu;
class QTableWidget;
class QTableWidgetItem;

// The run settings of one document as the dialog edits them.
struct TScriptParameters
{
    QString Switches;
    QString ScriptArguments;
    QString StartDirectory;
    int RequestMethod = 0;  // 0 GET, 1 POST
    QStringList Parameters; // name=value lines
};

// "Script Parameters": interpreter switches, script arguments and start folder for console runs,
// and the request method and query parameters for previews.
class TScriptParametersForm : public TDialogForm
{
    Q_OBJECT
public:
    static constexpr int cClientWidth = 468;
    static constexpr int cClientHeight = 362;

    explicit TScriptParametersForm(QWidget *parent = nullptr);

    void SetParameters(const TScriptParameters &parameters);
    TScriptParameters Parameters() const;

    // What "List other arguments" runs (the host's command).
    void SetListArgumentsHandler(std::function<void()> handler) { m_listArguments = std::move(handler); }

    // The drop-down menu's commands.
    void AddSwitch(const QString &switchText);
    void AddIncludeDirectory();
    void AddParameter();
    void DeleteParameter();
    void ClearParameters();

    QLineEdit *InterpreterArgumentsEdit() const { return m_switches; }
    QLineEdit *ScriptArgumentsEdit() const { return m_arguments; }
    QLineEdit *StartDirectoryEdit() const { return m_startDirectory; }
    QComboBox *RequestTypeBox() const { return m_requestType; }
    QTableWidget *ParameterGrid() const { return m_grid; }
    QMenu *SwitchMenu() const { return m_switchMenu; }

private:
    void OnCellChanged(QTableWidgetItem *item);
    QString chooseFolder(const QString &title);

    QLineEdit *m_switches;
    QLineEdit *m_arguments;
    QLineEdit *m_startDirectory;
    QComboBox *m_requestType;
    QTableWidget *m_grid;
    QMenu *m_switchMenu;
    std::function<void()> m_listArguments;
    bool m_filling = false;
};
