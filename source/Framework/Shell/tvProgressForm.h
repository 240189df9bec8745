#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The borderless stay-on-top progress window: a text line (starting as "::") above a smooth
// progress bar. It frees itself when closed; callers reach it through GetProgressForm.
class TProgressForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int cClientWidth = 308;
    static constexpr int cClientHeight = 87;

    explicit TProgressForm(QWidget *parent = nullptr);

    QLabel *textLine() const { return m_text; }
    QProgressBar *progressBar() const { return m_bar; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_text;
    QProgressBar *m_bar;
};

// The one progress window, created on first use; after it closed (and freed itself) the next
// call creates a new one. The caller sets the bar's range and position.
TProgressForm *GetProgressForm();
// Sets the text line and paints it at once.
void SetProgressText(const QString &text);
