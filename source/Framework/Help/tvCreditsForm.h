#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

// The about box: a borderless picture with the product's name and version, a hot area at the top
// right that opens the maker's home page and a "Legal Notices" link to the credits page.
class TCreditsForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int cWidth = 400;
    static constexpr int cHeight = 300;
    // The credits page: the libraries the program is built with and their licences.
    static const QString cCreditsAddress;

    TCreditsForm(const QString &productName, const QString &version, QWidget *parent = nullptr);

    // The build date and the versions of Qt and the libraries in use, for the box and for reports.
    static QString BuildFacts();

    // Turns InfoLabel into the "Legal Notices" link.
    void ShowLegalNoticesLink();
    // Runs when the home-page area is clicked.
    void SetHomePageHandler(std::function<void()> handler) { m_homePage = std::move(handler); }

    QLabel *BgImage() const { return m_bgImage; }
    QLabel *ProductLabel() const { return m_productLabel; }
    QLabel *VersionLabel() const { return m_versionLabel; }
    QLabel *BuildLabel() const { return m_buildLabel; }
    QLabel *Label5() const { return m_label5; }
    QLabel *InfoLabel() const { return m_infoLabel; }
    QPushButton *Button1() const { return m_button1; }

    // How the credits page is shown (default: the information window); tests record it instead.
    using TInformationOpener = std::function<void(const QString &title, const QString &address)>;
    static void SetInformationOpener(TInformationOpener opener);

    // Creates the box, shows it modally through the prompter and releases it.
    static void Execute(const QString &productName, std::function<void()> homePage);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void DoHomepage();
    void DoLegalNotices();

    QLabel *m_bgImage;
    QLabel *m_productLabel;
    QLabel *m_versionLabel;
    QLabel *m_buildLabel;
    QLabel *m_label5;
    QLabel *m_infoLabel;
    QPushButton *m_button1;
    std::function<void()> m_homePage;
};
