#pragma once

#include "tvDialogForm.h"

class QPushButton;
class QWebEngineView;

// A dialog with an embedded browser filling the top 320 pixels and an "OK" button below it.
class TInformationForm : public TDialogForm
{
    Q_OBJECT
public:
    static constexpr int cClientWidth = 458;
    static constexpr int cClientHeight = 356;
    static constexpr int cBrowserHeight = 320;

    explicit TInformationForm(QWidget *parent = nullptr);

    QWebEngineView *browser() const { return m_browser; }
    QPushButton *okButton() const { return m_ok; }

    // The help shows long pages: the window then takes `size`, can be resized by the user down to
    // its usual size, and the browser follows.
    void MakeResizable(const QSize &size);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeControls();
    bool m_resizable = false;
    QWebEngineView *m_browser;
    QPushButton *m_ok;
};

// Shows `address` (a URL, a file or a resource path) in a modal information window titled
// `title`; the browser is emptied and the window released afterwards.
void ShowInformation(const QString &title, const QString &address);
// Shows `address` in the help window: an information window that is resizable and not modal, so
// that the help can stay open beside the documents. There is one; a second call navigates it.
TInformationForm *ShowHelpWindow(const QString &title, const QString &address);
// The URL ShowInformation navigates to for an address.
QUrl InformationAddressToUrl(const QString &address);
