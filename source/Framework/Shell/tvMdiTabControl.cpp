/*
 * Keeps a tab strip in step with the document windows of a QMdiArea. m_documents holds one guarded
 * pointer per tab at the same index, and AddTab, RemoveTab, SelectTab and RefreshTab change both
 * together. A tab the user picks reaches the area through currentChanged and activateDocument,
 * while the m_selecting flag stops tab changes made from code from going back to the area. A
 * middle click closes the document's subwindow, and visibilityChanged fires each time the strip
 * goes from empty to holding tabs or back.
 */
#include "tvMdiTabControl.h"

#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>

namespace {

// Walks up from the document through its parents, so the document may be the subwindow itself or
// any widget inside it; null, or a widget outside any subwindow, gives null.
QMdiSubWindow *subWindowOf(QWidget *document)
{
    for (QWidget *w = document; w; w = w->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w))
            return sub;
    return nullptr;
}

} // namespace

TMdiTabControl::TMdiTabControl(QMdiArea *area, QWidget *parent)
    : QTabBar(parent)
    , m_area(area)
{
    setObjectName(QStringLiteral("MdiTabControl"));
    setShape(QTabBar::RoundedNorth);
    setExpanding(false);
    setDrawBase(false);
    setElideMode(Qt::ElideNone);
    setFocusPolicy(Qt::NoFocus);
    setUsesScrollButtons(true);
    setMouseTracking(true); // hot tracking of the tab under the mouse
    connect(this, &QTabBar::currentChanged, this, [this](int index) {
        // Index -1 comes when the last tab goes; changes made while m_selecting is set do nothing
        // here.
        if (!m_selecting && index >= 0)
            activateDocument(index);
    });
}

QString TMdiTabControl::TabCaption(const QString &windowCaption)
{
    // lastIndexOf gives -1 for a missing character, so a caption with none of them is kept whole;
    // "C:\dir\a.txt" cuts at the backslash at 6 and gives "a.txt".
    const qsizetype cut = std::max({windowCaption.lastIndexOf(QLatin1Char('\\')),
                                    windowCaption.lastIndexOf(QLatin1Char(':')),
                                    windowCaption.lastIndexOf(QLatin1Char('/'))});
    return windowCaption.mid(cut + 1);
}

int TMdiTabControl::IndexOf(QWidget *document) const
{
    // A null document never matches, not even a tab whose document has been freed and whose
    // pointer is now null.
    for (int i = 0; i < m_documents.size(); ++i)
        if (document && m_documents.at(i) == document)
            return i;
    return -1;
}

QWidget *TMdiTabControl::DocumentAt(int index) const
{
    return index >= 0 && index < m_documents.size() ? m_documents.at(index).data() : nullptr;
}

void TMdiTabControl::AddTab(QWidget *document)
{
    // Null and already listed documents are ignored, so each document has at most one tab.
    if (!document || IndexOf(document) >= 0)
        return;
    // The first tab added to an empty bar becomes current and emits currentChanged; the flag keeps
    // that, and setCurrentIndex, from activating the document.
    m_selecting = true;
    m_documents.append(document);
    const int index = addTab(TabCaption(document->windowTitle()));
    setCurrentIndex(index);
    m_selecting = false;
    updateVisibility();
}

void TMdiTabControl::SelectTab(QWidget *document)
{
    m_selecting = true;
    setCurrentIndex(IndexOf(document));
    m_selecting = false;
}

void TMdiTabControl::RefreshTab(QWidget *document)
{
    const int index = IndexOf(document);
    if (index >= 0)
        setTabText(index, TabCaption(document->windowTitle()));
}

void TMdiTabControl::RemoveTab(QWidget *document)
{
    const int index = IndexOf(document);
    if (index < 0)
        return;
    m_selecting = true;
    // The list shrinks before the tab so both stay parallel when removeTab moves the current tab
    // and emits currentChanged.
    m_documents.removeAt(index);
    removeTab(index);
    m_selecting = false;
    updateVisibility();
}

void TMdiTabControl::activateDocument(int index)
{
    if (QMdiSubWindow *sub = subWindowOf(DocumentAt(index)))
        m_area->setActiveSubWindow(sub); // keeps the maximized state
}

void TMdiTabControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        const int index = tabAt(event->position().toPoint());
        if (index >= 0) {
            // If the tab was not current, setCurrentIndex already activates it through
            // currentChanged; the explicit call covers a tab that was current already.
            setCurrentIndex(index);
            activateDocument(index);
            if (QMdiSubWindow *sub = subWindowOf(DocumentAt(index)))
                sub->close(); // runs the document's close query; a Cancel keeps it
        }
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton) {
        event->accept(); // the right button must not change the selected tab
        return;
    }
    QTabBar::mousePressEvent(event);
}

void TMdiTabControl::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_menu)
        m_menu->popup(event->globalPos());
}

void TMdiTabControl::updateVisibility()
{
    // The holder (the main window's tab panel) shows or hides the strip.
    const bool visible = count() > 0;
    if (visible != m_shown) {
        m_shown = visible;
        emit visibilityChanged(visible);
    }
}
