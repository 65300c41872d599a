/*
 * Edits the product lines of one package at a time. open() fills the package names and the product
 * list, choosePackage() turns a name into its code and loads the lines stored under it, and
 * addProduct() and insertLine() append lines carrying that code. Lines stay in the cached model
 * m_lines until save() writes them or discard() empties it. m_name doubles as the sign that a
 * package has been chosen: while it is empty, no line can be added.
 */
#include "masterdata/package_contents.h"

#include "foundation/data_module.h"
#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"
#include "foundation/schema.h"
#include "foundation/user_dialogs.h"

namespace {

// The line key is hidden from the user but has to be among the columns, since setTable() names it
// as the key by which lines are written back.
QList<GridColumn> lineColumns()
{
    const QString t = QStringLiteral("BM_TX");
    return {GridColumn::of(t, schema::lineKey).asHidden(),
            GridColumn::of(t, QStringLiteral("BM"))
                .withWidth(100)
                .withFooter(GridFooter::fixed(QStringLiteral("合计："))),
            GridColumn::of(t, QStringLiteral("MC")).withWidth(170),
            GridColumn::of(t, QStringLiteral("SL")).withFooter(GridFooter::sum()),
            GridColumn::of(t, QStringLiteral("DJ"))
                .withFormat(QStringLiteral("#0.00"))
                .withFooter(GridFooter::sum()),
            GridColumn::of(t, QStringLiteral("LB"))};
}

// The fields follow the order of the SELECT in open(). The titles of BM and MC are set here in
// place of those GridColumn::of() supplies.
QList<GridColumn> productColumns()
{
    const QString t = QStringLiteral("BM_SP");
    return {
        GridColumn::of(t, QStringLiteral("BM")).withTitle(QStringLiteral("编码")).withWidth(100),
        GridColumn::of(t, QStringLiteral("MC")).withTitle(QStringLiteral("名称")).withWidth(170),
        GridColumn::of(t, QStringLiteral("MJ")), GridColumn::of(t, QStringLiteral("BZ")),
        GridColumn::of(t, QStringLiteral("LSJ")).withFormat(QStringLiteral("#0.00"))};
}

} // namespace

// Each filter model is given a plain pointer to its row model, so the row model must be declared,
// and thus built, before it. Only m_lines is given a table to write to; this class just reads the
// products.
PackageContents::PackageContents(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs),
      m_lines(std::make_unique<RowTableModel>(dataModule.store(), lineColumns())),
      m_shownLines(std::make_unique<RowFilterModel>(m_lines.get())),
      m_products(std::make_unique<RowTableModel>(dataModule.store(), productColumns())),
      m_shownProducts(std::make_unique<RowFilterModel>(m_products.get()))
{
    m_lines->setTable(QStringLiteral("BM_TX"), schema::lineKey, RowTableModel::EditMode::Cached);
}

// Defined here because the header only declares the model classes, and unique_ptr needs the
// complete types to delete them.
PackageContents::~PackageContents() = default;

// A store error in either query empties the names, so it ends in the same warning and the same
// false as a table without packages.
bool PackageContents::open()
{
    m_names.clear();
    try {
        m_products->load(QStringLiteral("SELECT BM, MC, MJ, BZ, LSJ FROM BM_SP ORDER BY BM"));
        QSqlQuery q = m_dm.store().exec(QStringLiteral("SELECT MC FROM BM_TXLB"));
        while (q.next())
            m_names << q.value(0).toString();
    } catch (const StoreError&) {
        m_names.clear();
    }
    if (m_names.isEmpty()) {
        m_dialogs.warn(QStringLiteral("请先在“基础资料-套系名称”中输入至少一个套系"),
                       QStringLiteral("提示"));
        return false;
    }
    return true;
}

bool PackageContents::choosePackage(const QString& name)
{
    if (m_lines->hasPendingChanges() && name != m_name) {
        switch (m_dialogs.ask(QStringLiteral("当前还没有保存，是否现在保存？"),
                              QStringLiteral("提示"), UserDialogs::Buttons::YesNoCancel,
                              UserDialogs::Icon::Question)) {
        case UserDialogs::Answer::Yes:
            if (!save())
                return false;
            break;
        // With No the edits are left to be replaced by the load below.
        case UserDialogs::Answer::No:
            break;
        default:
            return false;
        }
    }
    QString code;
    try {
        // Names need not be unique here: if two packages share one, the ORDER BY makes the lowest
        // code win, 01 before 02. An unknown name returns false without a message.
        const auto row = m_dm.store().firstRow(
            QStringLiteral("SELECT BM FROM BM_TXLB WHERE MC = ? ORDER BY BM"), {name});
        if (!row)
            return false;
        code = row->value(0).toString();
        m_lines->load(QStringLiteral("SELECT LINE_NO, BM, MC, SL, DJ, LB FROM BM_TX WHERE LB = ? "
                                     "ORDER BY LINE_NO"),
                      {code});
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        return false;
    }
    // Code and name change only after the load has gone through, so a failed choice does not
    // redirect new lines to another package.
    m_code = code;
    m_name = name;
    return true;
}

// productRow is a row number of the product model itself; a position in shownProducts() has to be
// translated first.
int PackageContents::addProduct(int productRow)
{
    if (productRow < 0 || productRow >= m_products->rowCount())
        return -1;
    if (m_name.isEmpty()) {
        m_dialogs.warn(QStringLiteral("请先选择套系！"), QStringLiteral("提示"));
        return -1;
    }
    // Name and price are copied into the line. A product with LSJ 25.00 starts as SL 1 and DJ
    // 25.00, and editing the line does not touch the product.
    return m_lines->appendRow(
        {{QStringLiteral("BM"), m_products->value(productRow, QStringLiteral("BM"))},
         {QStringLiteral("MC"), m_products->value(productRow, QStringLiteral("MC"))},
         {QStringLiteral("DJ"), m_products->value(productRow, QStringLiteral("LSJ"))},
         {QStringLiteral("SL"), 1},
         {QStringLiteral("LB"), m_code}});
}

int PackageContents::insertLine()
{
    if (m_name.isEmpty()) {
        m_dialogs.warn(QStringLiteral("请先选择套系！"), QStringLiteral("提示"));
        return -1;
    }
    // A line belongs to the package shown, or it would be lost to every package.
    return m_lines->appendRow({{QStringLiteral("LB"), m_code}});
}

bool PackageContents::deleteCurrentLine()
{
    const int row = m_lines->currentRow();
    return row >= 0 && m_lines->removeRows(row, 1);
}

// Shows the outcome itself, so choosePackage(), which calls it after a Yes, adds no message of its
// own.
bool PackageContents::save()
{
    if (!m_lines->save()) {
        m_dialogs.warn(QStringLiteral("提交超时，请退出重新操作"), QStringLiteral("提示"));
        return false;
    }
    m_dialogs.inform(QStringLiteral("保存成功！"), QStringLiteral("提示"));
    return true;
}

void PackageContents::discard()
{
    m_lines->clear();
}
