/*
 * Searches the product table BM_SP for a typed text and hands the product chosen to
 * pickerCallers() under the caller tag. One pair of helpers builds the condition and its
 * parameters for both the code-only query and the list query, so the two find the same products in
 * the same order. showMatches() fills m_rows, and choose() reads the chosen row back from it, so
 * the tag has to be set and the list loaded before a choice.
 */
#include "masterdata/quick_product_picker.h"

#include "foundation/data_module.h"
#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"
#include "foundation/user_dialogs.h"
#include "masterdata/category_tree.h"
#include "masterdata/product_choice.h"

namespace {

const QString Table = QStringLiteral("BM_SP");

QList<GridColumn> matchColumns()
{
    QList<GridColumn> c;
    c << GridColumn::of(Table, QStringLiteral("BM"))
             .withTitle(QStringLiteral("编码"))
             .withWidth(100)
      << GridColumn::of(Table, QStringLiteral("MC"))
             .withTitle(QStringLiteral("名称"))
             .withWidth(170);
    for (const char* f : {"MJ", "SLHS", "XH", "DW", "SCCJ", "BZ", "KCSL"})
        c << GridColumn::of(Table, QLatin1String(f));
    for (const char* f : {"LSJ", "SJ1", "SJ2", "SJ3", "SJ4", "SJ5"})
        c << GridColumn::of(Table, QLatin1String(f)).withFormat(QStringLiteral("#0.00"));
    for (const char* f : {"JP", "LB"})
        c << GridColumn::of(Table, QLatin1String(f));
    return c;
}

} // namespace

// m_shown is built on m_rows.get(), so m_rows has to stay declared before it in the class.
QuickProductPicker::QuickProductPicker(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs),
      m_rows(std::make_unique<RowTableModel>(dataModule.store(), matchColumns())),
      m_shown(std::make_unique<RowFilterModel>(m_rows.get()))
{
}

// Defined here because deleting through the unique_ptr members needs the complete model types,
// which the header only forward-declares.
QuickProductPicker::~QuickProductPicker() = default;

QString QuickProductPicker::matchCondition(bool onlyInStock)
{
    // The parentheses make the stock condition added below apply to all three alternatives, not
    // just the last.
    QString where = QStringLiteral("(JP LIKE ? ESCAPE '\\' OR BM = ? OR TXM LIKE ? ESCAPE '\\')");
    // A NULL stock counts as zero and is left out, while a negative stock still passes.
    if (onlyInStock)
        where += QStringLiteral(" AND COALESCE(KCSL, 0) <> 0");
    return where;
}

QVariantList QuickProductPicker::matchParameters(const QString& typed)
{
    // Escaping comes before the outer wildcards are added, so those two keep their meaning. Typing
    // ab gives %ab%, ab, %ab%, in the order of the placeholders; the middle one is compared with =
    // and stays unescaped.
    const QString contains = u'%' + likeEscaped(typed) + u'%';
    return {contains, typed, contains};
}

QStringList QuickProductPicker::matchingCodes(Store& store, const QString& typed, bool onlyInStock)
{
    QSqlQuery q = store.exec(QStringLiteral("SELECT BM FROM BM_SP WHERE %1 ORDER BY BM")
                                 .arg(matchCondition(onlyInStock)),
                             matchParameters(typed));
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

bool QuickProductPicker::showMatches(const QString& typed, bool onlyInStock)
{
    // The select list is taken from the model's own columns, so both keep the same order.
    QStringList fields;
    for (const GridColumn& c : m_rows->columns())
        fields << c.field;
    try {
        m_rows->load(QStringLiteral("SELECT %1 FROM BM_SP WHERE %2 ORDER BY BM")
                         .arg(fields.join(QStringLiteral(", ")), matchCondition(onlyInStock)),
                     matchParameters(typed));
        m_rows->fetchAll();
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        return false;
    }
    // An empty result is still a success: true is returned and no current row is set.
    if (m_rows->rowCount() > 0)
        m_rows->setCurrentRow(0);
    return true;
}

bool QuickProductPicker::choose(int row)
{
    // The row counts in m_rows, not in the filtered model shown().
    if (row < 0 || row >= m_rows->rowCount())
        return false;
    m_dm.pickerCallers().deliver(m_callerTag, ProductChoice::fromRow(*m_rows, row, true));
    return true;
}
