/*
 * Lists the products of one category for viewing, editing or picking; open() has to run first, as
 * it sets the table and edit mode and reads the categories. Each list goes through listCategory(),
 * which fills m_rows, and m_shown filters those rows. Row numbers of m_rows and positions in
 * m_shown differ, and sourceRowOf() and shownRowOf() translate between them. An editable list
 * writes a row when it is left, so selectCategory() and refreshKeepingPosition() write what is
 * pending before they read again. m_storedCode follows the current row and gives deletion the code
 * known to the store.
 */
#include "masterdata/product_list.h"

#include "foundation/busy_cursor.h"
#include "foundation/data_module.h"
#include "foundation/progress.h"
#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"
#include "foundation/user_dialogs.h"
#include "masterdata/list_saving.h"
#include "masterdata/product_code.h"
#include "reports/engine/report_data.h"

#include <QTimer>

namespace {

const QString Table = QStringLiteral("BM_SP");

// Hidden columns are still part of the SELECT and of the model. insertProduct() relies on that
// when it sets KCSL and CBJJ, which the user does not see in this layout.
QList<GridColumn> windowColumns()
{
    QList<GridColumn> c;
    for (const char* f : {"BM", "MC", "MJ", "SLHS", "XH", "DW", "SCCJ", "BZ", "TDZ", "TJF"})
        c << GridColumn::of(Table, QLatin1String(f));
    for (const char* f : {"JJ", "LSJ", "SJ1", "SJ2", "SJ3", "SJ4", "SJ5"})
        c << GridColumn::of(Table, QLatin1String(f)).withFormat(QStringLiteral("#0.00"));
    for (const char* f : {"JP", "LB", "JFGZ"})
        c << GridColumn::of(Table, QLatin1String(f));
    for (const char* f : {"TXM", "KCSL", "CBJJ", "KCJE", "TP"})
        c << GridColumn::of(Table, QLatin1String(f)).asHidden();
    return c;
}

QList<GridColumn> pickerColumns()
{
    QList<GridColumn> c;
    for (const char* f : {"BM", "MC", "MJ", "SLHS", "XH", "DW", "SCCJ", "BZ"})
        c << GridColumn::of(Table, QLatin1String(f));
    // Stock moves through documents only, never by typing in a picker.
    c << GridColumn::of(Table, QStringLiteral("KCSL")).asReadOnly();
    for (const char* f : {"LSJ", "SJ1", "SJ2", "SJ3", "SJ4", "SJ5"})
        c << GridColumn::of(Table, QLatin1String(f)).withFormat(QStringLiteral("#0.00"));
    for (const char* f : {"JP", "LB"})
        c << GridColumn::of(Table, QLatin1String(f));
    return c;
}

QList<GridColumn> withWidths(QList<GridColumn> columns)
{
    for (GridColumn& c : columns) {
        if (c.field == QLatin1String("BM"))
            c.withWidth(100);
        else if (c.field == QLatin1String("MC"))
            c.withWidth(170);
        else if (c.field == QLatin1String("BZ") || c.field == QLatin1String("SCCJ"))
            c.withWidth(110);
    }
    return columns;
}

// The one parameter is the pattern from CategoryTree::categoryPattern(). The doubled backslash is
// a single one in the SQL, so a wildcard character in a category code can be escaped and matched
// as itself. Fields follow the model's own columns, which keeps both layouts in step with their
// query.
QString selectSql(const QList<GridColumn>& columns)
{
    QStringList fields;
    for (const GridColumn& c : columns)
        fields << c.field;
    return QStringLiteral("SELECT %1 FROM BM_SP WHERE LB LIKE ? ESCAPE '\\' ORDER BY BM")
        .arg(fields.join(QStringLiteral(", ")));
}

// Catches the message of a check made while a cell editor is closing, to be
// shown once the editor has gone: a message box at that moment would take
// its focus and end the edit a second time.
class CapturedMessages : public UserDialogs
{
public:
    void message(const QString& text, const QString& title, Icon icon) override
    {
        captured.append({text, title, icon});
    }
    // The empty title marks an error. checkEdit() uses it to choose between the error box and a
    // titled message when it shows the captured texts.
    void error(const QString& text) override { captured.append({text, QString(), Icon::Critical}); }
    // Nobody can be asked while the editor is closing, so a question counts as No and the prompts
    // below return nothing.
    Answer askQuestion(const Question&) override { return Answer::No; }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }

    struct Message
    {
        QString text, title;
        Icon icon;
    };
    QList<Message> captured;
};

// Columns a pasted row does not take over: its own code, the stock figures
// that only documents move, and the barcode that names one article.
bool keptOnPaste(const QString& field)
{
    for (const char* f : {"BM", "KCSL", "CBJJ", "KCJE", "TXM"})
        if (field.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// The layout picks the columns once; they stay the same for the life of the object, which is why
// the code column's index can be kept in m_codeColumn.
ProductList::ProductList(TDM_CS& dataModule, UserDialogs& dialogs, Layout layout, QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs), m_layout(layout)
{
    m_rows = std::make_unique<RowTableModel>(
        m_dm.store(),
        withWidths(layout == Layout::ProductWindow ? windowColumns() : pickerColumns()));
    m_shown = std::make_unique<RowFilterModel>(m_rows.get());
    m_shown->setFilterFields({QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("JP")});
    m_codeColumn = m_rows->fieldIndex(QStringLiteral("BM"));
    m_rows->setEditCheck([this](int row, int column, const QVariant& value) {
        return checkEdit(row, column, value);
    });

    // A change of filter or contents can reach the view as inserted rows, removed rows, a reset or
    // a new layout, so the count is announced for each of these signals.
    auto count = [this] { emit shownCountChanged(shownCount()); };
    connect(m_shown.get(), &QAbstractItemModel::rowsInserted, this, count);
    connect(m_shown.get(), &QAbstractItemModel::rowsRemoved, this, count);
    connect(m_shown.get(), &QAbstractItemModel::modelReset, this, count);
    connect(m_shown.get(), &QAbstractItemModel::layoutChanged, this, count);
    connect(m_rows.get(), &RowTableModel::currentRowChanged, this,
            [this](int row) { rememberStoredCode(row); });
    // Writing a row can change its stored code, so it is remembered anew. The test matters when
    // the cursor moves on: the post of row 3 must not replace the code remembered for row 5, now
    // the current one.
    connect(m_rows.get(), &RowTableModel::rowPosted, this, [this](int row) {
        if (row == m_rows->currentRow())
            rememberStoredCode(row);
    });
}

ProductList::~ProductList() = default;

// Starts without a filter, a category or a points rule. A StoreError from reading the categories
// or the rows is not caught here and reaches the caller.
void ProductList::open()
{
    m_rows->setTable(Table, QStringLiteral("BM"),
                     m_editable ? RowTableModel::EditMode::WriteOnLeave
                                : RowTableModel::EditMode::ReadOnly);
    m_shown->setFilterText({});
    m_categories = CategoryTree::read(m_dm.store());
    m_category.reset();
    m_pointsRule.clear();
    listCategory();
}

bool ProductList::writePending()
{
    // Reading the rows again would forget what is not yet written; in a list
    // that writes its rows as they are left, that is written first.
    if (!m_rows->hasPendingChanges() || m_rows->save())
        return true;
    m_dialogs.error(m_rows->lastError());
    return false;
}

// False means the pending row could not be written; category and rows then stay as they were. A
// StoreError from the new list passes to the caller.
bool ProductList::selectCategory(const std::optional<QString>& code)
{
    if (!writePending())
        return false;
    m_category = code;
    // Cleared first, so a code that is not among the categories, or no code at all, leaves no rule
    // of the former category behind for new products.
    m_pointsRule.clear();
    if (code)
        for (const ProductCategory& c : std::as_const(m_categories))
            if (c.code == *code)
                m_pointsRule = c.pointsRule;
    listCategory();
    return true;
}

void ProductList::listCategory()
{
    m_rows->load(selectSql(m_rows->columns()), {CategoryTree::categoryPattern(m_category)});
}

void ProductList::setFilterText(const QString& text)
{
    m_shown->setFilterText(text);
}

int ProductList::shownCount() const
{
    return m_shown->rowCount();
}

// --- Editing -------------------------------------------------------------------------

bool ProductList::checkEdit(int, int column, const QVariant& value)
{
    // Only the product code is checked; other columns take what is typed.
    if (column != m_codeColumn)
        return true;
    CapturedMessages said;
    bool taken = true;
    // A code of nothing but spaces counts as empty and is refused before the store is asked.
    if (value.toString().trimmed().isEmpty()) {
        said.message(QStringLiteral("商品编码不能为空！"), QStringLiteral("提示："),
                     UserDialogs::Icon::Warning);
        taken = false;
    } else {
        try {
            // The check reports through the capturing object and not through m_dialogs, so no box
            // opens while the editor is closing.
            taken = !m_dm.CodeExists(Table, value.toString(), said);
        } catch (const StoreError& e) {
            said.error(e.message());
            // When the store cannot answer, the code is refused, since it is not known whether it
            // is taken.
            taken = false;
        }
    }
    // The messages are copied into the function because said is gone when the timer fires. Passing
    // this as context drops the call if the list is destroyed first.
    if (!said.captured.isEmpty())
        QTimer::singleShot(0, this, [this, messages = said.captured] {
            for (const CapturedMessages::Message& m : messages) {
                if (m.title.isEmpty())
                    m_dialogs.error(m.text);
                else
                    m_dialogs.message(m.text, m.title, m.icon);
            }
        });
    return taken;
}

// Returns the new row's number in m_rows, or -1 if the list is read-only, no category is chosen or
// the row cannot be appended.
int ProductList::insertProduct()
{
    if (!m_editable)
        return -1;
    if (!m_category) {
        m_dialogs.warn(QStringLiteral("请选择类别！"), QStringLiteral("提示"));
        return -1;
    }
    // The proposed code continues from the last product, so the rows not yet read have to be
    // fetched first.
    m_rows->fetchAll();
    QVariantMap values{{QStringLiteral("LB"), *m_category}};
    // The picker layout lacks several of these fields, such as TDZ, TJF and JFGZ, so there a new
    // row starts with its category alone.
    if (m_layout == Layout::ProductWindow) {
        std::optional<QString> last;
        // The last row shown counts, so an active filter influences the proposal.
        if (const int n = m_shown->rowCount(); n > 0)
            last = m_rows->value(m_shown->sourceRowOf(n - 1), m_codeColumn).toString();
        // For category "01" and last code "010007" this gives "010008"; with no row shown it gives
        // "010001". After "01A7" the result is empty, because the rest is not all digits, and BM
        // is then left for the user to fill in.
        const QString code = ProposeProductCode(*m_category, last);
        if (!code.isEmpty())
            values.insert(QStringLiteral("BM"), code);
        values.insert(QStringLiteral("SLHS"), false);
        values.insert(QStringLiteral("TDZ"), true);
        values.insert(QStringLiteral("TJF"), true);
        values.insert(QStringLiteral("MJ"), 0);
        values.insert(QStringLiteral("KCSL"), 0);
        values.insert(QStringLiteral("CBJJ"), 0);
        values.insert(QStringLiteral("JFGZ"), m_pointsRule);
    }
    const int row = m_rows->appendRow(values);
    if (row < 0)
        m_dialogs.error(m_rows->lastError());
    return row;
}

// The code is taken only while the row is in the Stored state, when its value is what the store
// holds. After an edit the cell may already show a new code that no document knows.
void ProductList::rememberStoredCode(int row)
{
    m_storedCode = row >= 0 && row < m_rows->rowCount() &&
                           m_rows->rowState(row) == RowTableModel::RowState::Stored
                       ? m_rows->value(row, m_codeColumn).toString()
                       : QString();
}

// Returns true, after a warning, at the first table that holds a line with this code; the tables
// after it are not asked. Store errors are left to deleteCurrent().
bool ProductList::refuseDelete(const QString& code)
{
    struct Use
    {
        const char* table;
        const char* document;
    };
    static const Use uses[] = {{"RKD_MX", "入库单"}, {"XSD_MX", "销售单"}, {"PDD_MX", "盘点单"}};
    for (const Use& use : uses) {
        // The table name comes from the fixed list above, since a name cannot be passed as a
        // parameter; the code is passed as one.
        const QVariant found = m_dm.store().scalar(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SPBM = ?").arg(QLatin1String(use.table)),
            {code});
        if (found.toLongLong() > 0) {
            m_dialogs.warn(QStringLiteral("当前商品在") + QString::fromUtf8(use.document) +
                               QStringLiteral("使用过，无法删除！"),
                           QStringLiteral("提示："));
            return true;
        }
    }
    return false;
}

bool ProductList::deleteCurrent()
{
    const int row = m_rows->currentRow();
    if (!m_editable || row < 0)
        return false;
    // A row that was never written cannot be used in a document, so it is removed without the
    // check.
    const bool stored = m_rows->rowState(row) != RowTableModel::RowState::Inserted;
    try {
        // The check and the deletion in one transaction: a line written
        // meanwhile by another workstation cannot slip between them.
        Transaction tx(m_dm.store());
        // The remembered code is used because the cell may hold an edited one, while documents
        // refer to the code in the store.
        if (stored && refuseDelete(m_storedCode))
            return false;
        if (!m_rows->removeRows(row, 1)) {
            m_dialogs.error(m_rows->lastError());
            return false;
        }
        // Reached only when the row was removed; the returns above leave the transaction
        // uncommitted.
        tx.commit();
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        return false;
    }
    return true;
}

bool ProductList::save()
{
    const bool saved = listsaving::save(*m_rows, m_dialogs);
    // The saved row's code may be new, and a deletion right after the save has to look for that
    // one.
    if (saved)
        rememberStoredCode(m_rows->currentRow());
    return saved;
}

bool ProductList::confirmClose()
{
    return listsaving::settle(*m_rows, m_dialogs, false);
}

// --- Initials, print, export -----------------------------------------------------------

bool ProductList::regenerateInitials(Progress& progress)
{
    if (!m_editable)
        return false;
    // Rows not yet read would otherwise keep their old initials.
    m_rows->fetchAll();
    const int n = m_shown->rowCount();
    if (n == 0)
        return false;
    if (m_dialogs.ask(QStringLiteral("您确定要重新生成简拼吗？"), QStringLiteral("提示"),
                      UserDialogs::Buttons::YesNo, UserDialogs::Icon::Question,
                      UserDialogs::Answer::No) != UserDialogs::Answer::Yes)
        return false;
    BusyCursor busy;
    // Collected before the first write, because JP is a filter field: changing it can move rows in
    // or out of m_shown during the loop.
    QList<int> sourceRows;
    sourceRows.reserve(n);
    for (int i = 0; i < n; ++i)
        sourceRows << m_shown->sourceRowOf(i);
    const int name = m_rows->fieldIndex(QStringLiteral("MC"));
    const int initials = m_rows->fieldIndex(QStringLiteral("JP"));
    const int length = m_rows->column(initials).length;
    progress.setRange(1, n);
    RowTableModel::BulkEdit bulk(*m_rows);
    for (int i = 0; i < n; ++i) {
        const int row = sourceRows[i];
        QString jp = m_dm.PinyinInitials(m_rows->value(row, name).toString());
        // Initials longer than the column are cut to fit: with a length of 10, fourteen letters
        // keep their first ten. A length of 0 or less means no cut.
        if (length > 0)
            jp.truncate(length);
        m_rows->setValue(row, initials, jp);
        progress.setPosition(i + 1);
    }
    return true;
}

// Builds the print data from the rows the filter lets through, with the visible columns only. All
// rows are fetched first so that the printout is complete.
ReportDataset ProductList::shownDataset() const
{
    m_rows->fetchAll();
    QList<int> visible;
    ReportDataset data(Table);
    for (int c = 0; c < m_rows->columnCount(); ++c) {
        const GridColumn& column = m_rows->column(c);
        if (column.hidden)
            continue;
        // The same index list drives the headings here and the values below, so each value lands
        // under its own column.
        visible << c;
        data.addColumn({column.field, column.title, column.format, true});
    }
    for (int r = 0; r < m_shown->rowCount(); ++r) {
        const int source = m_shown->sourceRowOf(r);
        QVariantList values;
        values.reserve(visible.size());
        for (const int c : std::as_const(visible))
            values << m_rows->value(source, c);
        data.addRow(values);
    }
    return data;
}

void ProductList::print(const QString& title)
{
    m_dm.PrintTable(title, QString(), QString(), 0, 0, false, 9, shownDataset());
    // After printing, the cursor goes to the first row shown; with an empty list it is left alone.
    if (m_shown->rowCount() > 0)
        m_rows->setCurrentRow(m_shown->sourceRowOf(0));
}

bool ProductList::exportRows(const QString& title)
{
    return m_dm.ExportToSpreadsheet(*m_shown, title, QStringLiteral("黑体"), 18, m_dialogs);
}

// --- Copy and paste ---------------------------------------------------------------------

void ProductList::copyCurrentRow()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    const bool was = canPaste();
    m_copiedCode = code;
    // Announced only when nothing could be pasted before; copying another row just replaces the
    // code.
    if (!was)
        emit pasteAvailableChanged(true);
}

bool ProductList::pasteIntoCurrentRow()
{
    const int row = m_rows->currentRow();
    if (!m_editable || row < 0 || !canPaste())
        return false;
    QStringList fields;
    QList<int> columns;
    for (int c = 0; c < m_rows->columnCount(); ++c) {
        const QString& field = m_rows->column(c).field;
        if (keptOnPaste(field))
            continue;
        // fields and columns grow together, so value i of the record belongs to column columns[i].
        // In the product window BM is left out, so value 0 is MC and goes to column 1. LB is not
        // left out: the row takes over the category of the copied product.
        fields << field;
        columns << c;
    }
    std::optional<QSqlRecord> source;
    try {
        source = m_dm.store().firstRow(QStringLiteral("SELECT %1 FROM BM_SP WHERE BM = ?")
                                           .arg(fields.join(QStringLiteral(", "))),
                                       {m_copiedCode});
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        return false;
    }
    // The product may have been deleted since it was copied; the current row is then left
    // unchanged.
    if (!source) {
        m_dialogs.warn(QStringLiteral("复制的商品“%1”已不存在，无法粘贴！").arg(m_copiedCode),
                       QStringLiteral("提示："));
        return false;
    }
    RowTableModel::BulkEdit bulk(*m_rows);
    for (int i = 0; i < columns.size(); ++i)
        m_rows->setValue(row, columns[i], source->value(i)); // a value that does not fit is skipped
    return true;
}

// --- Clear, current row, refresh ------------------------------------------------------------

bool ProductList::clearAll()
{
    if (!m_dm.HasPermission(QStringLiteral("13"))) {
        m_dialogs.warn(QStringLiteral("您没有清空商品资料的权限，请联系管理员！"),
                       QStringLiteral("提示："));
        return false;
    }
    try {
        m_dm.store().execute(QStringLiteral("DELETE FROM BM_SP"));
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        return false;
    }
    m_dialogs.inform(QStringLiteral("清空成功！"), QStringLiteral("提示"));
    try {
        // The deletion has already succeeded here, so an error while reading the list again is
        // shown but the result stays true.
        listCategory();
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
    }
    return true;
}

// Gives the code as the row shows it, unsaved edits included, unlike m_storedCode; empty without a
// current row.
QString ProductList::currentCode() const
{
    const int row = m_rows->currentRow();
    return row < 0 ? QString() : m_rows->value(row, m_codeColumn).toString();
}

// Keeps the place in the shown list, not the product: if rows were added or removed, another
// product may be current afterwards.
bool ProductList::refreshKeepingPosition()
{
    if (!writePending())
        return false;
    const int current = m_rows->currentRow();
    // Noted before the reload, which replaces the rows that the number refers to.
    const int position = current < 0 ? -1 : m_shown->shownRowOf(current);
    listCategory();
    m_rows->fetchAll();
    // A position past the end moves to the last row: position 7 in a list that now has 5 rows
    // becomes 4. This needs the full row count, hence the fetch above.
    if (position >= 0 && m_shown->rowCount() > 0)
        m_rows->setCurrentRow(m_shown->sourceRowOf(qMin(position, m_shown->rowCount() - 1)));
    return true;
}
