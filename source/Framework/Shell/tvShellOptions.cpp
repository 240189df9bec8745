#include "tvShellOptions.h"

void TRecentFileList::SetItems(const QStringList &items)
{
    m_items.clear();
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        if (!it->isEmpty())
            UpdateRecentFile(*it, false);
}

void TRecentFileList::UpdateRecentFile(const QString &fileName, bool remove)
{
    m_items.removeIf([&](const QString &item) { return item.compare(fileName, Qt::CaseInsensitive) == 0; });
    if (remove)
        return;
    m_items.prepend(fileName);
    while (m_items.size() > cMaxCount)
        m_items.removeLast();
}
