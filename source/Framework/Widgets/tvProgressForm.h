#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// The borderless stay-on-top progress window: a text line (starting as "::") above a smooth
// progress bar. It frees itself when closed; the caller sets the bar's range and position.
class TProgressForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int cClientWidth = 308;
    static constexpr int cClientHeight = 87;

    explicit TProgressForm(QWidget *parent = nullptr);

    QLabel *textLine() const { return m_text; }
    QProgressBar *progressBar() const { return m_bar; }
    QPushButton *cancelButton() const { return m_cancel; }
    // Sets the text line and paints it at once.
    void SetText(const QString &text);

    // Work that can be stopped shows a "Cancel" button beside the text line; clicking it runs the
    // handler once. An empty handler hides the button again.
    void SetCancelHandler(std::function<void()> handler);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_text;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    std::function<void()> m_onCancel;
};
