/*
 * Copies the program's tables between the store and files, one file per table, as workbooks or as
 * SQLite dumps. run walks the table list, checks each name against the schema and calls
 * exportTable or importTable. An export reads the rows into memory, brings them into a plain form
 * and then writes the file. An import reads the whole file into SourceRows first, matches its
 * columns to the table's by name, converts the values with storeValue and inserts them in one
 * transaction. Failures travel as exceptions up to run, which stops there and shows the reason.
 */
#include "maintenance/table_exchange.h"

#include "foundation/audit_trail.h"
#include "foundation/busy_cursor.h"
#include "foundation/data_module.h"
#include "foundation/decimal.h"
#include "foundation/grid_column.h"
#include "foundation/progress.h"
#include "foundation/schema.h"
#include "foundation/spreadsheet_export.h"
#include "foundation/user_dialogs.h"
#include "maintenance/workbook_reader.h"

#include <QAbstractTableModel>
#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>

namespace {

// Describes the exported columns inside the dump. exportTable creates it before the data table, so
// readDump has to leave out this name or it would take the description for the data.
const QString kColumnsTable = QStringLiteral("dump_columns");

// The rows of one table as read, for the workbook writer.
class RowsModel : public QAbstractTableModel
{
public:
    // Keeps a reference to the rows, not a copy: the list has to outlive the model, as it does in
    // exportTable.
    RowsModel(const QList<QVariantList>& rows, int columns) : m_rows(rows), m_columns(columns) {}
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // Qt asks for the children of an item this way too; a flat table has none below a valid
        // index.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_columns;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::EditRole && role != Qt::DisplayRole)
            return {};
        // value() gives an empty QVariant when a row is shorter than the column count, whereas
        // at() requires the row to exist.
        return m_rows.at(index.row()).value(index.column());
    }

private:
    const QList<QVariantList>& m_rows;
    int m_columns;
};

// The type as recorded in the description table. A text column's length is not part of it but goes
// into a field of its own.
QString typeName(const ColumnDef& c)
{
    switch (c.type) {
    case ColumnType::Text:
        return QStringLiteral("text");
    case ColumnType::Decimal:
        return QStringLiteral("decimal(18,2)");
    case ColumnType::Numeric:
        return QStringLiteral("numeric(18,4)");
    case ColumnType::Long:
        return QStringLiteral("long");
    case ColumnType::YesNo:
        return QStringLiteral("yesno");
    case ColumnType::Date:
        return QStringLiteral("date");
    }
    return {};
}

// Declares the dump's column. The declaration matters for decimals: under a numeric type SQLite
// would turn the text "12.50" into the number 12.5, while a TEXT column keeps it as written.
QString dumpSqlType(const ColumnDef& c)
{
    switch (c.type) {
    case ColumnType::Long:
    case ColumnType::YesNo:
        return QStringLiteral("INTEGER");
    default: // decimals keep their exact text, dates are yyyy-MM-dd
        return QStringLiteral("TEXT");
    }
}

// Reads a date from a date, a date with time, or text in one of four patterns. A null date means
// that the text fits none of them; storeValue refuses the value then.
QDate dateOf(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = value.toString().trimmed();
    for (const char* pattern : {"yyyy-MM-dd", "yyyy.MM.dd", "yyyy/M/d", "yyyy-M-d"}) {
        // Ten characters hold a full date, so a time behind it is dropped: "2024-03-05 10:20:00"
        // is read as 2024-03-05. "2024/3/5" is shorter and matches the third pattern.
        const QDate d = QDate::fromString(text.left(10), QLatin1String(pattern));
        if (d.isValid())
            return d;
        const QDate full = QDate::fromString(text, QLatin1String(pattern));
        if (full.isValid())
            return full;
    }
    return {};
}

// A stored value in the dump's form.
QVariant dumpValue(const ColumnDef& c, const QVariant& value)
{
    // No value stays no value, instead of turning into an empty text, 0 or "no" below.
    if (value.isNull())
        return {};
    switch (c.type) {
    case ColumnType::Text:
        return value.toString();
    case ColumnType::Decimal:
    case ColumnType::Numeric:
        return Decimal::fromVariant(value).toString();
    case ColumnType::Long:
        return value.toLongLong();
    case ColumnType::YesNo:
        // Fits the INTEGER column of the dump, and storeValue reads 1 and 0 back as yes and no.
        return value.toBool() ? 1 : 0;
    case ColumnType::Date: {
        const QDate d = dateOf(value);
        // ISO text such as "2024-03-05" matches the first pattern dateOf tries when the file is
        // imported again.
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
    }
    }
    return {};
}

// Where a value of an imported file is: the file, its row as the file counts
// rows (a workbook's sheet row, a dump's row from 1) and the column.
struct Place
{
    QString file;
    int row = 0;
    QString column;

    QString text() const
    {
        return QStringLiteral("文件“%1”第 %2 行“%3”列").arg(file).arg(row).arg(column);
    }
    // The words passed in continue the sentence text() begins, so they start with "的" or a verb.
    // As the refusals are marked noreturn, a case in storeValue may end with one without a return
    // after it.
    [[noreturn]] void refuse(const QString& what) const { throw ExchangeError(text() + what); }
    [[noreturn]] void unreadable(const QString& value) const
    {
        refuse(QStringLiteral("的值“%1”无法读入").arg(value));
    }
    [[noreturn]] void outOfRange(const QString& value) const
    {
        refuse(QStringLiteral("的值“%1”超出了这一列能保存的范围").arg(value));
    }
};

// The places after the point of a number written as digits, a point and an
// exponent ("12.50" 1, "1.5E+3" 0, "2.5e-3" 4); nullopt when the text is no
// such number.
std::optional<int> fractionPlaces(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    // One sign is allowed in front; a second one is left over and fails the test for unread
    // characters further down.
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    int whole = 0;
    for (; i < text.size() && text[i].isDigit(); ++i)
        ++whole;
    QStringView fraction;
    if (i < text.size() && text[i] == u'.') {
        const qsizetype from = ++i;
        while (i < text.size() && text[i].isDigit())
            ++i;
        fraction = text.mid(from, i - from);
    }
    // Digits on one side of the point are enough: "5." and ".5" pass, while "." and "+" do not.
    if (whole == 0 && fraction.isEmpty())
        return std::nullopt;
    int exponent = 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        bool ok = false;
        // toInt has to accept the whole rest, so "1e" and "1e2x" are no numbers.
        exponent = text.mid(i + 1).toInt(&ok);
        if (!ok)
            return std::nullopt;
        i = text.size();
    }
    // Unread characters, as in "1,5" or "12 3", make the text no number.
    if (i != text.size())
        return std::nullopt;
    // Zeros at the end carry no value: "12.50" needs one place, "12.00" none.
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);
    // A negative exponent adds places and a positive one takes them away: "2.5e-3" gives 1 + 3 =
    // 4, "1.5E+3" gives 1 - 3 = -2, raised to 0. The 64-bit difference cannot overflow with an
    // exponent at the limit of int, and the clamp makes the result fit an int again.
    const qint64 places = qint64(fraction.size()) - exponent;
    return int(std::clamp<qint64>(places, 0, 1000));
}

// A value of a file (dump or workbook) as the store takes it, or refused
// with its place. A workbook's number cell holds a double: digits beyond the
// fifteen a double keeps are its noise, not the value's.
QVariant storeValue(const Place& at, const ColumnDef& c, bool primaryKey, const QVariant& value,
                    bool fromNumberCell = false)
{
    const QString text = value.isNull() ? QString() : value.toString();
    // For a text column just a null is blank, so an empty text from a dump is stored as an empty
    // text. In the other types blanks alone count as no value. Blank values are refused in
    // required columns and in the primary key and become null elsewhere.
    const bool blank = c.type == ColumnType::Text ? value.isNull() : text.trimmed().isEmpty();
    if (blank) {
        if (c.required || primaryKey)
            at.refuse(QStringLiteral("不能为空"));
        return {};
    }
    switch (c.type) {
    case ColumnType::Text: {
        // Counts code points: a character outside the basic plane takes two QChars but counts as
        // one here.
        const qsizetype length = text.toUcs4().size();
        if (length > c.length)
            at.refuse(
                QStringLiteral("的内容有 %1 个字符，这一列最多 %2 个").arg(length).arg(c.length));
        return text;
    }
    case ColumnType::Decimal:
    case ColumnType::Numeric: {
        // The same scales as in typeName; a change to one needs the other.
        const int columnPlaces = c.type == ColumnType::Decimal ? 2 : 4;
        const std::optional<int> places = fractionPlaces(text);
        if (!places)
            at.unreadable(text);
        QString exact = text.trimmed();
        // More places than the column has are accepted just from a number cell, when fifteen
        // digits show them to be noise. "0.30000000000000004" has 17 places, its fifteen-digit
        // form "0.3" has one, so 0.3 is stored. "1.005" keeps three places and is refused by a
        // two-place column. Text cells and dump values leave ok false and are refused, so nothing
        // is rounded silently.
        if (*places > columnPlaces) {
            bool ok = false;
            const double number = fromNumberCell ? exact.toDouble(&ok) : 0;
            const QString shortest = QString::number(number, 'g', 15);
            if (!ok || !std::isfinite(number) ||
                fractionPlaces(shortest).value_or(99) > columnPlaces)
                at.refuse(QStringLiteral("的值“%1”有 %2 位小数，这一列只保存 %3 位")
                              .arg(text.trimmed())
                              .arg(*places)
                              .arg(columnPlaces));
            exact = shortest;
        }
        try {
            const Decimal d = Decimal::fromVariant(exact);
            // The places are settled by now; this tests the digits before the point against the
            // column.
            if (!d.fitsWholeDigits(schema::wholeDigits(c.type)))
                at.outOfRange(text.trimmed());
            return dbValue(d);
        } catch (const std::overflow_error&) {
            at.outOfRange(text.trimmed());
        } catch (const std::invalid_argument&) {
            at.unreadable(text);
        }
    }
    case ColumnType::Long: {
        bool ok = false;
        qlonglong n = text.toLongLong(&ok);
        // Whole numbers may also come written as "5.0" or "1e3"; the second becomes 1000. "1.5" is
        // refused, not rounded.
        if (!ok) {
            const double number = text.toDouble(&ok);
            if (!ok || !std::isfinite(number) || number != std::floor(number))
                at.unreadable(text);
            // Tested before the cast, because casting a double that is too large for the integer
            // type is undefined.
            if (std::abs(number) >= 2147483648.0)
                at.outOfRange(text.trimmed());
            n = qlonglong(number);
        }
        // toLongLong takes 64-bit numbers, but the column is held to 32 bits: "3000000000" gets
        // this far and is refused.
        if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            at.outOfRange(text.trimmed());
        return n;
    }
    case ColumnType::YesNo: {
        // Upper case first, so "true" and "t" count as well. A word from neither list is refused
        // instead of being read as "no".
        const QString t = text.trimmed().toUpper();
        if (t == QLatin1String("1") || t == QLatin1String("TRUE") || t == QLatin1String("T") ||
            t == QStringLiteral("是"))
            return true;
        if (t == QLatin1String("0") || t == QLatin1String("FALSE") || t == QLatin1String("F") ||
            t == QStringLiteral("否"))
            return false;
        at.unreadable(text);
    }
    case ColumnType::Date: {
        // Day numbers are counted from 1899-12-30: 45000 gives 2023-03-15. The fraction is the
        // time of day and is dropped, so 45000.75 is the same date. Dates written as text in a
        // workbook take the path through dateOf below.
        if (fromNumberCell) { // the workbook's day number
            bool ok = false;
            const double serial = text.toDouble(&ok);
            if (ok && serial >= 1 && serial < 3000000)
                return QDate(1899, 12, 30).addDays(qint64(std::floor(serial)));
            at.unreadable(text);
        }
        const QDate d = dateOf(value);
        if (!d.isValid())
            at.unreadable(text);
        return d;
    }
    }
    return {};
}

// A table name cannot be bound as a parameter, so readDump puts the one it finds in the file into
// its SQL text. Letters, digits and underscores pass, up to 63 characters and with no digit in
// front; a quote that would end the quoted name does not.
bool isPlainName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return re.match(name).hasMatch();
}

// Replaces the target by the finished file, or throws.
void moveOver(const QString& from, const QString& to)
{
    // std::filesystem::rename replaces an existing target, which QFile::rename refuses to do. The
    // error code overload reports a failure without an exception of its own, so that it can be
    // turned into an ExchangeError.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), error);
    if (error) {
        // Without this a failed rename would leave the finished part file beside the target.
        QFile::remove(from);
        throw ExchangeError(QStringLiteral("无法保存文件“%1”（%2）")
                                .arg(QDir::toNativeSeparators(to),
                                     QString::fromLocal8Bit(error.message().c_str())));
    }
}

// A private connection to a dump file, removed when it goes.
class DumpConnection
{
public:
    DumpConnection(const QString& path, bool readOnly)
    {
        // Qt keeps connections in one register by name, and adding a name twice replaces the
        // earlier connection. The atomic counter gives each object its own name, across threads
        // too.
        static QAtomicInt counter;
        m_name = QStringLiteral("qinghe-dump-%1").arg(counter.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // An import must not change the file, and SQLite does not create a missing file when it
        // opens read-only.
        if (readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            throw ExchangeError(QStringLiteral("无法打开文件“%1”（%2）")
                                    .arg(QDir::toNativeSeparators(path), db.lastError().text()));
    }
    ~DumpConnection()
    {
        {
            // The inner block ends the life of this handle before removeDatabase, which warns
            // about a connection still in use otherwise. The second argument keeps Qt from opening
            // the connection again just to close it.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    // Runs one statement and turns a failure into an ExchangeError. The query returned must be
    // gone before this object is: readDump declares its queries after the connection, so they are
    // destroyed first.
    QSqlQuery run(const QString& sql, const QVariantList& params = {}) const
    {
        QSqlQuery q(db());
        // Rows are read once from front to back, so the driver need not cache them.
        q.setForwardOnly(true);
        // Without parameters the statement is executed directly; otherwise it is prepared here and
        // executed after the values are bound in the order of the question marks.
        bool ok = params.isEmpty() ? q.exec(sql) : q.prepare(sql);
        if (ok && !params.isEmpty()) {
            for (const QVariant& v : params)
                q.addBindValue(v);
            ok = q.exec();
        }
        if (!ok)
            throw ExchangeError(q.lastError().text());
        return q;
    }

private:
    QString m_name;
};

// The source rows of an import: column names and values.
struct SourceRows
{
    // A row's values follow the order of these names. rows and rowNumbers run in parallel, and so
    // does numberCells for a workbook; a dump leaves numberCells empty, which importTable tests
    // for.
    QStringList columns;
    QList<QVariantList> rows;
    QList<int> rowNumbers;          ///< each row's number as the file counts them
    QList<QList<bool>> numberCells; ///< workbook cells written as numbers
};

// The whole dump, or an error: a replace never starts on half a file.
SourceRows readDump(const QString& path)
{
    const QString file = QDir::toNativeSeparators(path);
    const auto damaged = [&file] {
        return ExchangeError(QStringLiteral("文件“%1”已损坏，无法完整读出，没有导入").arg(file));
    };
    DumpConnection dump(path, true);
    // A damaged page may lie where the rows are never read from; the
    // engine's own check finds it before a row is taken.
    try {
        // An intact file answers with the single word "ok". A check that cannot run at all throws
        // from run() and is reported as damage too.
        QSqlQuery check = dump.run(QStringLiteral("PRAGMA quick_check"));
        if (!check.next() || check.value(0).toString() != QLatin1String("ok"))
            throw damaged();
    } catch (const ExchangeError&) {
        throw damaged();
    }
    SourceRows source;
    QString name;
    {
        // The data table is the first one created besides the description. Its name need not be
        // that of the table being imported: importTable judges the file by its columns.
        QSqlQuery q = dump.run(
            QStringLiteral(
                "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> ? ORDER BY rowid"),
            {kColumnsTable});
        if (q.next())
            name = q.value(0).toString();
    }
    if (name.isEmpty() || !isPlainName(name))
        throw ExchangeError(QStringLiteral("文件“%1”中没有数据表").arg(file));
    QSqlQuery q = dump.run(QStringLiteral("SELECT * FROM \"%1\"").arg(name));
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        source.columns << record.fieldName(i);
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < record.count(); ++i)
            row << q.value(i);
        source.rows << row;
        // The size after appending, so the first row is number 1.
        source.rowNumbers << int(source.rows.size());
    }
    // The reading stops at a damaged page as at the end: only the error tells.
    if (q.lastError().isValid())
        throw damaged();
    return source;
}

SourceRows readWorkbook(const QString& path)
{
    const QList<WorkbookRow> sheet = readWorkbookSheet(path, QStringLiteral("Sheet1"));
    SourceRows source;
    // Rows carry their sheet numbers, and the header has to stand in row 1. The empty result makes
    // importTable refuse the file for having no column of the table.
    if (sheet.isEmpty() || sheet.first().number != 1)
        return source; // no header row: no column of any table
    // The header's cells, by the column they stand in.
    QList<int> columns;
    // The header may have gaps: with names in the sheet's columns A and C, the values of a row
    // stand at positions 0 and 1, and columns remembers which sheet column each position is read
    // from.
    for (const auto& [column, cell] : sheet.first().cells) {
        columns << column;
        source.columns << cell.value.trimmed();
    }
    for (qsizetype r = 1; r < sheet.size(); ++r) {
        const WorkbookRow& line = sheet.at(r);
        bool any = false;
        QVariantList row;
        QList<bool> numbers;
        for (const int column : std::as_const(columns)) {
            const WorkbookCell cell = line.cell(column);
            // In a workbook an empty text and no text are the same.
            const bool empty = cell.kind == WorkbookCell::Kind::Empty ||
                               (cell.kind == WorkbookCell::Kind::Text && cell.value.isEmpty());
            any = any || !empty;
            row << (empty ? QVariant() : QVariant(cell.value));
            numbers << (cell.kind == WorkbookCell::Kind::Number);
        }
        // Skipped before the three lists grow, so they stay in step. The sheet's own number is
        // kept, so a message names the row the user sees even after blank lines.
        if (!any)
            continue; // a blank line of the sheet
        source.rows << row;
        source.rowNumbers << line.number;
        source.numberCells << numbers;
    }
    return source;
}

} // namespace

TableExchange::TableExchange(TDM_CS& dataModule) : m_dm(dataModule) {}

QString TableExchange::extension(FileType type)
{
    return type == FileType::Excel ? QStringLiteral(".xlsx") : QStringLiteral(".dat");
}

// Adds a slash unless the folder ends in one of either kind: "D:/out" and "BM_YG" give
// "D:/out/BM_YG.dat" for a dump.
QString TableExchange::filePath(const QString& folder, const QString& table, FileType type)
{
    QString path = folder;
    if (!path.endsWith(u'/') && !path.endsWith(u'\\'))
        path += u'/';
    return path + table + extension(type);
}

QList<QPair<QString, QString>> TableExchange::tables() const
{
    QList<QPair<QString, QString>> list;
    // Names are trimmed because they are looked up in the schema afterwards.
    QSqlQuery q = m_dm.store().exec(QStringLiteral("SELECT MC, SM FROM GG_XTB"));
    while (q.next())
        list << qMakePair(q.value(0).toString().trimmed(), q.value(1).toString());
    return list;
}

void TableExchange::clearMarks()
{
    m_dm.store().execute(QStringLiteral("UPDATE GG_XTB SET XZ = ?"), {QString()});
}

// A blank setting means the backup folder, so saving an empty folder brings that default back.
QString TableExchange::folderSetting() const
{
    const QString folder = m_dm.context().settings.value(keys::ExchangeFolder).trimmed();
    return folder.isEmpty() ? m_dm.context().folder.backupFolder() : folder;
}

void TableExchange::saveFolderSetting(const QString& folder) const
{
    m_dm.context().settings.setValue(keys::ExchangeFolder, folder);
}

const TableDef& TableExchange::checkedTable(const QString& name) const
{
    // Only the program's own tables: the name never reaches SQL otherwise.
    const TableDef* table = schema::table(name);
    // Returns the schema's own entry; the SQL and file names are built from its name, not from the
    // text passed in.
    if (!table)
        throw ExchangeError(QStringLiteral("“%1”不是本系统的数据表").arg(name));
    return *table;
}

QStringList TableExchange::storedColumns(const TableDef& table) const
{
    // The defined columns the store has (a file made before an upgrade may lack some).
    const QSqlRecord record =
        m_dm.store().exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table.name)).record();
    // The query with a false condition yields the columns without reading a row. The lower-case
    // spelling is tried because PostgreSQL folds unquoted names. The result has the schema's order
    // and spelling, so table.column() finds each name again.
    QStringList names;
    for (const ColumnDef& c : table.columns)
        if (record.indexOf(c.name) >= 0 || record.indexOf(c.name.toLower()) >= 0)
            names << c.name;
    return names;
}

void TableExchange::exportTable(const QString& name, const QString& path, FileType type)
{
    const TableDef& table = checkedTable(name);
    const QStringList columns = storedColumns(table);
    // A table that keeps its order is sorted by the line key, others by the primary key; with
    // neither, the rows come as the store delivers them.
    QString order;
    if (table.keepsOrder)
        order = QStringLiteral(" ORDER BY ") + schema::lineKey;
    else if (!table.primaryKey.isEmpty())
        order = QStringLiteral(" ORDER BY ") + table.primaryKey;
    // Rows are read completely, and the query is finished, before a file is touched, so a read
    // error leaves an existing file as it was.
    QList<QVariantList> rows;
    {
        QSqlQuery q =
            m_dm.store().exec(QStringLiteral("SELECT %1 FROM %2%3")
                                  .arg(columns.join(QStringLiteral(", ")), table.name, order));
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < columns.size(); ++i)
                row << dumpValue(*table.column(columns[i]), q.value(i));
            rows << row;
        }
    }

    // Tested ahead of both writers, so the message names the missing folder.
    const QFileInfo target(path);
    if (!target.absoluteDir().exists())
        throw ExchangeError(QStringLiteral("文件夹“%1”不存在")
                                .arg(QDir::toNativeSeparators(target.absolutePath())));

    if (type == FileType::Excel) {
        QList<GridColumn> grid;
        for (const QString& c : columns) {
            GridColumn g;
            g.field = c;
            g.title = c;
            g.type = cellTypeOf(table.column(c)->type);
            grid << g;
        }
        RowsModel model(rows, int(columns.size()));
        TCovExcel book;
        book.setFileName(target.absoluteFilePath());
        book.setHeadingRow(false);
        book.setSheetName(QStringLiteral("sheet1"));
        book.setRows(&model, grid);
        // Turned into the one error type that an export reports for its file, whichever format is
        // chosen.
        try {
            book.run();
        } catch (const SpreadsheetError& e) {
            throw ExchangeError(e.message());
        }
        return;
    }

    // Written beside the target and renamed over it once complete.
    const QString part = target.absoluteFilePath() + QStringLiteral(".part");
    // A part file left by an interrupted export would still hold its tables, and creating them
    // again would fail.
    QFile::remove(part);
    try {
        DumpConnection dump(part, false);
        // One transaction for the whole dump; without it SQLite would commit after every inserted
        // row, which is far slower.
        dump.run(QStringLiteral("BEGIN"));
        dump.run(QStringLiteral("CREATE TABLE %1 (table_name TEXT NOT NULL, position INTEGER NOT "
                                "NULL, column_name TEXT NOT NULL, column_type TEXT NOT NULL, "
                                "length INTEGER)")
                     .arg(kColumnsTable));
        QStringList defs;
        for (int i = 0; i < columns.size(); ++i) {
            const ColumnDef& c = *table.column(columns[i]);
            defs << c.name + u' ' + dumpSqlType(c);
            // Positions count from 1, and a length is recorded for text columns, null for the
            // others.
            dump.run(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?)").arg(kColumnsTable),
                     {table.name, i + 1, c.name, typeName(c),
                      c.type == ColumnType::Text ? QVariant(c.length) : QVariant()});
        }
        dump.run(QStringLiteral("CREATE TABLE %1 (%2)")
                     .arg(table.name, defs.join(QStringLiteral(", "))));
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table.name, columns.join(QStringLiteral(", ")),
                                        marks.join(QStringLiteral(", ")));
        // Values were stored in the order of columns, which is also the order of names and
        // question marks in the statement.
        for (const QVariantList& row : rows)
            dump.run(insert, row);
        dump.run(QStringLiteral("COMMIT"));
    } catch (const ExchangeError&) {
        // The connection lives inside the try block, so it is closed by now. Windows would refuse
        // to delete, or below to rename, a file that is still open.
        QFile::remove(part);
        throw;
    }
    moveOver(part, target.absoluteFilePath());
}

// Replacing is all or nothing: a bad row brings the old contents back. Appending keeps the rows
// before the first bad one, logs their number and then reports that row. In both modes the file is
// read and its columns are checked before the transaction begins.
void TableExchange::importTable(const QString& name, const QString& path, FileType type,
                                bool replace)
{
    const TableDef& table = checkedTable(name);
    SourceRows source;
    try {
        source = type == FileType::Dat ? readDump(path) : readWorkbook(path);
    } catch (const WorkbookError& e) {
        throw ExchangeError(e.message());
    }

    // The file's columns that the table has, by name; the rest are ignored.
    const QStringList stored = storedColumns(table);
    // The two lists run in parallel: file columns "bm", "X", "MC" for a table with BM and MC give
    // the indexes 0 and 2 with the definitions of BM and MC.
    QList<int> sourceIndex;
    QList<const ColumnDef*> targets;
    for (int i = 0; i < source.columns.size(); ++i) {
        const QString& column = source.columns[i];
        for (const QString& s : stored) {
            if (s.compare(column, Qt::CaseInsensitive) != 0)
                continue;
            // Of two file columns with the same name the first one counts; naming a column twice
            // would make the INSERT fail.
            bool taken = false;
            for (const ColumnDef* t : targets)
                taken = taken || t->name == s;
            if (!taken) {
                sourceIndex << i;
                targets << table.column(s);
            }
        }
    }

    // A file without one column of the table is not this table's: replacing
    // the rows by it would only empty the table.
    if (targets.isEmpty())
        throw ExchangeError(QStringLiteral("文件“%1”中没有表“%2”的列")
                                .arg(QDir::toNativeSeparators(path), table.name));

    // Nor one without a column every row must have.
    for (const ColumnDef& c : table.columns)
        if ((c.required || c.name == table.primaryKey) &&
            std::none_of(targets.cbegin(), targets.cend(),
                         [&](const ColumnDef* t) { return t->name == c.name; }))
            throw ExchangeError(QStringLiteral("文件“%1”中没有表“%2”必须有的“%3”列")
                                    .arg(QDir::toNativeSeparators(path), table.name, c.name));

    Store& store = m_dm.store();
    // Covers the delete, the inserts and the audit row. An exception that leaves before a commit
    // undoes them together.
    Transaction tx(store);
    if (replace)
        store.execute(QStringLiteral("DELETE FROM ") + table.name);
    QStringList names, marks;
    for (const ColumnDef* t : targets) {
        names << t->name;
        marks << QStringLiteral("?");
    }
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table.name, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    const QString file = QDir::toNativeSeparators(path);
    // The store's refusal of a row, in the studio's words.
    const auto refused = [&](const StoreError& e, int r) -> ExchangeError {
        const int number = source.rowNumbers.value(r);
        // A duplicate key is reported with the key column and its value from the file, as the user
        // can look that up; other refusals carry the store's text.
        if (e.kind() == StoreError::Kind::DuplicateKey && !table.primaryKey.isEmpty()) {
            const int k =
                int(std::find_if(targets.cbegin(), targets.cend(),
                                 [&](const ColumnDef* t) { return t->name == table.primaryKey; }) -
                    targets.cbegin());
            // k equals the size when the key column is not among the targets; the value is left
            // empty then.
            const QString value =
                k < targets.size() ? source.rows.at(r).value(sourceIndex[k]).toString() : QString();
            return ExchangeError(Place{file, number, table.primaryKey}.text() +
                                 QStringLiteral("的值“%1”已经有了，不能重复").arg(value));
        }
        const QString why =
            e.isLockTimeout() ? QStringLiteral("数据正被其他工作站使用，请稍后再试") : e.message();
        return ExchangeError(
            QStringLiteral("文件“%1”第 %2 行没有写入：%3").arg(file).arg(number).arg(why));
    };
    for (int r = 0; r < source.rows.size(); ++r) {
        const QVariantList& row = source.rows.at(r);
        QVariantList params;
        try {
            for (int k = 0; k < targets.size(); ++k) {
                // A dump has no numberCells, so its values count as text here and get no allowance
                // for a double's noise.
                const bool number =
                    r < source.numberCells.size() && source.numberCells.at(r).value(sourceIndex[k]);
                const ColumnDef& c = *targets[k];
                params << storeValue(Place{file, source.rowNumbers.value(r), c.name}, c,
                                     c.name == table.primaryKey, row.value(sourceIndex[k]), number);
            }
        } catch (const ExchangeError&) {
            // r counts from 0 and so equals the number of rows already inserted: a bad value in
            // the third row logs 2.
            if (!replace) { // the rows before it stay appended
                logImport(table, path, replace, r);
                tx.commit();
            }
            throw;
        }
        if (replace) {
            try {
                store.execute(insert, params); // a failure rolls the whole table back
            } catch (const StoreError& e) {
                // A lost connection is passed on as it is: it says nothing about the row, and
                // there is no connection left to work on.
                if (e.isConnectionFailure())
                    throw;
                throw refused(e, r);
            }
            continue;
        }
        // Appending keeps the rows before the one the store refuses.
        store.exec(QStringLiteral("SAVEPOINT import_row"));
        // After a failed statement PostgreSQL refuses further work in the transaction until it is
        // rolled back to a savepoint. Without one for each row, the earlier rows could not be
        // committed.
        try {
            store.execute(insert, params);
            // Ends this row's savepoint, so they do not pile up over a long file and the name is
            // free for the next row.
            store.exec(QStringLiteral("RELEASE SAVEPOINT import_row"));
        } catch (const StoreError& e) {
            if (e.isConnectionFailure())
                throw;
            // Has to come before the log and the commit, which would fail in the broken
            // transaction.
            store.exec(QStringLiteral("ROLLBACK TO SAVEPOINT import_row"));
            logImport(table, path, replace, r);
            tx.commit();
            throw refused(e, r);
        }
    }
    logImport(table, path, replace, int(source.rows.size()));
    tx.commit();
}

// Writes the audit row with the mode, the number of rows and the file. Call it before the commit,
// so that the log and the rows are kept or lost together.
void TableExchange::logImport(const TableDef& table, const QString& path, bool replace, int rows)
{
    audit_trail::record(m_dm, {audit_trail::kind::import, table.description, table.name,
                               QStringLiteral("%1 %2 行，文件 %3")
                                   .arg(replace ? QStringLiteral("替换为") : QStringLiteral("追加"))
                                   .arg(rows)
                                   .arg(QDir::toNativeSeparators(path))});
}

// Handles the tables in turn and stops at the first failure. Tables finished before it stay
// exported or imported, because each has its own file and its own transaction.
bool TableExchange::run(Mode mode, FileType type, const QString& folder, UserDialogs& dialogs,
                        Progress& progress)
{
    const bool exporting = mode == Mode::Export;
    const QString title = QStringLiteral("提示：");
    BusyCursor busy;
    try {
        const QList<QPair<QString, QString>> list = tables();
        progress.setRange(0, int(list.size()));
        for (int i = 0; i < list.size(); ++i) {
            progress.setPosition(i + 1);
            // Checked before it names a file: a row such as "../X" never leaves the folder.
            const QString name = checkedTable(list[i].first).name;
            const QString path = filePath(folder, name, type);
            if (exporting) {
                exportTable(name, path, type);
            } else {
                // Just for imports: a folder may hold files for some of the tables.
                if (!QFileInfo::exists(path))
                    continue; // a table without a file is left as it is
                importTable(name, path, type, mode == Mode::ImportReplace);
            }
        }
    } catch (const std::exception& e) {
        QString reason;
        // Both types carry a QString message, which is preferred to what(); other exceptions are
        // read as UTF-8.
        if (auto* x = dynamic_cast<const ExchangeError*>(&e))
            reason = x->message();
        else if (auto* s = dynamic_cast<const StoreError*>(&e))
            reason = s->message();
        else
            reason = QString::fromUtf8(e.what());
        // Released before the dialog opens, so the user does not answer it under a busy cursor.
        busy.release();
        progress.setPosition(0);
        dialogs.warn(
            (exporting ? QStringLiteral("导出失败！原因：") : QStringLiteral("导入失败！原因：")) +
                reason,
            title);
        return false;
    }
    busy.release();
    progress.setPosition(0);
    dialogs.message(exporting ? QStringLiteral("导出成功！") : QStringLiteral("导入成功！"), title,
                    UserDialogs::Icon::Information);
    return true;
}
