#pragma once

#include <QWidget>

class QLabel;
class QTextBrowser;

// The content of the "Documentation (perldoc)" tool window: one perldoc page, rendered HTML, with its
// title above it. Links inside the page move within it; links to other pages are not followed
// (no network): they show their address as a tip.
class TPerlDocForm : public QWidget
{
    Q_OBJECT
public:
    explicit TPerlDocForm(QWidget *parent = nullptr);

    void ShowPage(const QString &title, const QString &htmlBody);
    // A line in place of the page while a lookup runs or when it found nothing.
    void ShowMessage(const QString &text);

    QString Title() const;
    QTextBrowser *Browser() const { return m_browser; }

private:
    QLabel *m_title;
    QTextBrowser *m_browser;
};
