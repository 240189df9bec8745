#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractScrollArea;
class QWidget;

// Keeps wheel turns from changing a tool window's controls by accident (a filter box that
// switches entries while the user scrolls past it): a turn over a guarded widget is dropped unless
// it is over one of the views and that view has the keyboard focus.
class TWheelGuard : public QObject
{
public:
    // active: when given, the guard only acts while it returns true.
    explicit TWheelGuard(QObject *parent, std::function<bool()> active = {});

    void Guard(QWidget *widget); // the widget and its present children
    void AddView(QAbstractScrollArea *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<QAbstractScrollArea>> m_views;
    std::function<bool()> m_active;
};
