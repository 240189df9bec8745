/*
 * Fills a tree from the data file of the library chosen in the combo box; each item carries its
 * insert text and its hint in custom data roles. Typing a pattern hides every leaf whose caption
 * does not start with it and opens the groups that hold the remaining leaves. A double-click
 * inserts the current item's text into whatever document the provider returns at that moment, then
 * moves the caret back by the amount LibraryCaretBack gives. The hint label follows the current
 * item.
 */
#include "tvLibraryForm.h"

#include "Documents/tvEditorForm.h"
#include "insight/tvCodeLibraryData.h"

#include <Qsci/qsciscintilla.h>

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

TLibraryForm::TLibraryForm(const QString &dataFolder, TDocumentProvider activeDocument, QWidget *parent)
    : QWidget(parent)
    , m_dataFolder(dataFolder)
    , m_activeDocument(std::move(activeDocument))
{
    setObjectName(QStringLiteral("LibraryForm"));
    setWindowTitle(QStringLiteral("Code Library"));
    EdtPattern = new QLineEdit;
    EdtPattern->setObjectName(QStringLiteral("EdtPattern"));
    EdtPattern->setClearButtonEnabled(true);
    CmbxLibrary = new QComboBox;
    CmbxLibrary->setObjectName(QStringLiteral("CmbxLibrary"));
    LibraryTree = new QTreeWidget;
    LibraryTree->setObjectName(QStringLiteral("LibraryTree"));
    LibraryTree->setHeaderHidden(true);
    LibraryTree->setColumnCount(1);
    LibraryTree->setRootIsDecorated(true);
    LibraryTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    LibraryTree->setAlternatingRowColors(true);
    // A double-click inserts; groups open and close with a single click on their arrow or a key.
    LibraryTree->setExpandsOnDoubleClick(false);
    HintLabel = new QLabel;
    HintLabel->setObjectName(QStringLiteral("HintLabel"));
    HintLabel->setWordWrap(true);
    HintLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(EdtPattern);
    layout->addWidget(CmbxLibrary);
    layout->addWidget(LibraryTree, 1);
    layout->addWidget(HintLabel);

    // Combo entries follow the order of LibraryInfos, because CmbxLibraryChange uses the combo
    // index as an index into that list.
    for (const TLibraryInfo &info : LibraryInfos())
        CmbxLibrary->addItem(QLatin1String(info.Caption));
    CmbxLibrary->setCurrentIndex(0);
    // The first library is loaded by a direct call because the change signal is connected only
    // afterwards.
    CmbxLibraryChange();

    connect(CmbxLibrary, &QComboBox::currentIndexChanged, this, &TLibraryForm::CmbxLibraryChange);
    connect(EdtPattern, &QLineEdit::textChanged, this, &TLibraryForm::EdtPatternChange);
    // Groups are opened and closed here because expanding on double-click is switched off. The
    // insert then runs for groups as well as leaves; an empty insert text writes nothing.
    connect(LibraryTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item && item->childCount() > 0)
            item->setExpanded(!item->isExpanded());
        LibraryTreeDblClick();
    });
    connect(LibraryTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) { showHint(item); });
    // Wheel events reach the tree's viewport rather than the tree itself, so the viewport needs
    // the filter too.
    installEventFilter(this);
    LibraryTree->viewport()->installEventFilter(this);
}

void TLibraryForm::CmbxLibraryChange()
{
    const int index = CmbxLibrary->currentIndex();
    // An index outside LibraryInfos, such as -1 for an empty combo, leaves the current tree
    // unchanged.
    if (index < 0 || index >= int(LibraryInfos().size()))
        return;
    const TLibraryInfo &info = LibraryInfos().at(size_t(index));
    const QString fileName = QDir(m_dataFolder).filePath(QLatin1String(info.FileName));
    // A missing file or a failed load also leaves the previous tree in place.
    if (!QFileInfo::exists(fileName))
        return;
    const auto nodes = LoadLibrary(info.Kind, fileName);
    if (!nodes)
        return;
    const QIcon groupIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon leafIcon = style()->standardIcon(QStyle::SP_FileIcon);
    // Painting is paused during the rebuild so the tree is not repainted once for each item.
    LibraryTree->setUpdatesEnabled(false);
    LibraryTree->clear();
    auto makeItem = [&](const TLibraryNode &node) {
        auto *item = new QTreeWidgetItem(QStringList{node.Caption});
        item->setData(0, cInsertTextRole, node.InsertText);
        if (!node.Hint.isEmpty()) {
            item->setData(0, cHintRole, node.Hint);
            item->setToolTip(0, node.Caption + QLatin1Char(' ') + node.Hint);
        }
        // A node with no children gets the file icon; a node with children gets the folder icon.
        item->setIcon(0, node.Children.empty() ? leafIcon : groupIcon);
        return item;
    };
    QList<QTreeWidgetItem *> tops;
    // Two levels are built: each top node and its direct children.
    for (const TLibraryNode &node : *nodes) {
        QTreeWidgetItem *top = makeItem(node);
        for (const TLibraryNode &child : node.Children)
            top->addChild(makeItem(child));
        tops << top;
    }
    LibraryTree->addTopLevelItems(tops);
    LibraryTree->setUpdatesEnabled(true);
    // The label is cleared so that no hint from the discarded tree stays visible.
    HintLabel->clear();
}

void TLibraryForm::EdtPatternChange()
{
    const QString pattern = EdtPattern->text();
    LibraryTree->setUpdatesEnabled(false);
    // Walks every node; a matching leaf shows its whole parent chain, groups without one stay hidden.
    std::function<void(QTreeWidgetItem *)> visit = [&](QTreeWidgetItem *item) {
        // A group is hidden first and shown again only when one of its leaves matches. The match
        // is a case-insensitive prefix test, so "Pe" matches "perl" but not "ape". An empty
        // pattern matches every leaf.
        if (item->childCount() > 0) {
            item->setHidden(true);
            for (int i = 0; i < item->childCount(); ++i)
                visit(item->child(i));
            return;
        }
        const bool match = item->text(0).startsWith(pattern, Qt::CaseInsensitive);
        item->setHidden(!match);
        if (match)
            for (QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent()) {
                parent->setHidden(false);
                parent->setExpanded(true);
            }
    };
    for (int i = 0; i < LibraryTree->topLevelItemCount(); ++i)
        visit(LibraryTree->topLevelItem(i));
    // An empty pattern shows every leaf and so expands every group; collapsing afterwards returns
    // the tree to its closed state.
    if (pattern.isEmpty())
        LibraryTree->collapseAll();
    LibraryTree->setUpdatesEnabled(true);
}

void TLibraryForm::LibraryTreeDblClick() { InsertItem(LibraryTree->currentItem()); }

bool TLibraryForm::InsertItem(QTreeWidgetItem *item)
{
    // The provider is called at insert time, so the insert goes to the document that is active
    // now. A missing provider, item, document or editor gives false.
    TEditorForm *document = m_activeDocument ? m_activeDocument() : nullptr;
    if (!item || !document || !document->Editor)
        return false;
    const QString text = item->data(0, cInsertTextRole).toString();
    if (text.isEmpty())
        return false;
    document->InsertText(text);
    QsciScintilla *editor = document->Editor;
    // LibraryCaretBack gives how many characters at the end of the text the caret should land
    // before. Scintilla positions count UTF-8 bytes, so those characters are measured in bytes:
    // for "foo()" with back 1, ")" is 1 byte and the caret lands between the parentheses.
    if (const int back = LibraryCaretBack(text); back > 0) {
        // The inserted text holds no line break, so stepping back stays on the caret's line.
        int line = 0, index = 0;
        editor->getCursorPosition(&line, &index);
        const long position = editor->positionFromLineIndex(line, index);
        const long target = position - text.right(back).toUtf8().size();
        int newLine = 0, newIndex = 0;
        editor->lineIndexFromPosition(int(target), &newLine, &newIndex);
        editor->setCursorPosition(newLine, newIndex);
    }
    // The caret is scrolled into view and focus moves to the editor so that typing continues in
    // the document.
    editor->ensureCursorVisible();
    editor->setFocus();
    return true;
}

void TLibraryForm::showHint(QTreeWidgetItem *item)
{
    // The item may be null, for example when the current item is cleared; the label is then
    // emptied, as it is for an item without a hint.
    const QString hint = item ? item->data(0, cHintRole).toString() : QString();
    HintLabel->setText(hint.isEmpty() ? QString() : item->text(0) + QLatin1Char(' ') + hint);
}

bool TLibraryForm::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel scrolls the tree only once the tree has the focus; elsewhere it is swallowed so
    // that it does not reach the dock or the documents behind it.
    if (event->type() == QEvent::Wheel && !LibraryTree->hasFocus())
        return true;
    // Every other event takes the default path.
    return QWidget::eventFilter(watched, event);
}
