/*
 * Lists the files of the template folder, sorted by caption, and hands the chosen one to the
 * opener callback given at construction. A double click, the Open button and Enter in the list all
 * end in OpenSelected. It passes the item's stored absolute path to the opener and then closes the
 * dialog as accepted. The list's event filter takes over the Enter key so that it acts once, on
 * release. TWaitCursor keeps the busy cursor up for the folder read alone.
 */
#include "Templates/tvTemplateForm.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Hourglass for the time the folder is read; restored on every path out.
class TWaitCursor
{
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    // Copying is disabled, so each override is matched by exactly one restore; a copy would
    // restore twice.
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

bool isEnterKey(const QEvent *event)
{
    // Called only for key events, so the cast holds.
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TTemplateForm::TTemplateForm(const QString &folder, TOpener opener, QWidget *parent)
    : TDialogForm(parent)
    , m_opener(std::move(opener))
    , m_list(new QListWidget(this))
    , m_openButton(new QPushButton(QStringLiteral("&Open"), this))
    , m_closeButton(new QPushButton(QStringLiteral("&Close"), this))
{
    // A sizable tool window without border icons.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Template"));
    setSizeGripEnabled(true);
    // The minimum and the starting size are the same, so the window can grow but never shrinks
    // below its first size.
    setMinimumSize(cWidth, cHeight);
    resize(cWidth, cHeight);

    m_list->setObjectName(QStringLiteral("TemplateList"));
    m_list->setViewMode(QListView::ListMode);
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust); // re-arranged when the window changes size
    m_list->setMovement(QListView::Static);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The filter sees the list's key events before the list itself does.
    m_list->installEventFilter(this);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OpenSelected(); });

    m_openButton->setDefault(true);
    // Without a selection, Open still closes the dialog as accepted and opens nothing. With a
    // selection, OpenSelected does the accepting itself.
    connect(m_openButton, &QPushButton::clicked, this, [this] {
        if (!OpenSelected())
            accept();
    });
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_openButton);
    buttons->addWidget(m_closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    FillList(folder);
}

QString TTemplateForm::CaptionOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps a name that starts with a dot whole, so ".htaccess" stays ".htaccess", while
    // "page.tpl.php" becomes "page.tpl".
    return dot > 0 ? fileName.left(dot) : fileName;
}

void TTemplateForm::FillList(const QString &folder)
{
    const QDir dir(folder);
    // QDir treats an empty path as the current directory, so an empty folder must be turned away
    // before the exists check.
    if (folder.isEmpty() || !dir.exists())
        return;
    TWaitCursor wait;
    // Without QDir::Hidden, hidden files stay out; QDir::Files leaves the sub-folders out.
    QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    // Case is ignored, so "b" comes before "Makefile"; equal captions keep a fixed order.
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const int order = CaptionOf(a.fileName()).compare(CaptionOf(b.fileName()), Qt::CaseInsensitive);
        // On tied captions, the case-sensitive file name decides. "a.html" and "A.php" both
        // compare as "a", and "A.php" comes first because 'A' sorts before 'a'.
        return order != 0 ? order < 0 : a.fileName() < b.fileName();
    });
    QFileIconProvider icons;
    for (const QFileInfo &file : files) {
        auto *item = new QListWidgetItem(icons.icon(file), CaptionOf(file.fileName()), m_list);
        // The absolute path is stored, so the opener does not depend on the working directory.
        item->setData(cPathRole, file.absoluteFilePath());
        item->setToolTip(file.fileName());
    }
}

bool TTemplateForm::OpenSelected()
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return false;
    // The list allows a single selection, so the first selected item is the only one.
    const QString path = selected.first()->data(cPathRole).toString();
    if (m_opener)
        m_opener(path);
    accept();
    return true;
}

bool TTemplateForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the list opens on release; its press must not reach the default button as well,
    // or the template would be opened twice.
    if (watched == m_list && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && isEnterKey(event)) {
        // Auto-repeated releases are skipped, so holding Enter down opens only once.
        if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
            OpenSelected();
        // Presses and releases of Enter are both consumed, including repeats, so neither the list
        // nor the default button sees them.
        return true;
    }
    return TDialogForm::eventFilter(watched, event);
}
