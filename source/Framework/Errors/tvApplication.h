#pragma once

#include <QApplication>

// The program's application object. An error that escapes an event handler would otherwise end the
// process; here it ends only the command that raised it and is shown in the error report, after
// which the program goes on. Errors of worker threads are reported on the user-interface thread
// while the worker waits.
class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;
};
