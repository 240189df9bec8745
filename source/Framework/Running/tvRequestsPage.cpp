/*
 * Holds a bounded table model of answered request records and the page that shows it. The model
 * only appends at the end, dropping the oldest rows first so it never holds more than cMaxRows.
 * The page's table, count label and details pane follow the model's insert, remove and reset
 * signals. Selecting a row fills the details text and enables Repeat for repeatable methods.
 * Repeat and a double click only emit signals carrying the row or the script file, so sending the
 * request and opening the script are left to whatever connects to them.
 */
#include "tvRequestsPage.h"

#include <QApplication>
#include <QBrush>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TRequestListModel::TRequestListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TRequestListModel::Add(const THttpRequestRecord &record)
{
    // When the list is full, the front rows go before the append, so Add never leaves more than
    // cMaxRows rows. With 1000 rows, drop is 1: row 0 is removed and the new record becomes row
    // 999. Removal and insertion are announced separately so attached views shift their rows and
    // current index accordingly.
    if (m_rows.size() >= cMaxRows) {
        const int drop = int(m_rows.size()) - cMaxRows + 1;
        beginRemoveRows(QModelIndex(), 0, drop - 1);
        m_rows.remove(0, drop);
        endRemoveRows();
    }
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(record);
    endInsertRows();
}

void TRequestListModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

// The model is a flat table: only the invisible root index has rows and columns, so a valid parent
// gets zero.
int TRequestListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int TRequestListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : colCount; }

QVariant TRequestListModel::data(const QModelIndex &index, int role) const
{
    // An index past the end of the list yields an empty value instead of reading outside m_rows.
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const THttpRequestRecord &record = m_rows.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case colTime:
            return record.Started.toString(QStringLiteral("HH:mm:ss.zzz"));
        case colMethod:
            return QString::fromLatin1(record.Method);
        case colPath:
            return QString::fromUtf8(record.Target);
        case colStatus:
            // A status of 0 is shown as a dash. The ForegroundRole branch below colours it red
            // like a 5xx status.
            return record.Status == 0 ? QStringLiteral("—") : QString::number(record.Status);
        case colDuration:
            return QStringLiteral("%1 ms").arg(record.DurationMs);
        case colBytes:
            return QString::number(record.BytesSent);
        case colStandardError:
            if (record.StandardError.isEmpty())
                return QString();
            if (record.StandardError.size() == 1)
                return record.StandardError.first();
            // With several standard error lines the cell shows the first line and a count. Three
            // lines give "first (+2 more lines)". The tooltip below joins all of them.
            return QStringLiteral("%1 (+%2 more lines)").arg(record.StandardError.first()).arg(record.StandardError.size() - 1);
        }
    } else if (role == Qt::ToolTipRole) {
        if (index.column() == colStandardError && !record.StandardError.isEmpty())
            return record.StandardError.join(QLatin1Char('\n'));
        if (index.column() == colPath && !record.ScriptFile.isEmpty())
            return record.ScriptFile;
    } else if (role == Qt::TextAlignmentRole) {
        if (index.column() == colStatus || index.column() == colDuration || index.column() == colBytes)
            return int(Qt::AlignRight | Qt::AlignVCenter);
    } else if (role == Qt::ForegroundRole) {
        // Status 400–499 is drawn in amber, 500 and above or 0 in red. Anything below 400 keeps
        // the view's default colour.
        if (index.column() == colStatus && (record.Status >= 400 || record.Status == 0))
            return QBrush(record.Status >= 500 || record.Status == 0 ? QColor(0xb0, 0x00, 0x20) : QColor(0xa0, 0x60, 0x00));
        if (index.column() == colStandardError)
            return QBrush(QColor(0xa0, 0x60, 0x00));
    }
    return QVariant();
}

QVariant TRequestListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Captions are in TColumn order and must stay in step with the enum. A section outside
    // 0..colCount-1 gets an empty value.
    static const char *const captions[colCount] = {"Time", "Method", "Path", "Status", "Duration", "Bytes", "Standard error"};
    return section >= 0 && section < colCount ? QString::fromLatin1(captions[section]) : QVariant();
}

TRequestsPage::TRequestsPage(TRequestListModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_view(new QTableView)
    , m_repeat(new QToolButton)
    , m_clear(new QToolButton)
    , m_count(new QLabel)
    , m_details(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("RequestsPage"));
    m_view->setObjectName(QStringLiteral("RequestsView"));
    m_view->setModel(model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    // The row height is the font height plus 6 pixels of padding, so rows scale with the font.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    QHeaderView *header = m_view->horizontalHeader();
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    // Widths are counted in the width of the digit 0, so they grow with the font. The standard
    // error column is last and takes the remaining width through setStretchLastSection.
    const int digit = m_view->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    m_view->setColumnWidth(TRequestListModel::colTime, digit * 14);
    m_view->setColumnWidth(TRequestListModel::colMethod, digit * 8);
    m_view->setColumnWidth(TRequestListModel::colPath, digit * 36);
    m_view->setColumnWidth(TRequestListModel::colStatus, digit * 7);
    m_view->setColumnWidth(TRequestListModel::colDuration, digit * 10);
    m_view->setColumnWidth(TRequestListModel::colBytes, digit * 10);

    m_repeat->setObjectName(QStringLiteral("RepeatButton"));
    m_repeat->setText(QStringLiteral("Repeat"));
    m_repeat->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    m_repeat->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_repeat->setToolTip(QStringLiteral("Send the selected request again (method, query and body) and show its page"));
    m_repeat->setEnabled(false);
    m_clear->setObjectName(QStringLiteral("ClearButton"));
    m_clear->setText(QStringLiteral("Clear"));
    m_clear->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_count->setObjectName(QStringLiteral("RequestCount"));

    m_details->setObjectName(QStringLiteral("RequestDetails"));
    m_details->setReadOnly(true);
    m_details->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_details->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_details->setPlaceholderText(QStringLiteral("Select a request to see its headers and the script's standard error."));

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 2, 4, 2);
    buttons->addWidget(m_repeat);
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    buttons->addWidget(m_count);
    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(m_view);
    splitter->addWidget(m_details);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);

    // The details pane and the Repeat button follow the current row, not the selection.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TRequestsPage::updateSelection);
    connect(m_repeat, &QToolButton::clicked, this, [this] {
        const int row = CurrentRow();
        // The row and its method are checked again at click time instead of relying on the
        // button's enabled state.
        if (row >= 0 && CanRepeat(m_model->Record(row)))
            emit RepeatRequested(row);
    });
    // Clear resets the model, and the modelReset connection below then updates the count and
    // empties the details pane.
    connect(m_clear, &QToolButton::clicked, m_model, &TRequestListModel::Clear);
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && !m_model->Record(index.row()).ScriptFile.isEmpty())
            emit ScriptActivated(m_model->Record(index.row()).ScriptFile);
    });
    // The shared refresh after any row change updates the count label and re-reads the current
    // row. Dropped front rows or a reset can leave the current index on a different record or on
    // none.
    const auto rowsChanged = [this] {
        m_count->setText(QStringLiteral("%1 requests").arg(m_model->rowCount()));
        updateSelection();
    };
    // Before scrolling to the new row, the end test allows one row height of slack. A view
    // scrolled to within a row of the bottom keeps following; one scrolled further up stays where
    // it is.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this, rowsChanged](const QModelIndex &, int, int last) {
        rowsChanged();
        // Follow the newest request while the view shows the end of the list.
        if (m_view->verticalScrollBar()->value() >= m_view->verticalScrollBar()->maximum() - m_view->verticalHeader()->defaultSectionSize())
            m_view->scrollTo(m_model->index(last, 0));
    });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, rowsChanged);
    // Runs once at construction so the label is right for a model that already holds rows.
    rowsChanged();
}

int TRequestsPage::CurrentRow() const
{
    const QModelIndex current = m_view->selectionModel()->currentIndex();
    // Returns -1 when the view has no current index.
    return current.isValid() ? current.row() : -1;
}

bool TRequestsPage::CanRepeat(const THttpRequestRecord &record)
{
    // Method bytes are compared exactly, so case matters: "get" does not count as repeatable.
    return record.Method == "GET" || record.Method == "POST";
}

void TRequestsPage::updateSelection()
{
    const int row = CurrentRow();
    // The range check also covers a current index left pointing past the end after rows were
    // removed; the pane is then emptied and Repeat disabled.
    if (row < 0 || row >= m_model->rowCount()) {
        m_repeat->setEnabled(false);
        m_details->clear();
        return;
    }
    const THttpRequestRecord &record = m_model->Record(row);
    m_repeat->setEnabled(CanRepeat(record));
    QStringList text;
    // The details text has the summary, then the script and standard error lines if there are any,
    // then a blank line, the request line and each header, and finally the body after another
    // blank line.
    text << record.Summary();
    if (!record.ScriptFile.isEmpty())
        text << QStringLiteral("Script: ") + record.ScriptFile;
    if (!record.StandardError.isEmpty())
        text << QStringLiteral("Standard error:") << record.StandardError;
    text << QString() << QString::fromUtf8(record.RequestLine());
    QByteArray type;
    for (const auto &[name, value] : record.Headers) {
        text << QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromUtf8(value);
        // The header name is compared without case, and a later Content-Type header replaces an
        // earlier one.
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            type = value;
    }
    if (!record.Body.isEmpty()) {
        text << QString();
        // A form's fields are short text worth reading; other bodies are only counted.
        if (type.startsWith("application/x-www-form-urlencoded") && record.Body.size() <= 4096)
            text << QString::fromUtf8(record.Body);
        else
            text << QStringLiteral("[%1 bytes of %2]").arg(record.Body.size()).arg(type.isEmpty() ? QStringLiteral("data") : QString::fromLatin1(type));
    }
    m_details->setPlainText(text.join(QLatin1Char('\n')));
}
