#pragma once

#include <QObject>
#include <QPointer>

class ICommandHost;
class TPrintPreviewForm;

// Export, Print, Print Preview and Page Setup on the active document.
void RegisterPrintCommands(ICommandHost &form);

// The print preview of the main window: shown in the window's centre in preview mode, closed by
// its Close button or when the main window closes.
class TPrintCommands : public QObject
{
    Q_OBJECT
public:
    explicit TPrintCommands(ICommandHost &form);

    void ExecPrintPreview();
    void ClosePreview();
    TPrintPreviewForm *Preview() const;

private:
    ICommandHost &m_form;
    QPointer<TPrintPreviewForm> m_preview;
};
