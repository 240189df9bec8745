#pragma once

#include <QWidget>

class QAction;
class QListWidget;

// The content of the "Server Logs" tool window: the last part of the external server's error or
// access log. The window keeps what it shows until a button is pressed again.
class TLogForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int cItemHeight = 13;

    explicit TLogForm(QWidget *parent = nullptr);

    void ShowLogFile(const QString &fileName, const QString &title);
    void acErrorLogExecute();
    void acAccessLogExecute();

    QListWidget *LogListBox() const { return m_list; }
    QAction *ErrorLogAction() const { return m_errorLog; }
    QAction *AccessLogAction() const { return m_accessLog; }

private:
    QListWidget *m_list;
    QAction *m_errorLog;
    QAction *m_accessLog;
};
