/*
 * A dialog holding a web view and an OK button, laid out by hand. It is fixed-size by default and,
 * once made resizable, re-lays its controls on each resize. ShowInformation runs one modally and
 * frees it. ShowHelpWindow keeps a single modeless instance that deletes itself on close.
 */
#include "tvInformationForm.h"

#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QWebEngineView>

namespace {
constexpr int cBorder = 3;
}

TInformationForm::TInformationForm(QWidget *parent)
    : TDialogForm(parent)
    , m_browser(new QWebEngineView(this))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
{
    // These constants are this class's 458 x 356, which replace the 392 x 366 the base constructor
    // set; MakeResizable lifts the fixed size later.
    setFixedSize(cClientWidth, cClientHeight);
    placeControls();
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TInformationForm::placeControls()
{
    // The browser fills the window above the button band, whose height stays as in the usual size.
    const int band = cClientHeight - cBrowserHeight;
    // At the usual size, band = 356 - 320 = 36 and browserHeight = 320. The browser then spans (3,
    // 3, 452, 317), and the 75 x 25 button sits at x = (458 - 75) / 2 = 191, y = 320 + (36 - 25) /
    // 2 = 325.
    const int browserHeight = height() - band;
    m_browser->setGeometry(cBorder, cBorder, width() - 2 * cBorder, browserHeight - cBorder);
    m_ok->setGeometry((width() - 75) / 2, browserHeight + (band - 25) / 2, 75, 25);
}

void TInformationForm::MakeResizable(const QSize &size)
{
    m_resizable = true;
    setMinimumSize(cClientWidth, cClientHeight);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setSizeGripEnabled(true);
    // The requested size is raised to at least the usual size; smaller values are not honoured.
    resize(size.expandedTo(minimumSize()));
    placeControls();
}

void TInformationForm::resizeEvent(QResizeEvent *event)
{
    TDialogForm::resizeEvent(event);
    // Fixed windows were already laid out in the constructor.
    if (m_resizable)
        placeControls();
}

TInformationForm *ShowHelpWindow(const QString &title, const QString &address)
{
    // The QPointer becomes null once the help window deletes itself on close, so the next call
    // builds a new one.
    static QPointer<TInformationForm> help;
    if (!help) {
        help = new TInformationForm;
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->setModal(false);
        help->MakeResizable(QSize(880, 680));
    }
    help->setWindowTitle(title);
    help->browser()->setUrl(InformationAddressToUrl(address));
    help->show();
    help->raise();
    help->activateWindow();
    return help;
}

QUrl InformationAddressToUrl(const QString &address)
{
    // A resource path ":/x" becomes "qrc:/x".
    if (address.startsWith(QLatin1String(":/")))
        return QUrl(QStringLiteral("qrc") + address);
    // Only an absolute path to an existing file becomes a file URL. Anything else goes to
    // fromUserInput, which turns text such as a bare host name into a web URL.
    if (QFileInfo(address).isAbsolute() && QFileInfo::exists(address))
        return QUrl::fromLocalFile(address);
    return QUrl::fromUserInput(address);
}

void ShowInformation(const QString &title, const QString &address)
{
    auto form = std::make_unique<TInformationForm>();
    TInformationForm *raw = form.get();
    // The raw pointer stays valid throughout setUp and the modal run, because the unique_ptr frees
    // the dialog only when ShowModalDialog returns.
    ShowModalDialog(std::move(form), [raw, &title, &address](QDialog &) {
        raw->setWindowTitle(title);
        raw->browser()->setUrl(InformationAddressToUrl(address));
        QObject::connect(raw, &QDialog::finished, raw,
                         [raw] { raw->browser()->setUrl(QUrl(QStringLiteral("about:blank"))); });
        return true;
    });
}
