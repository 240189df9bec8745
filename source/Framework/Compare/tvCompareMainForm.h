#pragma once

#include "diff/tvCompareRows.h"
#include "ini/TColor.h"
#include "text/TTextFileCodec.h"

#include "diff/TDiff.h"

#include <QDateTime>
#include <QMainWindow>

#include <atomic>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QSplitter;
class QThread;
class QToolBar;
class TCodeEdit;
class TCompareOverview;

// The compare window: two files side by side (or one above the other), compared line by line,
// with the differences coloured, filler rows keeping the panes aligned, block copying between
// the sides, saving either side and a plain-text report. The comparison runs on a worker thread;
// the window stays usable and can cancel it.
class TCompareMainForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TCompareMainForm(QWidget *parent = nullptr);
    ~TCompareMainForm() override;

    // The window's file questions, as the Kind of the TFileQuestion it asks.
    enum TFileDialogKind { fdOpen1, fdOpen2, fdSave1, fdSave2, fdReport };

    // side is 0 (file 1) or 1 (file 2).
    bool LoadSide(int side, const QString &fileName);
    bool SaveSideTo(int side, const QString &fileName);
    bool SaveReportTo(const QString &fileName);

    void ExecNewComparison();
    void ExecCompare();
    void ExecCancelCompare();
    void ExecNextDifference();
    void ExecPreviousDifference();
    void ExecCopyBlock(int fromSide);
    void ExecSaveFile(int side);
    void ExecOpenFile(int side);
    void ExecSaveReport();

    bool IsComparing() const { return m_thread != nullptr; }
    bool IsCompared() const { return m_compared; }
    TCodeEdit *Pane(int side) const { return m_pane[side]; }
    QString StatusText() const;
    QString CaptionText(int side) const;
    QAction *ActionNamed(const QString &objectName) const;
    int ChangeCount() const { return m_diff.Count(); }
    TColor PlainColor() const { return m_plain; }
    TColor AddColor() const { return m_addColor; }
    TColor ModColor() const { return m_modColor; }
    TColor DelColor() const { return m_delColor; }

signals:
    void CompareFinished(bool ok);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct TSide
    {
        QString FileName;
        QDateTime FileTime;
        TLoadedLines Raw;
        TTextFormat Format; // written back as it was read
    };

    void createActions();
    void createMenus();
    void createPanes();
    void readSettings();
    void writeSettings();
    QAction *makeAction(const char *name, const QString &text, const QKeySequence &shortcut,
                        std::function<void()> handler);
    void onCompareFinished(bool ok);
    // The comparison itself, on the comparing thread.
    void compareOnWorker(const QList<QByteArray> &lines1, const QList<QByteArray> &lines2, bool ignoreCase,
                         bool ignoreBlanks);
    void buildView();
    void setSplitHorizontal(bool horizontal);
    void setSaveEnabled(int side, bool on);
    void setStatus(const QString &text);
    void updateCopyActions();
    void updateEditMenu();
    void onPaneScrolled(int side);
    void onPaneEntered(int side);
    void onPaneLinesChanged(int side);
    void chooseColor(TColor &color);
    void chooseFont();
    int focusedSide() const;
    TCompareRowKind kindOfColor(TColor color) const;
    QString fileDialog(TFileDialogKind kind, const QString &proposal);

    TSide m_side[2];
    TCodeEdit *m_pane[2] = {};
    QLabel *m_caption[2] = {};
    QSplitter *m_splitter = nullptr;
    TCompareOverview *m_overview = nullptr;
    QLabel *m_status = nullptr;

    TDiff m_diff;
    std::vector<TDiffChange> m_changes; // of the comparison on show, for rebuilding the view
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancelRequested{false};
    bool m_compareOk = false;
    QString m_suffix;
    int m_loadGeneration = 0;
    int m_compareGeneration = 0;

    bool m_compared = false;
    bool m_coupled = false;
    bool m_syncing = false;
    bool m_firstShow = true;
    int m_lastFocused = 0;
    int m_rememberedRow = -1;
    TColor m_plain;
    TColor m_addColor = 15781032;
    TColor m_modColor = 7338890;
    TColor m_delColor = 12285951;
    QFont m_paneFont;
    QString m_startFile[2];

    QAction *m_acCompare = nullptr, *m_acCancel = nullptr, *m_acNext = nullptr, *m_acPrevious = nullptr;
    QAction *m_acReport = nullptr, *m_acSave[2] = {}, *m_acSaveTool[2] = {};
    QAction *m_acCopyRight = nullptr, *m_acCopyLeft = nullptr;
    QAction *m_acUndo = nullptr, *m_acRedo = nullptr, *m_acCut = nullptr, *m_acCopy = nullptr, *m_acPaste = nullptr;
    QAction *m_acIgnoreBlanks = nullptr, *m_acIgnoreCase = nullptr, *m_acDiffOnly = nullptr, *m_acSplit = nullptr;
};
