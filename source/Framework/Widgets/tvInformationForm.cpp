#include "tvInformationForm.h"

#include <QFileInfo>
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
    setFixedSize(cClientWidth, cClientHeight);
    m_browser->setGeometry(cBorder, cBorder, cClientWidth - 2 * cBorder, cBrowserHeight - cBorder);
    const int buttonTop = cBrowserHeight + (cClientHeight - cBrowserHeight - 25) / 2;
    m_ok->setGeometry((cClientWidth - 75) / 2, buttonTop, 75, 25);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

QUrl InformationAddressToUrl(const QString &address)
{
    if (address.startsWith(QLatin1String(":/")))
        return QUrl(QStringLiteral("qrc") + address);
    if (QFileInfo(address).isAbsolute() && QFileInfo::exists(address))
        return QUrl::fromLocalFile(address);
    return QUrl::fromUserInput(address);
}

void ShowInformation(const QString &title, const QString &address)
{
    auto form = std::make_unique<TInformationForm>();
    TInformationForm *raw = form.get();
    ShowModalDialog(std::move(form), [raw, &title, &address](QDialog &) {
        raw->setWindowTitle(title);
        raw->browser()->setUrl(InformationAddressToUrl(address));
        QObject::connect(raw, &QDialog::finished, raw,
                         [raw] { raw->browser()->setUrl(QUrl(QStringLiteral("about:blank"))); });
        return true;
    });
}
