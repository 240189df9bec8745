#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWidget>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWebEngineProfile;
class QWebEngineView;
class TPixelRuler;

struct TResolution
{
    int Tag;
    const char *Caption;
    int Width;
    int Height;
};

// The preview pane: an embedded browser that never reads or writes a cache, with its navigation
// bar, the page's HTML on the "Source" tab, and screen-size emulation with rulers.
class TBrowserFrame : public QWidget
{
    Q_OBJECT
public:
    static const QList<TResolution> &Resolutions();

    explicit TBrowserFrame(QWidget *parent = nullptr);
    ~TBrowserFrame() override;

    void ShowPreview(const QString &url, const QByteArray &postData, const QString &headers, bool post = false);
    // headers: "Name: value" lines, each ending in CR LF. Non-empty post data (or post) makes it
    // a POST.
    void Navigate(const QString &url, const QByteArray &postData = QByteArray(), const QString &headers = QString(),
                  bool post = false);
    // The bar above the page for a preview served from the file's own folder: it names the folder
    // and offers to make it a project (MakeProjectRequested). Hidden by HideFolderBar and when the
    // preview closes.
    void ShowFolderBar(const QString &folder, const QString &text);
    void HideFolderBar();
    // After the folder became a project: the bar says so and offers nothing more.
    void ShowFolderBarDone(const QString &text);
    QWidget *FolderBar() const { return m_folderBar; }
    QLabel *FolderBarLabel() const { return m_folderLabel; }
    QToolButton *MakeProjectButton() const { return m_makeProject; }
    // Adds the page as the "Requests" tab (once).
    void SetRequestsPage(QWidget *page);
    QWidget *RequestsPage() const { return m_requestsPage; }
    // Shows the "Preview" tab.
    void ShowPreviewTab();
    void ClosePreview();
    void SetResolution(int width, int height);
    void FitToScreen();
    bool FitsScreen() const { return m_fit; }
    void ReleaseBrowser();
    void UpdateSpinEdits();

    QWebEngineView *Browser() const { return m_browser; }
    QWidget *BrowserPanel() const { return m_panel; }
    QScrollArea *ScrollBox() const { return m_scrollBox; }
    QTabWidget *PageControl() const { return m_pageControl; }
    QPlainTextEdit *Editor() const { return m_editor; }
    QLineEdit *UrlEdit() const { return m_urlEdit; }
    QLabel *StatusLabel() const { return m_statusLabel; }
    QToolButton *CloseButton() const { return m_closeButton; }
    QMenu *ResolutionMenu() const { return m_resolutionMenu; }
    QSpinBox *WidthSpin() const { return m_spWidth; }
    QSpinBox *HeightSpin() const { return m_spHeight; }
    TPixelRuler *HorizontalRuler() const { return m_horizontalRuler; }
    TPixelRuler *VerticalRuler() const { return m_verticalRuler; }
    QAction *Action(const QString &name) const;

signals:
    void TitleChanged(const QString &title);
    // The page and its Source text are in (ok = false when the page failed to load).
    void DocumentComplete(bool ok);
    void CloseRequested();
    void MakeProjectRequested(const QString &folder);

private:
    void BrowserCommandStateChange();
    void UpdateResolution();

    QWebEngineProfile *m_profile;
    QWebEngineView *m_browser;
    QTabWidget *m_pageControl;
    QScrollArea *m_scrollBox;
    QWidget *m_panel;
    TPixelRuler *m_horizontalRuler;
    TPixelRuler *m_verticalRuler;
    QPlainTextEdit *m_editor;
    QLineEdit *m_urlEdit;
    QLabel *m_statusLabel;
    QToolButton *m_closeButton;
    QMenu *m_resolutionMenu;
    QSpinBox *m_spWidth;
    QSpinBox *m_spHeight;
    QActionGroup *m_resolutionGroup;
    QAction *m_acGoBack;
    QAction *m_acGoForward;
    QAction *m_acStop;
    QAction *m_acRefresh;
    QAction *m_acFitScreen;
    QAction *m_acCloseBrowser;
    QWidget *m_folderBar;
    QLabel *m_folderLabel;
    QToolButton *m_makeProject;
    QToolButton *m_closeFolderBar;
    QString m_barFolder;
    QWidget *m_requestsPage = nullptr;
    bool m_fit = true;
    bool m_loading = false;
    int m_httpStatus = 0; // the error status of the page loading, when the server sent one
};
