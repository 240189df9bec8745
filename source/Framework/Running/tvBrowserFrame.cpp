/*
 * A web preview pane: a toolbar with navigation buttons, a resolution menu and an address field,
 * an optional folder bar, and bottom tabs that hold the rendered page framed by rulers, the page's
 * HTML source and, once set, a requests page. The page runs on an off-the-record profile with no
 * HTTP cache. The page's signals drive the button states and the status label in the tab corner.
 * Each finished load copies the page's HTML into the read-only source tab before DocumentComplete
 * is emitted. ShowPreview enables, loads and shows the frame; ClosePreview hides, disables and
 * blanks it.
 */
#include "tvBrowserFrame.h"

#include "tvPixelRuler.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidgetAction>

// The preset sizes. Each Tag equals its position plus one, which SetResolution relies on when it
// looks an entry up by Tag - 1.
const QList<TResolution> &TBrowserFrame::Resolutions()
{
    static const QList<TResolution> list{{1, "320 x 480", 320, 480},     {2, "480 x 800", 480, 800},
                                         {3, "768 x 1024", 768, 1024},   {4, "800 x 1280", 800, 1280},
                                         {5, "1024 x 768", 1024, 768},   {6, "1280 x 1024", 1280, 1024},
                                         {7, "1920 x 1200", 1920, 1200}};
    return list;
}

namespace {
// Puts a caption and a spin box into one row widget so that it can sit inside the resolution menu
// through a QWidgetAction.
QWidget *labelled(const QString &caption, QSpinBox *spin)
{
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(24, 2, 6, 2);
    auto *label = new QLabel(caption);
    label->setMinimumWidth(44);
    layout->addWidget(label);
    layout->addWidget(spin);
    return box;
}
} // namespace

TBrowserFrame::TBrowserFrame(QWidget *parent)
    : QWidget(parent)
    // A profile without a storage name is off the record; with no HTTP cache either, every
    // preview asks the server again.
    , m_profile(new QWebEngineProfile(this))
    , m_browser(new QWebEngineView)
    , m_pageControl(new QTabWidget)
    , m_scrollBox(new QScrollArea)
    , m_panel(new QWidget)
    , m_horizontalRuler(new TPixelRuler(Qt::Horizontal))
    , m_verticalRuler(new TPixelRuler(Qt::Vertical))
    , m_editor(new QPlainTextEdit)
    , m_urlEdit(new QLineEdit)
    , m_statusLabel(new QLabel)
    , m_closeButton(new QToolButton)
    , m_resolutionMenu(new QMenu(this))
    , m_spWidth(new QSpinBox)
    , m_spHeight(new QSpinBox)
    , m_resolutionGroup(new QActionGroup(this))
    , m_folderBar(new QFrame)
    , m_folderLabel(new QLabel)
    , m_makeProject(new QToolButton)
    , m_closeFolderBar(new QToolButton)
{
    // Every child made above without a parent gets one later from a layout, setWidget or addTab;
    // only the profile, the menu and the action group belong to this frame from the start.
    setObjectName(QStringLiteral("BrowserFrame"));
    m_profile->setHttpCacheType(QWebEngineProfile::NoCache);
    // The page is made on the private profile and parented to the view; the destructor deletes it
    // before the profile goes.
    m_browser->setPage(new QWebEnginePage(m_profile, m_browser));
    m_browser->setObjectName(QStringLiteral("Browser"));

    QStyle *style = QApplication::style();
    // The actions are parented to this frame with an object name, so Action() can find them by
    // that name.
    auto makeAction = [this](const QString &name, const QString &text, const QIcon &icon) {
        auto *action = new QAction(icon, text, this);
        action->setObjectName(name);
        return action;
    };
    m_acGoBack = makeAction(QStringLiteral("acGoBack"), QStringLiteral("Back"), style->standardIcon(QStyle::SP_ArrowBack));
    m_acGoForward = makeAction(QStringLiteral("acGoForward"), QStringLiteral("Forward"), style->standardIcon(QStyle::SP_ArrowForward));
    m_acStop = makeAction(QStringLiteral("acStop"), QStringLiteral("Stop"), style->standardIcon(QStyle::SP_BrowserStop));
    m_acRefresh = makeAction(QStringLiteral("acRefresh"), QStringLiteral("Refresh"), style->standardIcon(QStyle::SP_BrowserReload));
    m_acFitScreen = makeAction(QStringLiteral("acFitScreen"), QStringLiteral("Fit to Screen"), QIcon());
    m_acCloseBrowser = makeAction(QStringLiteral("acCloseBrowser"), QStringLiteral("Close"), QIcon());
    // These three stay disabled until BrowserCommandStateChange reads the history and the loading
    // flag on a load start, a load end or a URL change.
    m_acGoBack->setEnabled(false);
    m_acGoForward->setEnabled(false);
    m_acStop->setEnabled(false);
    connect(m_acGoBack, &QAction::triggered, m_browser, &QWebEngineView::back);
    connect(m_acGoForward, &QAction::triggered, m_browser, &QWebEngineView::forward);
    connect(m_acStop, &QAction::triggered, m_browser, &QWebEngineView::stop);
    connect(m_acRefresh, &QAction::triggered, m_browser, &QWebEngineView::reload);
    connect(m_acFitScreen, &QAction::triggered, this, &TBrowserFrame::FitToScreen);
    // The preview is closed before CloseRequested goes out, so a listener already finds the frame
    // hidden and blank.
    connect(m_acCloseBrowser, &QAction::triggered, this, [this] {
        ClosePreview();
        emit CloseRequested();
    });

    // Resolution menu: "Fit to Screen", the sizes, and free width and height.
    m_acFitScreen->setCheckable(true);
    m_acFitScreen->setChecked(true);
    // Fit and every size share one exclusive group, so checking any of them unchecks the rest.
    m_resolutionGroup->addAction(m_acFitScreen);
    m_resolutionMenu->addAction(m_acFitScreen);
    m_resolutionMenu->addSeparator();
    // Each item captures its entry by value, so its handler still knows the size after the loop
    // ends.
    for (const TResolution &r : Resolutions()) {
        QAction *item = m_resolutionMenu->addAction(QLatin1String(r.Caption));
        item->setObjectName(QStringLiteral("acSetResolution%1").arg(r.Tag));
        item->setData(r.Tag);
        item->setCheckable(true);
        m_resolutionGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, r] { SetResolution(r.Width, r.Height); });
    }
    m_resolutionMenu->addSeparator();
    // With keyboard tracking off, a typed value counts only once editing ends; UpdateResolution
    // then applies both boxes together.
    for (QSpinBox *spin : {m_spWidth, m_spHeight}) {
        spin->setRange(1, 10000);
        spin->setKeyboardTracking(false);
        connect(spin, &QSpinBox::editingFinished, this, &TBrowserFrame::UpdateResolution);
    }
    m_spWidth->setObjectName(QStringLiteral("spWidth"));
    m_spHeight->setObjectName(QStringLiteral("spHeight"));
    for (const auto &[caption, spin] : {std::pair{QStringLiteral("Width"), m_spWidth}, std::pair{QStringLiteral("Height"), m_spHeight}}) {
        auto *holder = new QWidgetAction(this);
        holder->setDefaultWidget(labelled(caption, spin));
        m_resolutionMenu->addAction(holder);
    }
    // Before the menu opens, the boxes are filled with the browser's current size, so free editing
    // starts from what is shown.
    connect(m_resolutionMenu, &QMenu::aboutToShow, this, &TBrowserFrame::UpdateSpinEdits);

    auto *bar = new QToolBar;
    bar->setMovable(false);
    bar->addAction(m_acGoBack);
    bar->addAction(m_acGoForward);
    bar->addAction(m_acStop);
    bar->addAction(m_acRefresh);
    auto *resolutionButton = new QToolButton;
    resolutionButton->setObjectName(QStringLiteral("ResolutionButton"));
    resolutionButton->setIcon(style->standardIcon(QStyle::SP_ComputerIcon));
    resolutionButton->setToolTip(QStringLiteral("Resolution"));
    resolutionButton->setMenu(m_resolutionMenu);
    resolutionButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(resolutionButton);
    m_urlEdit->setObjectName(QStringLiteral("UrlEdit"));
    // The address takes the room the buttons leave; the close button stays at the right end.
    m_urlEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_urlEdit->setMinimumWidth(160);
    bar->addWidget(m_urlEdit);
    m_closeButton->setObjectName(QStringLiteral("CloseButton"));
    m_closeButton->setDefaultAction(m_acCloseBrowser);
    m_closeButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_closeButton->setFixedWidth(45);
    bar->addWidget(m_closeButton);
    // Return in the address field loads the typed text through Navigate, with no post data or
    // headers given.
    connect(m_urlEdit, &QLineEdit::returnPressed, this, [this] { Navigate(m_urlEdit->text()); });

    // Preview page: the rulers and the browser on a panel inside a centring scroll box.
    m_panel->setObjectName(QStringLiteral("BrowserPanel"));
    m_horizontalRuler->setObjectName(QStringLiteral("HorizontalRuler"));
    m_verticalRuler->setObjectName(QStringLiteral("VerticalRuler"));
    auto *grid = new QGridLayout(m_panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *corner = new QWidget;
    // The empty square fills the cell where the two rulers meet, so both rulers start exactly at
    // the browser's edge.
    corner->setFixedSize(TPixelRuler::cThickness, TPixelRuler::cThickness);
    grid->addWidget(corner, 0, 0);
    grid->addWidget(m_horizontalRuler, 0, 1);
    grid->addWidget(m_verticalRuler, 1, 0);
    grid->addWidget(m_browser, 1, 1);
    m_scrollBox->setObjectName(QStringLiteral("ScrollBox"));
    m_scrollBox->setFrameShape(QFrame::NoFrame);
    // Centring only shows while the panel has a fixed size smaller than the view; while resizable,
    // the panel fills the view, which is the fit mode.
    m_scrollBox->setAlignment(Qt::AlignCenter);
    m_scrollBox->setWidget(m_panel);
    m_scrollBox->setWidgetResizable(true);

    m_editor->setObjectName(QStringLiteral("Editor"));
    m_editor->setReadOnly(true);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPixelSize(13);
    m_editor->setFont(mono);

    m_pageControl->setObjectName(QStringLiteral("PageControl"));
    m_pageControl->setTabPosition(QTabWidget::South);
    // A fixed tab width keeps the tabs the same size whatever their captions.
    m_pageControl->setStyleSheet(QStringLiteral("QTabBar::tab { width: 120px; }"));
    m_pageControl->addTab(m_scrollBox, QStringLiteral("Preview"));
    m_pageControl->addTab(m_editor, QStringLiteral("Source"));
    m_statusLabel->setObjectName(QStringLiteral("StatusLabel"));
    // The corner keeps the room it had when the tabs were laid out: enough for the longest text.
    m_statusLabel->setMinimumWidth(m_statusLabel->fontMetrics().horizontalAdvance(QStringLiteral("Status 500")) + 12);
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_pageControl->setCornerWidget(m_statusLabel, Qt::BottomLeftCorner);

    // The bar for a file previewed from its own folder, between the navigation bar and the page.
    m_folderBar->setObjectName(QStringLiteral("FolderBar"));
    static_cast<QFrame *>(m_folderBar)->setFrameShape(QFrame::StyledPanel);
    m_folderBar->setAutoFillBackground(true);
    QPalette barPalette = m_folderBar->palette();
    barPalette.setColor(QPalette::Window, QColor(0xff, 0xf4, 0xc8));
    barPalette.setColor(QPalette::WindowText, QColor(0x30, 0x28, 0x00));
    m_folderBar->setPalette(barPalette);
    m_folderLabel->setObjectName(QStringLiteral("FolderBarLabel"));
    // Plain text shows folder names literally, even when they contain markup characters.
    m_folderLabel->setTextFormat(Qt::PlainText);
    m_folderLabel->setWordWrap(true);
    m_makeProject->setObjectName(QStringLiteral("MakeProjectButton"));
    m_makeProject->setText(QStringLiteral("Make this folder a project"));
    m_makeProject->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_makeProject->setAutoRaise(false);
    m_closeFolderBar->setObjectName(QStringLiteral("CloseFolderBarButton"));
    m_closeFolderBar->setIcon(style->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_closeFolderBar->setToolTip(QStringLiteral("Hide this bar"));
    m_closeFolderBar->setAutoRaise(true);
    auto *barLayout = new QHBoxLayout(m_folderBar);
    barLayout->setContentsMargins(8, 4, 4, 4);
    barLayout->addWidget(m_folderLabel, 1);
    barLayout->addWidget(m_makeProject);
    barLayout->addWidget(m_closeFolderBar);
    m_folderBar->hide();
    // The folder is empty after HideFolderBar or ShowFolderBarDone, so a late click then emits
    // nothing.
    connect(m_makeProject, &QToolButton::clicked, this, [this] {
        if (!m_barFolder.isEmpty())
            emit MakeProjectRequested(m_barFolder);
    });
    connect(m_closeFolderBar, &QToolButton::clicked, this, &TBrowserFrame::HideFolderBar);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_folderBar);
    layout->addWidget(m_pageControl);

    QWebEnginePage *page = m_browser->page();
    // The HTTP status is reset on each start, so an error code from the previous page is never
    // reported for the new one.
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        m_loading = true;
        m_httpStatus = 0;
        BrowserCommandStateChange();
    });
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        m_loading = false;
        BrowserCommandStateChange();
        // A page the server sent with an error status is shown all the same: the status says which.
        if (ok)
            m_statusLabel->setText(QStringLiteral("Done"));
        else if (m_httpStatus)
            m_statusLabel->setText(QStringLiteral("Status %1").arg(m_httpStatus));
        else
            m_statusLabel->setText(QStringLiteral("Failed"));
        // toHtml answers later, so DocumentComplete only goes out once the source tab holds the
        // page's HTML.
        m_browser->page()->toHtml([this, ok](const QString &html) {
            m_editor->setPlainText(html);
            emit DocumentComplete(ok);
        });
    });
    // For a 404 answer this stores 404. If loadFinished already ran, the label is rewritten here;
    // otherwise loadFinished reads the stored code and shows "Status 404".
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        // This news may come after loadFinished: the status text is mended then.
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus
            && info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
            m_httpStatus = info.errorCode();
            if (!m_loading)
                m_statusLabel->setText(QStringLiteral("Status %1").arg(m_httpStatus));
        }
    });
    connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        const QString target = url.toString();
        // The comparison ignores case, so the field is not rewritten when only the letter case
        // differs.
        if (target.compare(m_urlEdit->text(), Qt::CaseInsensitive) != 0)
            m_urlEdit->setText(target);
        BrowserCommandStateChange();
    });
    // A hovered link replaces the status text until the next load rewrites it.
    connect(page, &QWebEnginePage::linkHovered, m_statusLabel, &QLabel::setText);
    // The title is only passed on while the frame is visible.
    connect(page, &QWebEnginePage::titleChanged, this, [this](const QString &title) {
        if (isVisible())
            emit TitleChanged(title);
    });

    // The frame starts hidden and disabled; ShowPreview is what brings it up.
    hide();
    setEnabled(false);
}

TBrowserFrame::~TBrowserFrame()
{
    // The page must go before the profile it was made with.
    delete m_browser->page();
}

// The search covers every QObject descendant, so it also finds the resolution items by their
// acSetResolution names.
QAction *TBrowserFrame::Action(const QString &name) const { return findChild<QAction *>(name); }

// The frame is enabled before the load starts and shown only after the request has been issued.
void TBrowserFrame::ShowPreview(const QString &url, const QByteArray &postData, const QString &headers, bool post)
{
    setEnabled(true);
    Navigate(url, postData, headers, post);
    show();
}

void TBrowserFrame::Navigate(const QString &url, const QByteArray &postData, const QString &headers, bool post)
{
    // fromUserInput turns host-like text such as "example.com" into a web URL and local paths into
    // file URLs.
    const QUrl target = QUrl::fromUserInput(url);
    // Any post data forces POST, even when the caller passed false for post.
    post = post || !postData.isEmpty();
    QWebEngineHttpRequest request(target, post ? QWebEngineHttpRequest::Post : QWebEngineHttpRequest::Get);
    if (post)
        request.setPostData(postData);
    // Headers come as "Name: value" lines split by CRLF. Each line is cut at its first colon, so
    // "Host: a:8080" gives the name Host and the value a:8080. Lines without a colon, or starting
    // with one, are skipped.
    for (const QString &line : headers.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            request.setHeader(line.left(colon).trimmed().toLatin1(), line.mid(colon + 1).trimmed().toLatin1());
    }
    // The address field is updated before the load, so it already shows the target while the page
    // loads.
    if (target.toString().compare(m_urlEdit->text(), Qt::CaseInsensitive) != 0)
        m_urlEdit->setText(target.toString());
    m_browser->load(request);
}

// The folder is kept for the make-project button, which is shown and enabled again in case
// ShowFolderBarDone hid it earlier.
void TBrowserFrame::ShowFolderBar(const QString &folder, const QString &text)
{
    m_barFolder = folder;
    m_folderLabel->setText(text);
    m_makeProject->show();
    m_makeProject->setEnabled(true);
    m_folderBar->show();
}

void TBrowserFrame::HideFolderBar()
{
    m_barFolder.clear();
    m_folderBar->hide();
}

// Shows only a message: the folder is cleared and the button hidden, so the same folder cannot be
// offered twice.
void TBrowserFrame::ShowFolderBarDone(const QString &text)
{
    m_barFolder.clear();
    m_folderLabel->setText(text);
    m_makeProject->hide();
    m_folderBar->show();
}

// Only the first non-null page is added as a tab; any later call is ignored.
void TBrowserFrame::SetRequestsPage(QWidget *page)
{
    if (m_requestsPage || !page)
        return;
    m_requestsPage = page;
    m_pageControl->addTab(page, QStringLiteral("Requests"));
}

void TBrowserFrame::ShowPreviewTab() { m_pageControl->setCurrentWidget(m_scrollBox); }

// Loading about:blank after stopping drops the previous page, so nothing from it keeps running
// while the frame is hidden.
void TBrowserFrame::ClosePreview()
{
    HideFolderBar();
    hide();
    setEnabled(false);
    m_browser->stop();
    m_browser->load(QUrl(QStringLiteral("about:blank")));
}

// Only stops the current load; the page and its content stay.
void TBrowserFrame::ReleaseBrowser() { m_browser->stop(); }

void TBrowserFrame::BrowserCommandStateChange()
{
    QWebEngineHistory *history = m_browser->history();
    m_acGoBack->setEnabled(history->canGoBack());
    m_acGoForward->setEnabled(history->canGoForward());
    m_acStop->setEnabled(m_loading);
}

// Fixes the panel at the chosen size plus the rulers, e.g. 320 x 480 becomes 320 plus the vertical
// ruler's width by 480 plus the horizontal ruler's height. The scroll box no longer resizes it.
// The Fit action has no data, so its tag reads 0 and it is always unchecked here. A free size of
// 1024 x 768 typed in the boxes still checks the preset with Tag 5. Index 0 brings the preview tab
// forward.
void TBrowserFrame::SetResolution(int width, int height)
{
    m_fit = false;
    m_scrollBox->setWidgetResizable(false);
    m_panel->setFixedSize(width + m_verticalRuler->width(), height + m_horizontalRuler->height());
    for (QAction *item : m_resolutionGroup->actions()) {
        const int tag = item->data().toInt();
        item->setChecked(tag > 0 && Resolutions().at(tag - 1).Width == width && Resolutions().at(tag - 1).Height == height);
    }
    m_pageControl->setCurrentIndex(0);
}

// Resetting both the minimum and the maximum undoes the fixed size that SetResolution set; the
// scroll box then stretches the panel to the view again.
void TBrowserFrame::FitToScreen()
{
    m_fit = true;
    m_panel->setMinimumSize(0, 0);
    m_panel->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_scrollBox->setWidgetResizable(true);
    m_acFitScreen->setChecked(true);
    m_pageControl->setCurrentIndex(0);
}

// These are the browser's own sizes, without the rulers, which is the same measure SetResolution
// takes as input.
void TBrowserFrame::UpdateSpinEdits()
{
    m_spWidth->setValue(m_browser->width());
    m_spHeight->setValue(m_browser->height());
}

// Reads both boxes and applies them as one size, so a new width keeps the height that is already
// shown.
void TBrowserFrame::UpdateResolution() { SetResolution(m_spWidth->value(), m_spHeight->value()); }
