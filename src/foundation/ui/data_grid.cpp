/*
 * Shows a filtered row model as a table and keeps the view's current cell and the model's current
 * row in step. bind must come first, since it supplies the models and connects their signals. A
 * cursor move in the view goes through currentChanged to the model, which may refuse it; a move in
 * the model comes back through followModelCursor. m_syncing marks the grid's own moves so that
 * neither direction echoes the other. Signals carry source rows, while view indexes count the rows
 * left by the filter.
 */
#include "foundation/ui/data_grid.h"

#include "foundation/row_footer.h"
#include "foundation/ui/data_grid_delegate.h"
#include "foundation/ui/data_grid_footer.h"
#include "foundation/ui/data_grid_header.h"
#include "foundation/ui/find_dialog.h"
#include "foundation/user_dialogs.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent), m_header(new DataGridHeader(this)), m_footerBar(new DataGridFooter(this))
{
    setHorizontalHeader(m_header);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setAlternatingRowColors(true);
    setWordWrap(false);
    m_footerBar->hide();

    // The footer is a separate widget painted to match the columns, so whatever shifts or resizes
    // them must repaint it.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footerBar,
            qOverload<>(&QWidget::update));
    connect(m_header, &QHeaderView::sectionResized, m_footerBar, qOverload<>(&QWidget::update));
    connect(m_header, &QHeaderView::sectionMoved, m_footerBar, qOverload<>(&QWidget::update));
    connect(m_header, &QHeaderView::geometriesChanged, m_footerBar, qOverload<>(&QWidget::update));
    // A double click on an editable cell opens its editor instead, so only the other cells
    // activate the row.
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (m_shown && !(index.flags() & Qt::ItemIsEditable))
            emit rowActivated(m_shown->mapToSource(index).row());
    });
}

DataGrid::~DataGrid() = default;

RowTableModel* DataGrid::rows() const
{
    return m_shown ? m_shown->rows() : nullptr;
}

// Can be called again with another model: the old model's connections are dropped first, or its
// signals would still move this grid. The shown model must not be null.
void DataGrid::bind(RowFilterModel* shown, RowFooter* footer)
{
    for (const auto& c : std::as_const(m_bindings))
        disconnect(c);
    m_bindings.clear();

    m_shown = shown;
    m_footer = footer ? footer : new RowFooter(shown, this);
    auto* delegate = new DataGridDelegate(shown, this);
    connect(delegate, &DataGridDelegate::ellipsisClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit ellipsisClicked(m_shown->mapToSource(index).row(), index.column());
    });
    // The new delegate is installed before the old one is deleted, so the view is not left using a
    // deleted one. The old delegate's connection ends with it.
    setItemDelegate(delegate);
    delete m_delegate;
    m_delegate = delegate;
    setModel(shown);

    RowTableModel* model = shown->rows();
    m_bindings << connect(model, &RowTableModel::currentRowChanged, this, [this](int row) {
        followModelCursor(row);
        emit currentRowChanged(row);
    });
    m_bindings << connect(model, &RowTableModel::columnChanged, this, &DataGrid::applyColumn);
    m_bindings << connect(model, &RowTableModel::cellEdited, this,
                          [this](int row, int column) { emit cellEdited(row, column); });
    m_bindings << connect(model, &RowTableModel::rowPosted, this, &DataGrid::rowPosted);
    m_bindings << connect(
        model, &RowTableModel::editRefused, this, [this](int, int, const QString& why) {
            // closeEditor reads this flag to keep Enter on the refused cell.
            m_refused = true;
            // After the editor has closed: a message box now
            // would take its focus and end the edit twice.
            QTimer::singleShot(0, this, [this, why] { emit messageRequested(why); });
        });
    // A reset clears the view's current index, so the cursor is placed again from the model's row.
    m_bindings << connect(model, &QAbstractItemModel::modelReset, this,
                          [this] { followModelCursor(rows()->currentRow()); });
    m_bindings << connect(m_footer, &RowFooter::changed, m_footerBar,
                          qOverload<>(&QWidget::update));
    applyColumns();
    followModelCursor(model->currentRow());
}

void DataGrid::applyColumns()
{
    const RowTableModel* model = rows();
    for (int c = 0; c < model->columnCount(); ++c)
        applyColumn(c);
    for (int c = 0; c < model->columnCount(); ++c) {
        const GridColumn& spec = model->column(c);
        int width = spec.width;
        // Without a set width the title decides: one 30 pixels wide gives 46, raised to 60, and
        // one 70 wide gives 86.
        if (width <= 0)
            width = qMax(fontMetrics().horizontalAdvance(spec.title) + 16, 60);
        setColumnWidth(c, width);
    }
    m_header->setMinimumHeight(0);
    updateGeometries();
}

// Leaves the width alone, so a column the user has resized keeps its size when its settings
// change.
void DataGrid::applyColumn(int column)
{
    const RowTableModel* model = rows();
    setColumnHidden(column, model->column(column).hidden);
    refreshFooter();
}

void DataGrid::refreshFooter()
{
    bool any = false;
    if (const RowTableModel* model = rows())
        for (int c = 0; c < model->columnCount(); ++c)
            any = any || model->column(c).footer.kind != GridFooter::Kind::None;
    const bool show = any && m_footerWanted;
    // isVisibleTo ignores whether the grid itself is on screen yet; isVisible would be false until
    // then, and the state would look changed on each call.
    if (show != m_footerBar->isVisibleTo(this)) {
        m_footerBar->setVisible(show);
        updateGeometries();
    }
    m_footerBar->update();
}

void DataGrid::setFooterVisible(bool visible)
{
    // The wish is kept apart from the bar's state, so the bar can still appear when a column gains
    // a footer later.
    m_footerWanted = visible;
    refreshFooter();
}

bool DataGrid::isFooterVisible() const
{
    return m_footerBar->isVisibleTo(this);
}

int DataGrid::footerHeight() const
{
    return m_footerBar->isVisibleTo(this) ? m_footerBar->sizeHint().height() : 0;
}

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // The table view lays its headers out in the viewport margins; the
    // footer takes a band of the same kind under the cells, above the
    // horizontal scroll bar, so it scrolls with the columns.
    const int band = footerHeight();
    const QMargins margins = viewportMargins();
    // The base has just set the other margins for the headers, so they are passed back unchanged.
    // The viewport is measured after this, when it has already given up the band.
    if (margins.bottom() != band)
        setViewportMargins(margins.left(), margins.top(), margins.right(), band);
    const QRect cells = viewport()->geometry();
    // QRect's bottom is its last row of pixels: cells from 20 with height 100 end at 119, so the
    // footer starts at 120.
    m_footerBar->setGeometry(cells.left(), cells.bottom() + 1, cells.width(), band);
}

// The dialogs are captured by reference and must outlive the grid's use of them. Call this once,
// as a second call would show each message twice.
void DataGrid::routeMessagesTo(UserDialogs& dialogs)
{
    connect(this, &DataGrid::messageRequested, this, [&dialogs](const QString& text) {
        dialogs.message(text, QStringLiteral("提示"), UserDialogs::Icon::Warning);
    });
    connect(this, &DataGrid::postFailed, this,
            [&dialogs](int, const QString& message) { dialogs.error(message); });
}

int DataGrid::currentSourceRow() const
{
    return rows() ? rows()->currentRow() : -1;
}

void DataGrid::followModelCursor(int row)
{
    if (!m_shown)
        return;
    const int shown = m_shown->shownRowOf(row);
    const QModelIndex now = currentIndex();
    // A row hidden by the filter leaves the view's cursor where it is; only a model without a
    // current row clears it.
    if (shown < 0) {
        if (row < 0 && now.isValid()) {
            m_syncing = true;
            selectionModel()->clearCurrentIndex();
            m_syncing = false;
        }
        return;
    }
    // Already on the row, so the user's column and scroll position stay as they are.
    if (now.isValid() && now.row() == shown)
        return;
    int column = now.isValid() ? now.column() : -1;
    // With no current cell, the first visible column in on-screen order is taken, which may differ
    // from the logical order after columns are moved.
    if (column < 0 || isColumnHidden(column))
        for (int v = 0; v < m_header->count() && column < 0; ++v)
            if (!isColumnHidden(m_header->logicalIndex(v)))
                column = m_header->logicalIndex(v);
    if (column < 0)
        return;
    // setCurrentIndex calls currentChanged at once, and the flag stops that from setting the
    // model's row again.
    m_syncing = true;
    setCurrentIndex(m_shown->index(shown, column));
    m_syncing = false;
    scrollTo(currentIndex());
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base commits an open editor of the cell left before the row moves.
    QTableView::currentChanged(current, previous);
    if (m_syncing || !m_shown)
        return;
    RowTableModel* model = rows();
    const int row = current.isValid() ? m_shown->mapToSource(current).row() : -1;
    // Moving between cells of one row does not ask the model to leave it, so nothing is posted.
    if (row == model->currentRow())
        return;
    if (model->setCurrentRow(row))
        return;
    // The row left could not be written: it stays the current row.
    const int stay = model->currentRow();
    const QString why = model->lastError();
    // The way back waits for the event loop, as the view is still inside its own cursor change.
    // Rows may shift meanwhile, so the index is persistent, and the error text is copied before
    // another call can replace it.
    const QPersistentModelIndex back = previous;
    QTimer::singleShot(0, this, [this, stay, why, back] {
        m_syncing = true;
        if (back.isValid())
            setCurrentIndex(back);
        else
            followModelCursor(stay);
        m_syncing = false;
        emit postFailed(stay, why);
    });
}

void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The delegate ends an edit with Enter by asking to submit the cache;
    // here Enter goes on to the next cell, unless the value was refused.
    const bool byEnter = hint == QAbstractItemDelegate::SubmitModelCache;
    const bool refused = m_refused;
    // Cleared for every closing editor, so one refusal does not hold back the next edit.
    m_refused = false;
    // Passing the submit hint on would make the base submit the model; Enter should only close the
    // editor. Other hints, such as Tab's, pass through unchanged.
    QTableView::closeEditor(editor, byEnter ? QAbstractItemDelegate::NoHint : hint);
    if (byEnter && !refused && m_enterMoves)
        moveToNextCell();
}

bool DataGrid::isEditableColumn(int column) const
{
    if (!m_shown || m_shown->rowCount() == 0)
        return false;
    // The first shown row stands for the whole column. Check box cells count as editable here.
    const Qt::ItemFlags f = m_shown->index(0, column).flags();
    return f & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
}

// Goes right in on-screen order, then to the start of the next row, visiting only editable columns
// if there are any. With A read-only and B and C editable, C in row 2 leads to B in row 3. After
// the last cell of the last row the cursor stays.
void DataGrid::moveToNextCell()
{
    if (!m_shown || m_shown->rowCount() == 0)
        return;
    QModelIndex at = currentIndex();
    const int columns = m_shown->columnCount();
    bool anyEditable = false;
    for (int c = 0; c < columns && !anyEditable; ++c)
        anyEditable = !isColumnHidden(c) && isEditableColumn(c);
    auto wanted = [&](int logical) {
        return !isColumnHidden(logical) && (!anyEditable || isEditableColumn(logical));
    };
    auto firstIn = [&](int row, int fromVisual) -> QModelIndex {
        for (int v = fromVisual; v < m_header->count(); ++v)
            if (const int logical = m_header->logicalIndex(v); wanted(logical))
                return m_shown->index(row, logical);
        return {};
    };
    QModelIndex next;
    if (!at.isValid())
        next = firstIn(0, 0);
    else {
        next = firstIn(at.row(), m_header->visualIndex(at.column()) + 1);
        // One further row is enough, because the columns wanted are the same in each row.
        if (!next.isValid() && at.row() + 1 < m_shown->rowCount())
            next = firstIn(at.row() + 1, 0);
    }
    if (next.isValid()) {
        setCurrentIndex(next);
        scrollTo(next);
    }
}

bool DataGrid::findNext(const QString& text, int column)
{
    if (!m_shown || text.isEmpty() || m_shown->rowCount() == 0)
        return false;
    const RowTableModel* model = rows();
    QList<int> columns;
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (!isColumnHidden(logical) && (column < 0 || logical == column))
            columns << logical;
    }
    if (columns.isEmpty())
        return false;
    const int rowCount = m_shown->rowCount();
    const QModelIndex at = currentIndex();
    int row = at.isValid() ? at.row() : 0;
    // If the cursor's column is not searched, indexOf gives -1 and the search starts at the first
    // searched column of the same row.
    int slot = at.isValid() ? int(columns.indexOf(at.column())) : -1;
    // Every cell once, starting after the cursor and wrapping round to it.
    const qint64 cells = qint64(rowCount) * columns.size();
    for (qint64 step = 0; step < cells; ++step) {
        // With 2 rows and 3 columns, a cursor in the last cell wraps to the first at once, and its
        // own cell is tried last, as step 6.
        if (++slot >= columns.size()) {
            slot = 0;
            row = (row + 1) % rowCount;
        }
        const int source = m_shown->sourceRowOf(row);
        if (model->text(source, columns[slot]).contains(text, Qt::CaseInsensitive)) {
            const QModelIndex found = m_shown->index(row, columns[slot]);
            // This is an ordinary cursor move, so it can post the row left, and a refusal later
            // takes the cursor back.
            setCurrentIndex(found);
            scrollTo(found);
            return true;
        }
    }
    return false;
}

void DataGrid::showFindDialog()
{
    if (!m_shown)
        return;
    if (!m_find) {
        m_find = new FindDialog(this);
        connect(m_find, &FindDialog::findNext, this, [this](const QString& text, int column) {
            if (!findNext(text, column))
                emit messageRequested(QStringLiteral("没有找到“%1”！").arg(text));
        });
    }
    // Rebuilt at each opening, since columns may have been hidden or moved. Both lists skip hidden
    // columns together, so a title and its logical column share a position.
    QStringList titles;
    QList<int> columns;
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (!isColumnHidden(logical)) {
            titles << rows()->column(logical).title;
            columns << logical;
        }
    }
    m_find->setColumns(titles, columns);
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    // The keypad's Enter carries KeypadModifier, which is masked out so that both keys act alike.
    // Enter with Shift, Ctrl or Alt goes to the base, as does Enter while an editor is open.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (state() != QAbstractItemView::EditingState) {
            if (m_enterMoves)
                moveToNextCell();
            else if (currentSourceRow() >= 0)
                emit rowActivated(currentSourceRow());
            event->accept();
            return;
        }
    }
    if (event->matches(QKeySequence::Find)) {
        showFindDialog();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
