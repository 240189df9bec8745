/*
 * Builds the about box: a frameless, fixed-size dialog whose background is a painted pixmap, with
 * white labels set at fixed coordinates over it. Execute creates the form with the program
 * version, installs the home-page handler, turns the bottom-left label into the Legal Notices link
 * and runs the form modally through the prompter. Clicks reach the form through an event filter on
 * the top-right strip and on the link label. The credits page opens through the static opener when
 * one is set, otherwise through the information window.
 */
#include "Help/tvCreditsForm.h"

#include "Widgets/IPrompter.h"
#include "Widgets/tvInformationForm.h"
#include "util/tvVersion.h"
#include "gui/ProductIcon.h"

#include <Qsci/qsciglobal.h>
#include <QApplication>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <memory>

const QString TCreditsForm::cCreditsAddress = QStringLiteral(":/credits/CREDITS.html");

namespace {

// Shared by every form and empty until SetInformationOpener sets it; while it is empty,
// DoLegalNotices falls back to the information window.
TCreditsForm::TInformationOpener g_informationOpener;

// The artwork: a deep blue field with a lighter band, drawn rather than shipped as a picture.
QPixmap artwork()
{
    // The pixmap is 400 by 300, and the constructor fixes the window to its size, so these
    // constants set the dialog's size.
    QPixmap picture(TCreditsForm::cWidth, TCreditsForm::cHeight);
    QPainter painter(&picture);
    QLinearGradient field(0, 0, 0, TCreditsForm::cHeight);
    field.setColorAt(0.0, QColor(0x1B, 0x3A, 0x6B));
    field.setColorAt(1.0, QColor(0x0B, 0x16, 0x2E));
    painter.fillRect(picture.rect(), field);
    // The alpha runs 0, 40, 0 across the width, so the 6-pixel band at y 150 fades out toward both
    // edges. It sits between the product label (y 96 to 146) and the version line (y 160).
    QLinearGradient band(0, 0, TCreditsForm::cWidth, 0);
    band.setColorAt(0.0, QColor(255, 255, 255, 0));
    band.setColorAt(0.5, QColor(255, 255, 255, 40));
    band.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.fillRect(QRect(0, 150, TCreditsForm::cWidth, 6), band);
    // The 64-pixel icon at (24, 28) ends at y 92, just above the product label.
    painter.drawImage(QPoint(24, 28), ProductIconImage(64));
    return picture;
}

QLabel *whiteLabel(const QString &text, QWidget *parent, int pointSize, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    QFont font = QApplication::font(); // the desktop's family, at the artwork's sizes
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

} // namespace

TCreditsForm::TCreditsForm(const QString &productName, const QString &version, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_bgImage(new QLabel(this))
    , m_productLabel(whiteLabel(productName, this, 28, true))
    , m_versionLabel(whiteLabel(QStringLiteral("version %s"), this, 9))
    , m_buildLabel(whiteLabel(BuildFacts(), this, 7))
    , m_label5(new QLabel(this))
    , m_infoLabel(whiteLabel(QString(), this, 8))
    , m_button1(new QPushButton(QStringLiteral("&Continue"), this))
{
    // The page lives in a static library, whose resources register only when asked to (once).
    static const bool registered = [] {
        Q_INIT_RESOURCE(credits);
        return true;
    }();
    Q_UNUSED(registered);
    setWindowTitle(productName);
    const QPixmap picture = artwork();
    m_bgImage->setPixmap(picture);
    m_bgImage->setGeometry(0, 0, picture.width(), picture.height());
    setFixedSize(picture.size()); // the window takes the picture's size

    m_productLabel->setGeometry(24, 96, cWidth - 48, 50);
    // The label's own caption is the format, as it is for every other filled-in caption.
    m_versionLabel->setText(m_versionLabel->text().replace(QLatin1String("%s"), version));
    m_versionLabel->setGeometry(26, 160, cWidth - 52, 20);
    // The label is 60 pixels tall and word-wrapped, so the build line and the comma-joined library
    // list can run over several lines.
    m_buildLabel->setGeometry(26, 184, cWidth - 52, 60);
    m_buildLabel->setWordWrap(true);
    m_buildLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // An empty 150 by 20 strip at x 250 across the top right. The event filter turns a left-button
    // release on it into DoHomepage.
    m_label5->setGeometry(cWidth - 150, 0, 150, 20);
    m_label5->setCursor(Qt::PointingHandCursor);
    m_label5->installEventFilter(this);
    m_label5->setToolTip(QStringLiteral("Home page"));

    // Hidden until ShowLegalNoticesLink, and the event filter ignores clicks on it while it is
    // hidden.
    m_infoLabel->setGeometry(12, cHeight - 30, 150, 20);
    m_infoLabel->setVisible(false);
    m_infoLabel->installEventFilter(this);

    // Keeps a 12-pixel margin from the bottom-right corner: x = 400 - 12 - 90 = 298 and y = 300 -
    // 12 - 25 = 263.
    m_button1->setGeometry(cWidth - 12 - 90, cHeight - 12 - 25, 90, 25);
    m_button1->setDefault(true); // Enter; Esc closes a dialog by itself
    connect(m_button1, &QPushButton::clicked, this, &QDialog::accept);
}

QString TCreditsForm::BuildFacts()
{
    QStringList libraries{QStringLiteral("Qt %1").arg(QLatin1String(qVersion())),
                          QStringLiteral("Qt WebEngine %1 (Chromium %2)")
                              .arg(QLatin1String(qWebEngineVersion()), QLatin1String(qWebEngineChromiumVersion())),
                          QStringLiteral("QScintilla %1").arg(QLatin1String(QSCINTILLA_VERSION_STR))};
    for (const auto &[name, version] : CoreLibraryVersions())
        libraries << name + QLatin1Char(' ') + version;
    // Two lines: "Built" with the build date, then each library as name and version, joined by
    // comma and space. The Qt, WebEngine and QScintilla entries come first.
    return QStringLiteral("Built %1\n%2").arg(ProgramBuildDate(), libraries.join(QStringLiteral(", ")));
}

void TCreditsForm::ShowLegalNoticesLink()
{
    m_infoLabel->setText(QStringLiteral("<a href=\"#\" style=\"color:white\">Legal Notices</a>"));
    m_infoLabel->setTextFormat(Qt::RichText);
    m_infoLabel->setCursor(Qt::PointingHandCursor);
    // UniqueConnection keeps repeated calls from connecting the slot more than once.
    connect(m_infoLabel, &QLabel::linkActivated, this, &TCreditsForm::DoLegalNotices, Qt::UniqueConnection);
    m_infoLabel->setVisible(true);
}

bool TCreditsForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release counts; presses and other buttons fall through to the base
    // filter.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == m_label5) {
            DoHomepage();
            // Returning true consumes the release, so the label itself does not handle it.
            return true;
        }
        if (watched == m_infoLabel && m_infoLabel->isVisible()) {
            DoLegalNotices();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TCreditsForm::DoHomepage()
{
    // Does nothing when no handler was set.
    if (m_homePage)
        m_homePage();
}

void TCreditsForm::DoLegalNotices()
{
    if (g_informationOpener)
        g_informationOpener(QStringLiteral("Credits"), cCreditsAddress);
    else
        ShowInformation(QStringLiteral("Credits"), cCreditsAddress);
}

void TCreditsForm::SetInformationOpener(TInformationOpener opener) { g_informationOpener = std::move(opener); }

void TCreditsForm::Execute(const QString &productName, std::function<void()> homePage)
{
    // The unique_ptr deletes the form when Execute returns, after the modal run ends.
    auto form = std::make_unique<TCreditsForm>(productName, ProgramVersion());
    form->SetHomePageHandler(std::move(homePage));
    form->ShowLegalNoticesLink();
    Prompter().RunDialog(*form);
}
