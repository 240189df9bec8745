#pragma once

#include "recovery/TRecoveryFolder.h"

#include <QDialog>
#include <QList>

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;

// The start-up question about journals left by a run that did not end cleanly: one line per
// document (name, when its journal was written, size, whether the file on disk changed since),
// each with a check mark. Restore opens the checked ones, Discard deletes their journals, Compare
// shows the current line's journal against the file on disk (the dialog stays), Later keeps
// everything for the next start.
class TRecoveryForm : public QDialog
{
    Q_OBJECT
public:
    enum TChoice { rcLater = QDialog::Rejected, rcRestore = 100, rcDiscard = 101 };

    explicit TRecoveryForm(const QList<TRecoveryFolder::TLeftJournal> &journals, QWidget *parent = nullptr);

    // Called by Compare with the current line's journal.
    void SetCompareHandler(std::function<void(const TRecoveryFolder::TLeftJournal &)> handler);

    QList<TRecoveryFolder::TLeftJournal> Checked() const;
    void SetChecked(int row, bool checked);
    void SetCurrent(int row);
    QTreeWidget *List() const { return m_list; }
    QPushButton *RestoreButton() const { return m_restore; }
    QPushButton *CompareButton() const { return m_compare; }
    QPushButton *DiscardButton() const { return m_discard; }

    // The texts of one line, as shown.
    static QString DiskState(const TRecoveryFolder::TLeftJournal &journal);
    static QString SizeText(qint64 bytes);

    void Discard(); // asks first; closes with rcDiscard on Yes

private:
    void updateButtons();

    QList<TRecoveryFolder::TLeftJournal> m_journals;
    QTreeWidget *m_list;
    QPushButton *m_restore;
    QPushButton *m_compare;
    QPushButton *m_discard;
    QPushButton *m_later;
    std::function<void(const TRecoveryFolder::TLeftJournal &)> m_compareHandler;
};
