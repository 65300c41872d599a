/*
 * Holds one document as a header map and a cached line model, and moves it between window and
 * store. Setting a number loads it, edits stay in memory, bc writes header and lines in one
 * transaction, and Shtg saves before it approves. What differs between kinds of document comes
 * from DocumentType and DocumentRules. Save, approval and deletion lock the stored row first and
 * raise StaleDocument when its state is not the expected one; the window then reloads. m_loading
 * keeps filling by code from counting as an edit.
 */
#include "documents/document_form.h"

#include "foundation/audit_trail.h"

#include "foundation/busy_cursor.h"
#include "foundation/data_module.h"
#include "foundation/deferred_messages.h"
#include "foundation/program_title.h"
#include "foundation/row_locks.h"
#include "foundation/schema.h"
#include "foundation/user_dialogs.h"
#include "reports/engine/report_data.h"
#include "reports/template_printer.h"

namespace {

const QString kTitle = QStringLiteral("提示");
const QString kFlag = QStringLiteral("SH");

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Open is whatever row_locks does not take as approved, so the window and the locking code judge
// the flag by one test.
bool isEmptyFlag(const QVariant& flag)
{
    return !row_locks::isApprovedFlag(flag);
}

// The stored document is not in the state the window shows: nothing was
// changed, the window says so and shows the stored document again.
class StaleDocument : public std::runtime_error
{
public:
    explicit StaleDocument(const QString& message)
        : std::runtime_error(message.toStdString()), text(message)
    {
    }
    // Kept beside what() so that the message reaches the dialog as a QString.
    QString text;
};

const char* const kApprovedMeanwhile = "单据已被其他操作员审核，请重新打开";
const char* const kUnapprovedMeanwhile = "单据已被其他操作员取消审核，请重新打开";
const char* const kDeletedMeanwhile = "单据已被其他操作员删除，请重新打开";
const char* const kBusy = "数据正被其他工作站使用，请稍后再试";

// How many numbers a save tries when the one it holds was taken meanwhile.
constexpr int MaxNumberDraws = 1000;

// A header value in its column's type (as the row model holds them).
QVariant typed(const ColumnDef& column, const QVariant& value)
{
    // Null and unreadable values both come back as an invalid QVariant. setHeader tells the two
    // apart by looking at the value that came in.
    if (!value.isValid() || value.isNull())
        return {};
    switch (column.type) {
    case ColumnType::Decimal:
    case ColumnType::Numeric:
        if (value.metaType() == QMetaType::fromType<Decimal>())
            return value;
        // A blank text in a number column means no value, not zero.
        if (value.metaType().id() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return {};
        try {
            return QVariant::fromValue(Decimal::fromVariant(value));
        } catch (const std::exception&) {
            return {};
        }
    case ColumnType::Long:
        return value.toString().trimmed().isEmpty() ? QVariant() : QVariant(value.toInt());
    case ColumnType::YesNo:
        return QVariant(value.toBool());
    case ColumnType::Date:
        if (value.metaType().id() == QMetaType::QDate)
            return value;
        if (value.metaType().id() == QMetaType::QDateTime)
            return value.toDateTime().date();
        {
            // Only the date part of a text counts: "2024-03-05 10:20:00" is cut to "2024-03-05"
            // before it is parsed.
            const QDate d = QDate::fromString(value.toString().left(10), Qt::ISODate);
            return d.isValid() ? QVariant(d) : QVariant();
        }
    case ColumnType::Text:
        return value.toString();
    }
    return value;
}

// A value as a statement parameter.
QVariant bindable(const ColumnDef& column, const QVariant& value)
{
    // A null keeps its column's type, so the driver binds a date null for a date column and not an
    // untyped one.
    if (!value.isValid() || value.isNull()) {
        switch (column.type) {
        case ColumnType::Date:
            return QVariant(QMetaType::fromType<QDate>());
        case ColumnType::Decimal:
        case ColumnType::Numeric:
            return QVariant(QMetaType::fromType<double>());
        case ColumnType::Long:
            return QVariant(QMetaType::fromType<int>());
        case ColumnType::YesNo:
            return QVariant(QMetaType::fromType<bool>());
        case ColumnType::Text:
            return QVariant(QMetaType::fromType<QString>());
        }
    }
    // Decimal is the program's own type, which Qt's SQL drivers do not know, so it is converted
    // before binding.
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return dbValue(value.value<Decimal>());
    return value;
}

// Makes a "contains" pattern in which the user's own wildcards are plain characters: 50%_a becomes
// %50\%\_a%. The statement using it must name the backslash as its ESCAPE character, as
// quickSelect does. Unescaped, a typed % would match every text.
QString escapedLike(const QString& text)
{
    QString escaped;
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

} // namespace

DocumentForm::DocumentForm(TDM_CS& dataModule, UserDialogs& dialogs, DocumentType type,
                           std::unique_ptr<DocumentRules> rules, QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs), m_type(std::move(type)),
      m_rules(std::move(rules))
{
    // The rules supply the grid's columns, so they must already be in place; the initialiser list
    // has taken them over before this body runs.
    m_lines = std::make_unique<RowTableModel>(m_dm.store(), m_rules->lineColumns(), this);
    // Line edits stay in the window; bc writes them with the header.
    m_lines->setTable(m_type.lineTable, schema::lineKey, RowTableModel::EditMode::Cached);
    // The grid's edits are the user's.
    connect(m_lines.get(), &RowTableModel::cellEdited, this,
            [this](int row, int column, const QVariant& before) {
                // The model already holds the new value when this arrives, so the old one is
                // passed along for lineEdited to put back if the edit is refused.
                lineTypedOver(row, m_lines->column(column).field, before);
            });
}

DocumentForm::~DocumentForm() = default;

// --- Header ---------------------------------------------------------------------

QVariant DocumentForm::header(const QString& column) const
{
    return m_header.value(column.toUpper());
}

Decimal DocumentForm::headerDecimal(const QString& column) const
{
    // A whole-number column (the purchase return's HK) holds an integer.
    const QVariant v = header(column);
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    if (v.metaType().id() == QMetaType::Int || v.metaType().id() == QMetaType::LongLong)
        return Decimal::fromInt(v.toLongLong());
    // Null and types other than those above count as zero, which lets totals add up without
    // checks. Code that must tell null from zero asks header() instead.
    return Decimal();
}

QString DocumentForm::headerText(const QString& column) const
{
    return header(column).toString();
}

// Puts a value into the header after converting it to its column's type. False means the header is
// unchanged: the column is unknown, the value cannot be read or the text is too long. For a number
// column "abc" is refused, while an empty text is accepted and stored as null.
bool DocumentForm::setHeader(const QString& column, const QVariant& value)
{
    const TableDef* table = schema::table(m_type.headerTable);
    const ColumnDef* def = table ? table->column(column) : nullptr;
    if (!def)
        return false;
    const QVariant v = typed(*def, value);
    if (value.isValid() && !value.isNull() && !v.isValid() && !value.toString().trimmed().isEmpty())
        return false;
    // A text that is too long is refused whole and not cut, so the caller learns of it.
    if (def->type == ColumnType::Text && v.toString().size() > def->length)
        return false;
    m_header.insert(def->name, v);
    markChanged();
    return true;
}

void DocumentForm::markChanged()
{
    // Values filled in by code while loading are not the user's changes.
    if (m_loading || !hasDocument())
        return;
    m_unsaved = true;
}

QString DocumentForm::programTitle() const
{
    return program::title(program::edition(m_dm.context().settings));
}

void DocumentForm::plainMessage(const QString& text)
{
    m_dialogs.message(text, programTitle(), UserDialogs::Icon::None);
}

void DocumentForm::inform(const QString& text)
{
    m_dialogs.message(text, kTitle, UserDialogs::Icon::Information);
}

// --- Load -------------------------------------------------------------------------

void DocumentForm::setNumber(const QString& number)
{
    m_number = number.trimmed();
    if (m_number.isEmpty())
        return;
    load();
}

// Replaces the header with the stored row and records in m_headerStored whether there was one; bc
// later chooses between UPDATE and INSERT by it. The number goes in even without a row, so the
// header names the current document either way. Store errors pass to the caller.
void DocumentForm::loadHeader()
{
    m_header.clear();
    m_headerStored = false;
    const TableDef* table = schema::table(m_type.headerTable);
    const auto row = m_dm.store().firstRow(
        QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(table->name), {m_number});
    if (row) {
        m_headerStored = true;
        for (const ColumnDef& c : table->columns)
            m_header.insert(c.name, typed(c, row->value(c.name)));
    }
    m_header.insert(QStringLiteral("ID"), m_number);
}

void DocumentForm::load()
{
    m_loading = true;
    m_newDocument = false;
    try {
        // Lines and header are both read before the test below, which needs the lines and then
        // writes its defaults into the header; loadHeader clears the map and would wipe defaults
        // set earlier.
        readLines();
        loadHeader();
        // A loaded document counts as changed until it is saved.
        m_unsaved = true;
        // A document counts as new when it has no lines or when its first line has nothing in
        // firstLineColumn, even if a header row is stored. It then gets today's date, the open
        // flag and an empty counterpart name and remark. m_newDocument and m_headerStored can
        // therefore both be true, a case bc handles separately.
        const bool noLines = m_lines->rowCount() == 0 ||
                             m_lines->value(0, m_type.firstLineColumn).toString().isEmpty();
        if (noLines) {
            m_header.insert(QStringLiteral("RQ"), m_dm.context().clock.today());
            m_header.insert(QStringLiteral("SH"), QStringLiteral("F"));
            if (m_type.counterpart)
                m_header.insert(m_type.counterpart->nameColumn, QVariant());
            m_header.insert(QStringLiteral("BZ"), QVariant());
            m_newDocument = true;
        }
        Shzt();
        // The rules run last because they may rely on the header, the lines and the approval
        // state. m_loading is still set, so what they fill in is not marked as an edit.
        m_rules->loaded(*this);
    } catch (const StoreError&) {
        // A number that cannot be read leaves what could be loaded.
    } catch (const std::exception&) {
    }
    m_loading = false;
    Q_EMIT documentChanged();
}

// --- New --------------------------------------------------------------------------

void DocumentForm::newDocument()
{
    // A number another workstation of the same employee stored a moment ago
    // is not this new document's: it would show that one as if it were new.
    for (int attempt = 0; attempt < 10; ++attempt) {
        QString number;
        try {
            // The number is free when drawn but not reserved. Another workstation may store it
            // before setNumber loads it, which m_headerStored then reveals, and the loop draws
            // again, at most ten times.
            number = drawFreeNumber();
        } catch (const StoreError& e) {
            m_dialogs.error(e.message());
            busyMessage(e);
            return;
        }
        setNumber(number);
        if (!m_headerStored)
            break;
    }

    // The defaults from here on belong to an empty document, so they must not mark it as changed.
    m_loading = true;
    if (m_type.counterpart && m_type.onNew == DocumentType::OnNew::DefaultSupplier) {
        try {
            // The default counterpart is a convenience: when it cannot be read, the new document
            // simply starts without one.
            if (const auto company =
                    m_dm.store().firstRow(QStringLiteral("SELECT MR_GHS, MR_GHSMC FROM BM_GSXX"))) {
                m_header.insert(m_type.counterpart->codeColumn, company->value(0).toString());
                m_header.insert(m_type.counterpart->nameColumn, company->value(1).toString());
            }
        } catch (const StoreError&) {
        }
    } else if (m_type.counterpart && m_type.onNew == DocumentType::OnNew::DefaultCustomer) {
        try {
            if (const auto company =
                    m_dm.store().firstRow(QStringLiteral("SELECT MR_KH, MR_KHMC FROM BM_GSXX"))) {
                m_header.insert(m_type.counterpart->codeColumn, company->value(0).toString());
                m_header.insert(m_type.counterpart->nameColumn, company->value(1).toString());
            }
        } catch (const StoreError&) {
        }
    } else if (m_type.counterpart && m_type.onNew == DocumentType::OnNew::ClearCounterpart) {
        // load clears only the counterpart's name for a new document; the code has to go as well,
        // or the two would not match.
        m_header.insert(m_type.counterpart->codeColumn, QVariant());
        m_header.insert(m_type.counterpart->nameColumn, QVariant());
    }

    m_handlers.clear();
    try {
        QSqlQuery q = m_dm.store().exec(QStringLiteral("SELECT MC FROM BM_YG ORDER BY BM"));
        while (q.next())
            m_handlers << q.value(0).toString();
        // An empty employee list is thrown as a StoreError so that it takes the same way out as a
        // failed read: the message asking for an employee with a name.
        if (m_handlers.isEmpty())
            throw StoreError(QString());
        const QString me = m_dm.login().employeeName;
        // The logged-in employee is entered only when the name is in the list just read; otherwise
        // both fields start empty for the user to choose.
        m_header.insert(QStringLiteral("JBR"), m_handlers.contains(me) ? me : QString());
        m_header.insert(QStringLiteral("ZDR"), m_handlers.contains(me) ? me : QString());
    } catch (const StoreError&) {
        m_loading = false;
        plainMessage(u("请在“基础资料-员工资料”中输入至少一个有姓名的员工"));
        Q_EMIT documentChanged();
        return;
    }
    m_loading = false;
    Q_EMIT documentChanged();
}

// --- Lines --------------------------------------------------------------------------

void DocumentForm::reopenLines()
{
    if (!hasDocument())
        return;
    // The stored lines replace those in the window, while the header stays as it is.
    m_loading = true;
    try {
        readLines();
    } catch (const StoreError&) {
    }
    m_loading = false;
}

int DocumentForm::insertLine()
{
    if (!hasDocument())
        return -1;
    const int row = m_lines->appendRow({{QStringLiteral("ID"), m_number}});
    markChanged();
    return row;
}

void DocumentForm::deleteLine(int row)
{
    if (row < 0 || row >= m_lines->rowCount())
        return;
    m_lines->removeRows(row, 1);
    // Totals follow the remaining lines and must be right before documentChanged makes the window
    // show them.
    m_rules->recomputeTotals(*this);
    markChanged();
    Q_EMIT documentChanged();
}

// Fills an existing line from the product with this code. An unknown code, or a price that makes a
// total too large, removes the line and returns false. When the connection fails the line stays,
// so the user can try again once the store is back.
bool DocumentForm::setLineProduct(int row, const QString& code)
{
    std::optional<QSqlRecord> product;
    try {
        product = m_dm.store().firstRow(
            QStringLiteral("SELECT * FROM %1 WHERE BM = ?").arg(m_type.productTable), {code});
    } catch (const StoreError& e) {
        // A store out of reach is no unknown code: the line stays as it is.
        if (e.isConnectionFailure()) {
            m_dialogs.error(e.message());
            return false;
        }
        // Store errors other than a lost connection are treated like a product that was not found.
        product.reset();
    }
    if (!product || code.isEmpty()) {
        inform(m_type.productNotFoundMessage);
        m_lines->removeRows(row, 1);
        m_rules->recomputeTotals(*this);
        Q_EMIT documentChanged();
        return false;
    }
    RowTableModel::BulkEdit bulk(*m_lines);
    m_lines->setValue(row, QStringLiteral("ID"), m_number);
    m_lines->setValue(row, QStringLiteral("SPBM"), product->value(QStringLiteral("BM")));
    // Product fields are copied where the grid has a column for them. SPMC is filled from the
    // product's MC; the others carry the same name on both sides.
    for (const char* column : {"SPMC", "TXM", "XH", "DW", "SCCJ"}) {
        const QString field = QString::fromLatin1(column);
        if (m_lines->fieldIndex(field) < 0)
            continue;
        const QString source = field == QLatin1String("SPMC") ? QStringLiteral("MC") : field;
        m_lines->setValue(row, field, product->value(source));
    }
    // The rules add what depends on the kind of document before the totals are computed, because
    // the totals may use those values.
    m_rules->fillLine(*this, row, *product);
    if (!m_rules->recomputeTotals(*this) || !headerFits()) {
        // The product's price would take a total beyond its column.
        m_dialogs.message(RowTableModel::outOfRangeMessage(), kTitle, UserDialogs::Icon::Warning);
        // With the line gone, the totals are computed again; the header would otherwise keep the
        // sum that did not fit.
        m_lines->removeRows(row, 1);
        m_rules->recomputeTotals(*this);
        Q_EMIT documentChanged();
        return false;
    }
    markChanged();
    Q_EMIT documentChanged();
    return true;
}

bool DocumentForm::addProductLine(const QString& code)
{
    // The row is appended first because setLineProduct works on a row that is already in the
    // model.
    const int row = insertLine();
    if (row < 0)
        return false;
    return setLineProduct(row, code);
}

// Carries an edit that is already in the model through the rules and the totals, and accepts it
// only if the result fits. When it does not, line and header go back to what they were. A product
// code takes another route, since it refills the whole line.
bool DocumentForm::lineEdited(int row, const QString& field, const std::optional<QVariant>& before)
{
    if (field.compare(QLatin1String("SPBM"), Qt::CaseInsensitive) == 0)
        return setLineProduct(row, m_lines->value(row, field).toString());

    // The line and the header as they were, to put back a result that does
    // not fit instead of storing it (or ending the program).
    QVariantList line;
    for (int column = 0; column < m_lines->columnCount(); ++column)
        line << m_lines->value(row, column);
    const int edited = m_lines->fieldIndex(field);
    // The snapshot was taken after the edit, so the edited cell is swapped for its old value. If a
    // quantity of 2 was typed over with 5, the snapshot reads 5 until this line makes it 2, and
    // restoring it brings the 2 back.
    if (before && edited >= 0)
        line[edited] = *before;
    // The whole map is kept because a rule or a total may change several header columns at once.
    const QVariantMap header = m_header;

    bool fits = false;
    try {
        // The order matters: the rule derives the line's other fields, the totals add them up, and
        // only then can the range be tested. The first step to return false ends the chain.
        fits = m_rules->lineEdited(*this, row, field.toUpper()) &&
               m_rules->recomputeTotals(*this) && headerFits();
    } catch (const std::overflow_error&) {
        fits = false;
    } catch (const LineEditRefused& refused) {
        {
            // The braces end the bulk edit before documentChanged is emitted, so listeners meet a
            // line that is completely restored.
            RowTableModel::BulkEdit bulk(*m_lines);
            for (int column = 0; column < line.size(); ++column)
                m_lines->setValue(row, column, line[column]);
        }
        // The map is put back directly and not through setHeader, so a refused edit does not mark
        // the document as changed. The window is refreshed before the message opens and shows the
        // old values behind it.
        m_header = header;
        Q_EMIT documentChanged();
        m_dialogs.message(refused.message(), kTitle, UserDialogs::Icon::Warning);
        return false;
    }
    if (!fits) {
        {
            RowTableModel::BulkEdit bulk(*m_lines);
            for (int column = 0; column < line.size(); ++column)
                m_lines->setValue(row, column, line[column]);
        }
        m_header = header;
        Q_EMIT documentChanged();
        m_dialogs.message(RowTableModel::outOfRangeMessage(), kTitle, UserDialogs::Icon::Warning);
        return false;
    }
    markChanged();
    Q_EMIT documentChanged();
    return true;
}

bool DocumentForm::editLine(int row, const QString& field, const QVariant& value)
{
    const int column = m_lines->fieldIndex(field);
    if (row < 0 || row >= m_lines->rowCount() || column < 0)
        return false;
    // Read before setValue overwrites it; lineTypedOver needs it for a rollback and for the rules.
    const QVariant before = m_lines->value(row, column);
    if (!m_lines->setValue(row, column, value)) {
        m_dialogs.message(m_lines->lastError(), kTitle, UserDialogs::Icon::Warning);
        return false;
    }
    return lineTypedOver(row, field, before);
}

bool DocumentForm::lineTypedOver(int row, const QString& field, const QVariant& before)
{
    // lineTyped tells the rules that a cell was typed over, so it must not run for an edit that
    // was refused and put back.
    if (!lineEdited(row, field, before))
        return false;
    // A product code typed in fills the line (or drops it): no cell of it was typed over.
    if (field.compare(QLatin1String("SPBM"), Qt::CaseInsensitive) != 0)
        m_rules->lineTyped(*this, row, field.toUpper(), before);
    return true;
}

// Tests the Decimal values in the header against the whole digits their columns can hold. If a
// column took 8 whole digits, 99999999 would pass and 100000000 would not. Values of other types
// and nulls are skipped.
bool DocumentForm::headerFits() const
{
    const TableDef* table = schema::table(m_type.headerTable);
    for (const ColumnDef& c : table->columns) {
        const QVariant v = m_header.value(c.name);
        if (v.metaType() == QMetaType::fromType<Decimal>() &&
            !v.value<Decimal>().fitsWholeDigits(schema::wholeDigits(c.type)))
            return false;
    }
    return true;
}

DocumentForm::QuickSelect DocumentForm::quickSelect(const QString& text)
{
    QuickSelect result;
    if (!hasDocument())
        return result;
    bool failed = false;
    try {
        // The text matches anywhere in JP or TXM, but must equal BM in full. The three marks are
        // bound in this order below.
        QString sql = QStringLiteral("SELECT BM FROM BM_SP WHERE (JP LIKE ? ESCAPE '\\' OR BM = ? "
                                     "OR TXM LIKE ? ESCAPE '\\')");
        // A product without a stock figure counts as having none, hence the COALESCE; a negative
        // stock is not zero and stays in the list.
        if (m_rules->quickSelectInStockOnly())
            sql += QStringLiteral(" AND COALESCE(KCSL, 0) <> 0");
        sql += QStringLiteral(" ORDER BY BM");
        QSqlQuery q = m_dm.store().exec(sql, {escapedLike(text), text, escapedLike(text)});
        while (q.next())
            result.codes << q.value(0).toString();
    } catch (const StoreError& e) {
        if (e.isConnectionFailure()) {
            m_dialogs.error(e.message());
            return result;
        }
        // Codes read before the failure are dropped, so that a partial list is not taken for the
        // full answer.
        result.codes.clear();
        failed = true;
    }
    if (result.codes.isEmpty()) {
        inform(failed ? m_type.quickSelectFailedMessage : m_type.quickSelectNoneMessage);
        return result;
    }
    // A single match is added at once. With several, the codes go back to the caller to choose
    // from and no line is added here.
    if (result.codes.size() == 1) {
        result.result = addProductLine(result.codes.first()) ? QuickSelect::Result::Added
                                                             : QuickSelect::Result::None;
        return result;
    }
    result.result = QuickSelect::Result::Several;
    return result;
}

// --- Counterpart ----------------------------------------------------------------------

bool DocumentForm::counterpartEntered(const QString& code)
{
    if (!m_type.counterpart)
        return true;
    if (code.trimmed().isEmpty()) {
        // An emptied code box leaves no counterpart; the save then asks for one.
        if (!headerText(m_type.counterpart->codeColumn).isEmpty() ||
            !headerText(m_type.counterpart->nameColumn).isEmpty())
            setCounterpart(QString(), QString());
        return true;
    }
    std::optional<QSqlRecord> row;
    try {
        row = m_dm.store().firstRow(
            QStringLiteral("SELECT BM, MC FROM %1 WHERE BM = ?").arg(m_type.counterpart->table),
            {code});
    } catch (const StoreError& e) {
        // The code typed stays for when the store is back.
        if (e.isConnectionFailure()) {
            m_dialogs.error(e.message());
            return false;
        }
        row.reset();
    }
    if (!row) {
        plainMessage(u("您所输入的编码不存在！"));
        // Code and name are cleared together, and the rules hear of it just as for a valid choice,
        // so lines that depend on the counterpart can follow.
        setHeader(m_type.counterpart->codeColumn, QVariant());
        setHeader(m_type.counterpart->nameColumn, QVariant());
        m_rules->counterpartChosen(*this);
        Q_EMIT documentChanged();
        return false;
    }
    setCounterpart(row->value(0).toString(), row->value(1).toString());
    return true;
}

void DocumentForm::setCounterpart(const QString& code, const QString& name)
{
    if (!m_type.counterpart)
        return;
    // Both fields are set before the rules run, because the rules read the counterpart from the
    // header and may refill the lines from it.
    setHeader(m_type.counterpart->codeColumn, code);
    setHeader(m_type.counterpart->nameColumn, name);
    m_rules->counterpartChosen(*this);
    Q_EMIT documentChanged();
}

// --- Save -------------------------------------------------------------------------------

bool DocumentForm::checkBeforeSave()
{
    // Code and name are both required: a name typed without a code identifies no counterpart, and
    // a code alone leaves the document without a name.
    if (m_type.counterpart && (headerText(m_type.counterpart->nameColumn).isEmpty() ||
                               headerText(m_type.counterpart->codeColumn).isEmpty())) {
        inform(u("请输入客户编码和姓名!"));
        return false;
    }
    if (m_lines->rowCount() == 0) {
        inform(m_type.noLinesMessage);
        return false;
    }
    return true;
}

bool DocumentForm::save()
{
    if (!checkBeforeSave())
        return false;
    // bc reports its own failures, so nothing more is said here; the success message belongs to
    // this explicit save and not to the saves that approving and printing make.
    if (!bc())
        return false;
    m_dialogs.message(u("保存成功！"), kTitle, UserDialogs::Icon::None);
    return true;
}

// Updates the stored header or inserts it, as m_headerStored says. With descriptiveOnly, amounts
// and the counterpart are left out, which keeps an approved document in line with the balances its
// approval moved.
void DocumentForm::writeHeader(bool descriptiveOnly)
{
    const TableDef* table = schema::table(m_type.headerTable);
    Store& store = m_dm.store();
    QStringList names, marks;
    QVariantList values;
    for (const ColumnDef& c : table->columns) {
        if (c.name == kFlag && m_headerStored)
            continue; // only an approval changes the stored flag
        // Stage columns are written with the first INSERT and left out of later updates, so a save
        // does not put this window's older copy over the stored value.
        if (m_headerStored && m_type.stageColumns.contains(c.name))
            continue;
        if (descriptiveOnly && (c.type == ColumnType::Decimal || c.type == ColumnType::Numeric ||
                                (m_type.counterpart && (c.name == m_type.counterpart->codeColumn ||
                                                        c.name == m_type.counterpart->nameColumn))))
            continue;
        names << c.name;
        marks << QStringLiteral("?");
        // A document is stored unapproved; the window's flag never reaches the store.
        values << (c.name == kFlag ? QVariant(QStringLiteral("F"))
                                   : bindable(c, m_header.value(c.name)));
    }
    if (m_headerStored) {
        QStringList sets;
        for (const QString& n : names)
            sets << n + QStringLiteral(" = ?");
        // The WHERE clause's number comes after the SET values, in the order of the question
        // marks.
        values << m_number;
        store.execute(QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?")
                          .arg(table->name, sets.join(QStringLiteral(", "))),
                      values);
    } else {
        store.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(table->name, names.join(QStringLiteral(", ")),
                               marks.join(QStringLiteral(", "))),
                      values);
    }
}

void DocumentForm::writeDocument(bool descriptiveOnly)
{
    const TableDef* lineTable = schema::table(m_type.lineTable);
    // bc may have switched to another number just before, so the header has to follow m_number.
    m_header.insert(QStringLiteral("ID"), m_number);
    writeHeader(descriptiveOnly);
    if (descriptiveOnly)
        return;
    // The lines are written afresh in the order the window holds them,
    // which is the order they come back in.
    m_dm.store().execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(lineTable->name),
                         {m_number});
    QStringList names, marks;
    QList<const ColumnDef*> defs;
    for (const GridColumn& c : m_lines->columns()) {
        const ColumnDef* def = lineTable->column(c.field);
        if (!def)
            continue; // the line key and computed columns
        names << def->name;
        marks << QStringLiteral("?");
        defs << def;
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(lineTable->name, names.join(QStringLiteral(", ")),
                                    marks.join(QStringLiteral(", ")));
    for (int row = 0; row < m_lines->rowCount(); ++row) {
        // The number written is the current one and not the line's own ID cell, which still holds
        // the old number when bc has just drawn another.
        QVariantList values;
        for (const ColumnDef* def : defs)
            values << bindable(*def, def->name == QLatin1String("ID")
                                         ? QVariant(m_number)
                                         : m_lines->value(row, def->name));
        m_dm.store().execute(insert, values);
    }
    // This runs inside the caller's transaction, next to the document's own rows, so the counter
    // advances as part of the same save.
    if (m_newDocument)
        m_dm.CommitDocumentNumber(m_type.typeCode, m_number);
}

// Must be called within a transaction, since FOR UPDATE holds the row until that transaction ends.
void DocumentForm::lockFirstSaves()
{
    if (m_dm.store().engine() != StoreEngine::Postgresql)
        return; // the transaction holds the file's write lock
    // The employee's own row: one row that is always there, unlike the
    // counter's, which a new day or a typed number replaces.
    m_dm.store().exec(QStringLiteral("SELECT BM FROM BM_YG WHERE BM = ? FOR UPDATE"),
                      {m_dm.login().employeeCode});
}

// Returns a number no stored header uses, moving the counter past those that are taken. If the
// counter offers 00007 and that is stored, it is committed and the next draw may give 00008. The
// number is not reserved. It throws when the counter repeats itself or MaxNumberDraws is used up.
QString DocumentForm::drawFreeNumber()
{
    QString previous;
    for (int draw = 0; draw < MaxNumberDraws; ++draw) {
        const QString next = m_dm.NextDocumentNumber(m_type.typeCode);
        if (next == previous)
            break; // a counter that does not move on
        // Only looked at: locking another document here, while holding this
        // one, could wait in a circle; the key refuses a number taken at the
        // same moment, and the save then draws again.
        if (m_dm.store()
                .scalar(
                    QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ?").arg(m_type.headerTable),
                    {next})
                .toInt() == 0)
            return next;
        // Taken: move the counter past it and draw again.
        m_dm.CommitDocumentNumber(m_type.typeCode, next);
        previous = next;
    }
    throw StoreError(QStringLiteral("没有可用的单据号"));
}

int DocumentForm::storedLineCount()
{
    return m_dm.store()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ?").arg(m_type.lineTable),
                {m_number})
        .toInt();
}

bool DocumentForm::numberStored()
{
    // A failed query answers false, so bc reports the failed save instead of starting another
    // round on a guess.
    try {
        return m_dm.store()
                   .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ?")
                               .arg(m_type.headerTable),
                           {m_number})
                   .toInt() > 0;
    } catch (const StoreError&) {
        return false;
    }
}

void DocumentForm::readLines()
{
    QStringList fields;
    for (const GridColumn& c : m_lines->columns())
        fields << c.field;
    // The fields are selected in the model's own column order. Sorting by the line key brings the
    // lines back in the order writeDocument inserted them.
    m_lines->load(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ? ORDER BY %3")
                      .arg(fields.join(QStringLiteral(", ")), m_type.lineTable, schema::lineKey),
                  {m_number});
    // The loops over rowCount that build totals, locks and reports need every line, so nothing is
    // left to be fetched later.
    m_lines->fetchAll();
}

void DocumentForm::staleDocument(const QString& message)
{
    // The message comes first, then the reload replaces what the window held, unsaved edits
    // included.
    inform(message);
    load();
}

void DocumentForm::busyMessage(const std::exception& failure)
{
    // A lock timeout can arrive as either of two exception types. For any other failure both tests
    // fail and no extra message appears.
    const auto* store = dynamic_cast<const StoreError*>(&failure);
    const auto* step = dynamic_cast<const ApprovalStepFailed*>(&failure);
    if ((store && store->isLockTimeout()) || (step && step->isLockTimeout()))
        inform(u(kBusy));
}

// Writes the document in one transaction and returns whether it is stored. It asks no questions
// and gives no success message, so save, approval and printing can share it. A first save whose
// number was taken meanwhile goes under another number, and m_number then differs from before the
// call.
bool DocumentForm::bc()
{
    if (!hasDocument())
        return false;
    if (m_type.dropLinesWithoutProduct) {
        bool dropped = false;
        // Going backwards keeps the row numbers still to be visited valid after a removal.
        for (int row = m_lines->rowCount() - 1; row >= 0; --row)
            if (m_lines->value(row, QStringLiteral("SPBM")).toString().trimmed().isEmpty()) {
                m_lines->removeRows(row, 1);
                dropped = true;
            }
        // Only a dropped line changes the totals; a return's totals also
        // reset its refund, which a save must keep.
        if (dropped)
            m_rules->recomputeTotals(*this);
    }

    BusyCursor busy;
    // The number and state at the start are kept to undo a failed round, and to tell the user at
    // the end if the number changed.
    const QString held = m_number;
    const bool heldStored = m_headerStored;
    for (int attempt = 0;; ++attempt) {
        try {
            // Each round opens its own transaction, because PostgreSQL accepts no further
            // statements in one where a statement has failed.
            Transaction tx(m_dm.store());
            // First saves of one employee take turns, before the document:
            // they write the same number counter and may want the same number,
            // and would otherwise wait for each other in a circle.
            if (m_newDocument || !m_headerStored)
                lockFirstSaves();
            // Decided on the stored row, under its lock, not on what the window read.
            const auto stored = row_locks::lockDocument(m_dm.store(), m_type.headerTable, m_number);
            // The number is occupied in two cases: a row now exists where this window found none,
            // or a header that had no lines when it was loaded has some now. In both, writing
            // under the number would replace someone else's document.
            if ((!m_headerStored && stored != row_locks::StoredState::Missing) ||
                (m_newDocument && m_headerStored && storedLineCount() > 0)) {
                // Another workstation stored a document under this number
                // meanwhile: this one keeps its lines under the next free number.
                m_number = drawFreeNumber();
                // These two make writeHeader insert a fresh row and writeDocument commit the new
                // number to the counter.
                m_newDocument = true;
                m_headerStored = false;
            } else if (m_headerStored && stored == row_locks::StoredState::Missing) {
                throw StaleDocument(u(kDeletedMeanwhile));
            } else if (m_headerStored &&
                       (stored == row_locks::StoredState::Approved) != m_approved) {
                // The message follows from the side that changed: if the window shows it approved
                // and the store does not, the approval was cancelled elsewhere, and the reverse.
                throw StaleDocument(u(m_approved ? kUnapprovedMeanwhile : kApprovedMeanwhile));
            }
            // An approved document keeps what its approval moved: its lines,
            // amounts and counterpart; only the descriptive fields are saved.
            writeDocument(m_headerStored && m_approved);
            tx.commit();
            break;
        } catch (const StaleDocument& e) {
            // The busy cursor is released before a dialog opens, here and on the other ways out.
            busy.release();
            staleDocument(e.text);
            return false;
        } catch (const std::exception& e) {
            // The number drawn in this round was not stored, so window and header go back to the
            // one they had.
            m_number = held;
            m_headerStored = heldStored;
            m_header.insert(QStringLiteral("ID"), m_number);
            // Both stored the number at the same moment: this one waited
            // for the other and was refused; the next round draws anew.
            const auto* storeError = dynamic_cast<const StoreError*>(&e);
            // Another round is worth trying only for a document not yet stored whose number now
            // exists, which points to a collision. At most three rounds run (attempt 0, 1 and 2).
            // A lock timeout is excluded, since trying again would make the user wait once more.
            if (!m_headerStored && attempt < 2 && !(storeError && storeError->isLockTimeout()) &&
                numberStored())
                continue;
            busy.release();
            inform(u("保存失败！"));
            busyMessage(e);
            return false;
        }
    }
    busy.release();
    // The commit has succeeded, so the flags change now, whatever becomes of the reading back
    // below.
    m_headerStored = true;
    m_unsaved = false;
    m_newDocument = false;
    // Read back what was written: the lines with their stored keys, in order.
    m_loading = true;
    try {
        readLines();
    } catch (const StoreError&) {
    }
    m_loading = false;
    Q_EMIT documentChanged();
    // Told only after the window shows the new number. If 00007 was held and 00008 was stored, the
    // message names both.
    if (m_number != held)
        inform(u("单据号“%1”已被其他单据使用，本单已保存为新单据号“%2”").arg(held, m_number));
    return true;
}

// --- Approval ---------------------------------------------------------------------------

void DocumentForm::Shzt()
{
    // The approval state comes from the stored flag and not from the header map, where load may
    // just have put "F" for a document without lines.
    QVariant stored;
    try {
        stored = m_dm.store().scalar(
            QStringLiteral("SELECT SH FROM %1 WHERE ID = ?").arg(m_type.headerTable), {m_number});
    } catch (const StoreError&) {
    }
    const bool approved = !isEmptyFlag(stored);
    m_approved = approved;
    Q_EMIT approvalChanged(approved);
}

// Takes over the header as it is stored now and leaves the lines alone. Header edits not yet saved
// are dropped, so the document no longer counts as changed.
void DocumentForm::refreshStoredHeader()
{
    if (!hasDocument())
        return;
    m_loading = true;
    try {
        loadHeader();
    } catch (const StoreError&) {
    }
    m_loading = false;
    m_unsaved = false;
    Shzt();
    Q_EMIT documentChanged();
}

void DocumentForm::approvalFailed(const QString& text)
{
    m_dialogs.message(text, m_type.approvalMessageTitle,
                      m_type.approvalFailureWarns ? UserDialogs::Icon::Warning
                                                  : UserDialogs::Icon::Information);
}

// Applies or reverses the effects, sets the flag and writes the audit entry in one transaction, so
// they stand or fall together. Locks are taken in a fixed order: the document, its products, the
// documents the rules name, then the counterpart. Two approvals that share rows then queue up and
// do not wait for each other in a circle. Failures leave as exceptions for Shtg.
void DocumentForm::approvalTransaction(bool approve, const ApprovalInput& input,
                                       UserDialogs& effectMessages)
{
    Store& store = m_dm.store();
    Transaction tx(store);
    const auto stored = row_locks::lockDocument(store, m_type.headerTable, m_number);
    if (stored == row_locks::StoredState::Missing)
        throw StaleDocument(u(kDeletedMeanwhile));
    if (approve && stored == row_locks::StoredState::Approved)
        throw StaleDocument(u(kApprovedMeanwhile));
    if (!approve && stored == row_locks::StoredState::Open)
        throw StaleDocument(u(kUnapprovedMeanwhile));
    // The effects follow the stored document, which another workstation may
    // have saved since this window read it.
    m_loading = true;
    // If one of these calls throws, m_loading stays set; Shtg's handlers clear it.
    readLines();
    loadHeader();
    m_rules->loaded(*this);
    m_loading = false;
    QStringList products;
    if (m_lines->fieldIndex(QStringLiteral("SPBM")) >= 0)
        for (int row = 0; row < m_lines->rowCount(); ++row)
            products << m_lines->value(row, QStringLiteral("SPBM")).toString();
    // Product locks follow the lines as just read from the store, so they cover what the effects
    // will really touch.
    row_locks::lockInOrder(store, m_type.productTable, QStringLiteral("BM"), products);
    for (const auto& [table, numbers] : m_rules->documentsToLock(*this))
        row_locks::lockInOrder(store, table, QStringLiteral("ID"), numbers);
    if (m_type.counterpart)
        row_locks::lockInOrder(store, m_type.counterpart->table, QStringLiteral("BM"),
                               {headerText(m_type.counterpart->codeColumn)});
    const QString counterpartTable = m_type.counterpart ? m_type.counterpart->table : QString();
    const QString counterpartCode =
        m_type.counterpart ? headerText(m_type.counterpart->codeColumn) : QString();
    // Read after the counterpart's row is locked, so the difference logged below comes from this
    // approval and not from another one running beside it.
    const audit_trail::Balances before =
        audit_trail::readBalances(store, counterpartTable, counterpartCode);
    // The effects come before the flag is written. If a step throws, neither the commit nor the
    // flag update is reached.
    m_rules->applyApprovalWith(*this, approve, input, effectMessages);
    store.execute(
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(m_type.headerTable, kFlag),
        {approve ? QStringLiteral("T") : QStringLiteral("F"), m_number});
    QString details = audit_trail::describeChange(
        before, audit_trail::readBalances(store, counterpartTable, counterpartCode));
    // The total is put before the balance changes in the log text, for documents that have a ZJE
    // column.
    if (m_header.contains(QStringLiteral("ZJE")))
        details.prepend(QStringLiteral("金额 %1 ").arg(
            headerDecimal(QStringLiteral("ZJE")).format(QStringLiteral("0.00"))));
    audit_trail::record(m_dm, {approve ? audit_trail::kind::approve : audit_trail::kind::unapprove,
                               m_type.caption, m_number, details.trimmed()});
    tx.commit();
}

// Runs a whole approval or its cancellation, from the first checks to the closing message.
// Approving saves the document first; cancelling needs permission and saves nothing. True means
// the stored state has changed.
bool DocumentForm::Shtg(bool approve, const ApprovalInput& input)
{
    if (!hasDocument())
        return false;
    // The rules may refuse before anything is saved or locked.
    if (!m_rules->approvalAllowed(*this, approve))
        return false;
    if (approve) {
        if (m_type.checksBeforeApproval && !checkBeforeSave())
            return false;
        // The one save of an approval; the approval itself writes only the
        // flag and its effects.
        if (!bc())
            return false;
    } else if (!m_dm.HasPermission(QStringLiteral("12"))) {
        // Checked here, not only by the window's button.
        plainMessage(u("您没有权限取消审核，请联系管理员！"));
        return false;
    }

    BusyCursor busy;
    // Messages raised by the effects are held back until the transaction is over. A dialog opened
    // in between would keep the rows locked for as long as the user leaves it open.
    DeferredMessages effectMessages(m_dialogs);
    try {
        approvalTransaction(approve, input, effectMessages);
    } catch (const StaleDocument& e) {
        // No effect messages are shown on this way out, because the state is checked before the
        // effects start.
        m_loading = false;
        busy.release();
        staleDocument(e.text);
        return false;
    } catch (const ApprovalStepFailed& e) {
        m_loading = false;
        busy.release();
        effectMessages.show();
        approvalFailed(e.message());
        busyMessage(e);
        // The transaction had already read header and lines afresh, so the window must be redrawn
        // even though the approval failed.
        Q_EMIT documentChanged();
        return false;
    } catch (const std::exception& e) {
        m_loading = false;
        busy.release();
        effectMessages.show();
        approvalFailed(approve ? m_type.approveFailedMessage : m_type.unapproveFailedMessage);
        busyMessage(e);
        Q_EMIT documentChanged();
        return false;
    }
    busy.release();
    effectMessages.show();
    // The transaction wrote the flag to the store only; the copy in memory has to follow before
    // the window is redrawn.
    m_header.insert(kFlag, approve ? QStringLiteral("T") : QStringLiteral("F"));
    m_unsaved = false;
    Shzt();
    Q_EMIT documentChanged();
    m_dialogs.message(approve ? u("审核通过成功！") : u("取消审核成功！"),
                      m_type.approvalMessageTitle, UserDialogs::Icon::None);
    return true;
}

// --- Delete, stepping, closing -----------------------------------------------------------

bool DocumentForm::deleteDocument()
{
    if (!hasDocument())
        return false;
    // A first refusal from what the window knows, without opening a transaction. The same flags
    // are tested again below on the stored row, which may have changed since.
    for (const QString& flag : m_type.deleteRefusingFlags) {
        if (headerText(flag) == QLatin1String("T")) {
            plainMessage(m_type.deleteApprovedMessage);
            return false;
        }
    }
    BusyCursor busy;
    try {
        Transaction tx(m_dm.store());
        if (row_locks::lockDocument(m_dm.store(), m_type.headerTable, m_number) ==
            row_locks::StoredState::Approved)
            throw StaleDocument(u(kApprovedMeanwhile));
        // The other refusing flags, as stored under the lock just taken.
        for (const QString& flag : m_type.deleteRefusingFlags) {
            // SH was judged by lockDocument just above, so only the other flags need a query.
            if (flag != kFlag && m_dm.store()
                                         .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?")
                                                     .arg(flag, m_type.headerTable),
                                                 {m_number})
                                         .toString() == QLatin1String("T"))
                throw StaleDocument(u(kApprovedMeanwhile));
        }
        m_dm.store().execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(m_type.headerTable),
                             {m_number});
        m_dm.store().execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(m_type.lineTable),
                             {m_number});
        audit_trail::record(m_dm, {audit_trail::kind::deleteDocument, m_type.caption, m_number,
                                   QString()});
        tx.commit();
    } catch (const StaleDocument& e) {
        busy.release();
        staleDocument(e.text);
        return false;
    } catch (const StoreError& e) {
        busy.release();
        m_dialogs.error(e.message());
        busyMessage(e);
        return false;
    }
    busy.release();
    m_dialogs.message(u("删除成功!"), kTitle, UserDialogs::Icon::None);
    // After the commit the form is emptied and holds no document. approvalChanged(false) comes
    // before documentChanged, so the window is already unlocked when it shows the empty form.
    m_lines->clear();
    m_header.clear();
    m_number.clear();
    m_headerStored = m_newDocument = m_unsaved = m_approved = false;
    Q_EMIT approvalChanged(false);
    Q_EMIT documentChanged();
    return true;
}

bool DocumentForm::stepNumber(int delta)
{
    // The last five characters are the running number, so a shorter one cannot be stepped.
    if (!m_type.stepsNumbers || m_number.size() < 5)
        return false;
    const QString tail = m_number.right(5);
    // isDigit also accepts digits of other scripts, which toInt does not read; the second test
    // limits the tail to 0 to 9.
    for (const QChar c : tail)
        if (!c.isDigit() || c.unicode() > 0x7f)
            return false;
    const int next = tail.toInt() + delta;
    if (next < 0 || next > 99999) // a number never holds a sign
        return false;
    // The part before the tail stays and the number is padded back to five digits: a tail of 00009
    // stepped by 1 becomes 00010, and 00010 stepped by -1 becomes 00009. The length is therefore
    // the same, and the limits above refuse a step below 00000 or beyond 99999.
    setNumber(m_number.left(m_number.size() - 5) + QString::number(next).rightJustified(5, u'0'));
    return true;
}

bool DocumentForm::canClose()
{
    if (!hasDocument())
        return true;
    // With UnsavedFlag the flag alone decides, and load sets it, so even a document that was only
    // opened leads to the question. The other test also wants pending line changes, so one that
    // was just looked at closes without asking.
    const bool pending = m_type.closeTest == DocumentType::CloseTest::UnsavedFlag
                             ? m_unsaved
                             : (m_unsaved && m_lines->hasPendingChanges());
    if (!pending)
        return true;
    return m_dialogs.ask(u("当前还没有保存，是否关闭当前窗口？"), kTitle,
                         UserDialogs::Buttons::YesNo,
                         UserDialogs::Icon::Question) == UserDialogs::Answer::Yes;
}

// --- Print ----------------------------------------------------------------------------

ReportData DocumentForm::reportData() const
{
    // Builds the datasets from what the form holds in memory: one header row, the lines in grid
    // order and the company's data. print therefore calls it after bc, when memory and store
    // agree.
    ReportData data;
    const TableDef* headerTable = schema::table(m_type.headerTable);
    QList<ReportDataset::Column> headerColumns;
    QVariantList headerRow;
    for (const ColumnDef& c : headerTable->columns) {
        headerColumns.append({c.name, c.label, {}, true});
        headerRow << m_header.value(c.name);
    }
    ReportDataset headerSet(headerTable->name, headerColumns);
    headerSet.addRow(headerRow);

    QList<ReportDataset::Column> lineColumns;
    // Hidden grid columns are passed on as well, marked as not visible.
    for (const GridColumn& c : m_lines->columns())
        lineColumns.append({c.field, c.title, c.format, !c.hidden});
    ReportDataset lineSet(m_type.lineTable, lineColumns);
    for (int row = 0; row < m_lines->rowCount(); ++row) {
        QVariantList values;
        for (int column = 0; column < m_lines->columnCount(); ++column)
            values << m_lines->value(row, column);
        lineSet.addRow(values);
    }
    data.addDataset(headerSet);
    data.addDataset(lineSet);
    data.addDataset(TemplatePrinter::companyDataset(m_dm.store()));
    return data;
}

bool DocumentForm::print()
{
    // Kinds with their own print message have name and lines checked here with those texts; the
    // general check further down is then skipped, so the user is not told the same thing twice.
    if (!m_type.printNameMessage.isEmpty() && m_type.counterpart) {
        if (headerText(m_type.counterpart->nameColumn).isEmpty()) {
            inform(m_type.printNameMessage);
            return false;
        }
        if (m_lines->rowCount() == 0) {
            inform(m_type.noLinesMessage);
            return false;
        }
    }
    if (!hasDocument()) {
        // Called for its message only; without a document there is nothing to print whatever it
        // answers.
        checkBeforeSave();
        return false;
    }
    if (m_type.printNameMessage.isEmpty() && m_type.checksBeforeApproval && !checkBeforeSave())
        return false;
    // Saved before printing, so that paper and store match. The save may also change the number,
    // which is why reportData is built afterwards.
    if (!bc())
        return false;
    TemplatePrinter printer(m_dm, m_dialogs);
    const auto outcome =
        printer.printByCode(m_type.templateCode, reportData(), TemplatePrinter::Mode::BySetting);
    if (!TemplatePrinter::used(outcome))
        return false;
    // The confirmation is shown only when something was really printed; other outcomes that count
    // as used still return true.
    if (outcome == TemplatePrinter::Outcome::Printed)
        TemplatePrinter::confirmPrinted(m_dialogs);
    return true;
}
