/*
 * Filters wheel events on guarded widgets while the optional active callback allows it. A wheel
 * over a registered view, or over a widget inside one, passes only when that view has focus. Any
 * other guarded widget never receives the wheel.
 */
#include "tvWheelGuard.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QWidget>

TWheelGuard::TWheelGuard(QObject *parent, std::function<bool()> active)
    : QObject(parent)
    , m_active(std::move(active))
{
}

void TWheelGuard::Guard(QWidget *widget)
{
    // Only children that exist now get the filter; widgets added later are not guarded.
    widget->installEventFilter(this);
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->installEventFilter(this);
}

void TWheelGuard::AddView(QAbstractScrollArea *view)
{
    m_views << view;
    Guard(view);
}

bool TWheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel || (m_active && !m_active()))
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    for (const auto &view : m_views)
        if (view && widget && (widget == view || view->isAncestorOf(widget)))
            return !view->hasFocus();
    return true;
}
