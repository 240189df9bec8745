#pragma once

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QTabBar>

class QMdiArea;

// One tab per open document window. Clicking a tab activates its document, a middle click
// closes it (with its close query), the right button opens the tab menu. The strip asks its
// holder to show it exactly while it holds a tab (visibilityChanged).
class TMdiTabControl : public QTabBar
{
    Q_OBJECT
public:
    explicit TMdiTabControl(QMdiArea *area, QWidget *parent = nullptr);

    void AddTab(QWidget *document);
    void SelectTab(QWidget *document);
    void RefreshTab(QWidget *document);
    void RemoveTab(QWidget *document);

    int IndexOf(QWidget *document) const;
    QWidget *DocumentAt(int index) const;
    void SetContextMenu(QMenu *menu) { m_menu = menu; }
    // Whether the strip should be shown: exactly while it holds a tab.
    bool IsShown() const { return m_shown; }
    // The caption for a document's window caption: the text after the last "\", ":" or "/".
    static QString TabCaption(const QString &windowCaption);

signals:
    void visibilityChanged(bool visible);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void activateDocument(int index);
    void updateVisibility();

    QMdiArea *m_area;
    QList<QPointer<QWidget>> m_documents; // parallel to the tabs; owned by the MDI area
    QPointer<QMenu> m_menu;
    bool m_selecting = false;
    bool m_shown = false;
};
