#pragma once

#include "http/tvHttpModule.h"

#include <QAbstractTableModel>
#include <QList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QTableView;
class QToolButton;

// The requests the internal server answered this session, one row each, newest last. The oldest
// rows drop off beyond cMaxRows.
class TRequestListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int cMaxRows = 1000;
    enum TColumn { colTime, colMethod, colPath, colStatus, colDuration, colBytes, colStandardError, colCount };

    explicit TRequestListModel(QObject *parent = nullptr);

    void Add(const THttpRequestRecord &record);
    void Clear();
    const THttpRequestRecord &Record(int row) const { return m_rows.at(row); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<THttpRequestRecord> m_rows;
};

// The "Requests" tab of the preview pane: the answered requests, the selected one's request
// line, headers and standard error below them, "Repeat" to send it again into the preview, and
// "Clear". A double click on a row whose request ran a script asks for that script.
class TRequestsPage : public QWidget
{
    Q_OBJECT
public:
    explicit TRequestsPage(TRequestListModel *model, QWidget *parent = nullptr);

    QTableView *View() const { return m_view; }
    QToolButton *RepeatButton() const { return m_repeat; }
    QPlainTextEdit *Details() const { return m_details; }
    // The row selected (-1 when none).
    int CurrentRow() const;
    // Only GET and POST can be sent again by the preview's browser.
    static bool CanRepeat(const THttpRequestRecord &record);

signals:
    void ScriptActivated(const QString &file);
    void RepeatRequested(int row);

private:
    void updateSelection();

    TRequestListModel *m_model;
    QTableView *m_view;
    QToolButton *m_repeat;
    QToolButton *m_clear;
    QLabel *m_count;
    QPlainTextEdit *m_details;
};
