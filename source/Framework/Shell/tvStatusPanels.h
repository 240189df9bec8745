#pragma once

#include <QObject>
#include <QPointer>

class QLabel;
class QMenu;
class QStatusBar;
class QTimer;
class QToolButton;
struct TDocumentStatusTexts;

// The status-bar items of the main window, fed by the active document.
class TStatusPanels : public QObject
{
    Q_OBJECT
public:
    explicit TStatusPanels(QStatusBar *bar);

    void SetTexts(const TDocumentStatusTexts &texts);
    void SetVisible(bool visible);
    // A note after the items, gone after that many milliseconds (0: stays until the next one).
    void SetMessage(const QString &text, int milliseconds);
    QLabel *Message() const { return m_message; }
    bool IsVisible() const { return m_visible; }
    // The drop-downs of the format and encoding items.
    void SetFormatMenu(QMenu *menu);
    void SetEncodingMenu(QMenu *menu);

    QToolButton *Position() const { return m_position; }
    QToolButton *Format() const { return m_format; }
    QToolButton *Encoding() const { return m_encoding; }
    QLabel *EditMode() const { return m_editMode; }
    QLabel *Modified() const { return m_modified; }
    QToolButton *Syntax() const { return m_syntax; }
    // "EditorConfig" while .editorconfig files set the document's properties (they are its tip),
    // empty otherwise.
    QLabel *EditorConfig() const { return m_editorConfig; }

signals:
    void positionClicked();
    void syntaxClicked();

private:
    QList<QWidget *> m_items; // in order, separators included
    QToolButton *m_position;
    QToolButton *m_format;
    QToolButton *m_encoding;
    QLabel *m_editMode;
    QLabel *m_modified;
    QToolButton *m_syntax;
    QLabel *m_editorConfig;
    QLabel *m_message;
    QTimer *m_messageTimer;
    bool m_visible = true;
};
