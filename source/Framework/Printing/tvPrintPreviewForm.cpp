/*
 * Builds the print preview: a toolbar of named actions, a QPrintPreviewWidget that pages the
 * editor through TPagePainter on every paintRequested, and a status line with the current page and
 * the count. The settings are loaded at construction and again by RefreshPreview. Print, Page
 * Setup and Close only emit signals for the owner to act on, while navigation and zoom are handled
 * here. Mouse presses on the preview's viewport are caught by the event filter and turned into
 * zoom steps.
 */
#include "Printing/tvPrintPreviewForm.h"

#include "Printing/tvPagePainter.h"
#include "settings/tvConfiguration.h"

#include <QAction>
#include <QGraphicsView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TPrintPreviewForm::TPrintPreviewForm(QsciScintilla *editor, const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_title(title)
    , m_printer(QPrinter::HighResolution)
    , m_previewPanel(nullptr)
    , m_infoLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("PrintPreviewForm"));
    GetConfiguration().LoadPrintSettings(m_settings);
    // In full-page mode the printer's coordinates start at the paper corner, as TPagePainter's do,
    // so Qt adds no margins of its own to the settings' margins.
    m_printer.setFullPage(true); // the margins are the print settings'

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("PreviewToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Actions are added in toolbar order. Each is also stored by name, so that Action() can find
    // it for the wiring further down.
    AddAction(QStringLiteral("acPrint"), QStringLiteral("Print"), QStringLiteral("Ctrl+P"), bar);
    bar->addSeparator();
    AddAction(QStringLiteral("acFirstPage"), QStringLiteral("First Page"), QStringLiteral("Alt+F"), bar);
    AddAction(QStringLiteral("acPreviousPage"), QStringLiteral("Previous Page"), QStringLiteral("Alt+P"), bar);
    AddAction(QStringLiteral("acNextPage"), QStringLiteral("Next Page"), QStringLiteral("Alt+N"), bar);
    AddAction(QStringLiteral("acLastPage"), QStringLiteral("Last Page"), QStringLiteral("Alt+L"), bar);
    bar->addSeparator();
    AddAction(QStringLiteral("acWholePage"), QStringLiteral("Whole Page"), QString(), bar);
    AddAction(QStringLiteral("acPageWidth"), QStringLiteral("Page Width"), QString(), bar);
    QAction *zoom = AddAction(QStringLiteral("acZoom"), QStringLiteral("Zoom"), QStringLiteral("Alt+Z"), bar);
    auto *zoomMenu = new QMenu(this);
    // Each menu item sets a fixed scale. The menu hangs on the Zoom button's drop-down arrow,
    // while clicking the button itself resets to 100 % (wired below).
    for (int percent : {25, 50, 100, 200, 400}) {
        QAction *item = zoomMenu->addAction(QStringLiteral("%1%").arg(percent));
        item->setData(percent); // the item's tag is its percentage
        connect(item, &QAction::triggered, this, [this, percent] { SetScale(percent); });
    }
    // widgetForAction yields the button the toolbar made for the action. If that is not a
    // QToolButton, the menu is simply not attached.
    if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(zoom))) {
        button->setMenu(zoomMenu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    bar->addSeparator();
    AddAction(QStringLiteral("acPageSetup"), QStringLiteral("Page Setup"), QString(), bar);
    bar->addSeparator();
    AddAction(QStringLiteral("acClose"), QStringLiteral("Close"), QStringLiteral("Alt+C"), bar);
    // Only Print and Close get the wider minimum width.
    for (const char *wide : {"acPrint", "acClose"})
        if (QWidget *button = bar->widgetForAction(Action(QLatin1String(wide))))
            button->setMinimumWidth(60);

    m_previewPanel = new QPrintPreviewWidget(&m_printer, this);
    m_previewPanel->setObjectName(QStringLiteral("PreviewPanel"));
    // The preview starts by fitting the whole page in view; a custom scale replaces this mode
    // through SetScale.
    m_previewPanel->setZoomMode(QPrintPreviewWidget::FitInView); // the whole page
    // m_editor is a QPointer, so once the editor has been destroyed nothing is painted instead of
    // a dangling pointer being used.
    connect(m_previewPanel, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
        if (m_editor)
            TPagePainter::Print(m_editor, *printer, m_settings, m_title);
    });
    // previewChanged fires after re-rendering and when the current page changes, for example by
    // scrolling, which keeps the status line current.
    connect(m_previewPanel, &QPrintPreviewWidget::previewChanged, this, &TPrintPreviewForm::UpdatePageStatus);
    // Mouse presses reach the graphics view's viewport rather than the preview widget, so the
    // filter is installed there. If no view is found, zooming by mouse is off.
    if (auto *view = m_previewPanel->findChild<QGraphicsView *>())
        view->viewport()->installEventFilter(this);

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    m_infoLabel->setObjectName(QStringLiteral("InfoLabel"));
    status->addWidget(m_infoLabel, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_previewPanel, 1);
    layout->addWidget(status);

    connect(Action(QStringLiteral("acPrint")), &QAction::triggered, this, &TPrintPreviewForm::printRequested);
    connect(Action(QStringLiteral("acFirstPage")), &QAction::triggered, this, [this] { GoToPage(1); });
    // Previous and Next are computed from the current page. GoToPage clamps the result, so these
    // actions on the first or last page stay put.
    connect(Action(QStringLiteral("acPreviousPage")), &QAction::triggered, this, [this] { GoToPage(CurrentPage() - 1); });
    connect(Action(QStringLiteral("acNextPage")), &QAction::triggered, this, [this] { GoToPage(CurrentPage() + 1); });
    connect(Action(QStringLiteral("acLastPage")), &QAction::triggered, this, [this] { GoToPage(PageCount()); });
    connect(Action(QStringLiteral("acWholePage")), &QAction::triggered, m_previewPanel, &QPrintPreviewWidget::fitInView);
    connect(Action(QStringLiteral("acPageWidth")), &QAction::triggered, m_previewPanel, &QPrintPreviewWidget::fitToWidth);
    // A plain click on Zoom means 100 %; the other scales come from its menu.
    connect(zoom, &QAction::triggered, this, [this] { SetScale(100); });
    connect(Action(QStringLiteral("acPageSetup")), &QAction::triggered, this, &TPrintPreviewForm::pageSetupRequested);
    connect(Action(QStringLiteral("acClose")), &QAction::triggered, this, &TPrintPreviewForm::closeRequested);

    // With a printer chosen, Print names it.
    const QString printer = QPrinterInfo::defaultPrinterName();
    if (!printer.isEmpty()) {
        Action(QStringLiteral("acPrint"))->setToolTip(QStringLiteral("Print (%1)").arg(printer));
        Action(QStringLiteral("acPrint"))->setStatusTip(QStringLiteral("Print the document on %1").arg(printer));
    }
    // Renders the pages now, so the page count and the status line are right before the form is
    // first shown.
    m_previewPanel->updatePreview();
    m_previewPanel->setCurrentPage(1);
    UpdatePageStatus();
}

QAction *TPrintPreviewForm::AddAction(const QString &name, const QString &text, const QString &keys, QToolBar *bar)
{
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    action->setToolTip(text);
    if (!keys.isEmpty())
        action->setShortcut(QKeySequence(keys));
    // The keys work while the preview holds the focus; the main window's own keys stay its own.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Added to the form as well as to the bar, because a WidgetWithChildrenShortcut shortcut only
    // fires when its action belongs to a widget containing the focus.
    addAction(action);
    bar->addAction(action);
    m_actions.insert(name, action);
    return action;
}

int TPrintPreviewForm::PageCount() const { return m_previewPanel->pageCount(); }
int TPrintPreviewForm::CurrentPage() const { return m_previewPanel->currentPage(); }
// A zoomFactor of 1.0 is 100 %. In the fit modes it is whatever Qt computed, so 0.734 reads as 73.
int TPrintPreviewForm::Scale() const { return qRound(m_previewPanel->zoomFactor() * 100.0); }

void TPrintPreviewForm::SetScale(int percent)
{
    // Custom zoom is set first, since in a fit mode the widget computes its own factor.
    m_previewPanel->setZoomMode(QPrintPreviewWidget::CustomZoom);
    m_previewPanel->setZoomFactor(percent / 100.0);
}

void TPrintPreviewForm::GoToPage(int page)
{
    // Scrolling reports the page it ends on; going to a page reports it here.
    m_previewPanel->setCurrentPage(qBound(1, page, qMax(1, PageCount())));
    UpdatePageStatus();
}

void TPrintPreviewForm::RefreshPreview()
{
    // The paintRequested lambda reads m_settings on every render, so the updatePreview after this
    // reload pages the text with the new values.
    GetConfiguration().LoadPrintSettings(m_settings);
    m_previewPanel->updatePreview();
    UpdatePageStatus();
}

void TPrintPreviewForm::UpdatePageStatus()
{
    m_infoLabel->setText(QStringLiteral("Page: %1 / %2").arg(CurrentPage()).arg(PageCount()));
}

bool TPrintPreviewForm::eventFilter(QObject *watched, QEvent *event)
{
    // Presses are consumed by returning true, so the preview does not also act on them. Starting
    // at 75 %, left clicks give 150, then 300, then 600, which is capped to 400. Other buttons
    // from 100 give 50, then 25, where the scale stays.
    if (event->type() == QEvent::MouseButtonPress) {
        // The left button zooms in (from the whole page to 100 %, then doubling up to 400 %),
        // any other button halves the scale down to 25 %.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        int percent = Scale();
        if (mouse->button() != Qt::LeftButton)
            percent = qMax(25, percent / 2);
        else if (m_previewPanel->zoomMode() == QPrintPreviewWidget::FitInView)
            percent = 100;
        else if ((percent *= 2) > 398)
            percent = 400;
        SetScale(percent);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
