/*
 * Runs what the administrator types against the open store and turns the answer into text. run()
 * trims the input, checks the permission through allowed(), and holds a TypedStatementScope while
 * one of three runners works. An expression or a query ends in appendBlock(), which extends the
 * output and signals exactly the text it added, so a view can follow without reading the whole
 * again; a command only shows a message. A StoreError from a runner is caught in run() and becomes
 * one message. Opening and saving work on the input text and share the remembered file path.
 */
#include "maintenance/data_analysis.h"

#include "foundation/command_table.h"
#include "foundation/data_module.h"
#include "foundation/grid_column.h"
#include "foundation/menu_permissions.h"
#include "foundation/schema.h"
#include "foundation/typed_statements.h"
#include "foundation/user_dialogs.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>

namespace {

const QString kTitle = QStringLiteral("提示：");

// Widths of columns whose length the store does not tell.
constexpr int IntegerWidth = 11;
constexpr int NumberWidth = 12;
constexpr int FlagWidth = 5;
// Ten and nineteen are the lengths of the "yyyy-MM-dd" and "yyyy-MM-dd hh:mm:ss" texts that
// valueText() writes; a change of format there needs new widths here.
constexpr int DateWidth = 10;
constexpr int DateTimeWidth = 19;
constexpr int TimeWidth = 8;
constexpr int OtherWidth = 20;

int widthOf(ColumnType type, int length)
{
    switch (type) {
    case ColumnType::Text:
        // A text column defined without a length gets 20, as a width of 0 would give the column no
        // room.
        return length > 0 ? length : OtherWidth;
    case ColumnType::Decimal:
    case ColumnType::Numeric:
        return NumberWidth;
    case ColumnType::Long:
        return IntegerWidth;
    case ColumnType::YesNo:
        return FlagWidth;
    case ColumnType::Date:
        return DateWidth;
    }
    return OtherWidth;
}

// The program's definition of a result column: in its own table when the
// store names it, else in the first table the statement names that has it,
// else the column of that name in any table (the longest text of that name,
// as the widest it can be).
const ColumnDef* definitionOf(const QSqlField& field, const QStringList& statementTables)
{
    QStringList candidates{field.tableName()};
    candidates << statementTables;
    // Names the schema does not know are passed over, so a computed or renamed column can still
    // reach the search by column name below.
    for (const QString& name : std::as_const(candidates))
        if (const TableDef* table = schema::table(name))
            if (const ColumnDef* column = table->column(field.name()))
                return column;
    const ColumnDef* best = nullptr;
    for (const TableDef& table : schema::tables()) {
        const ColumnDef* column = table.column(field.name());
        if (!column)
            continue;
        // The first match stays unless it and a later one are both text and the later one is
        // longer: lengths 20 and then 50 give the 50, but a number found first is kept whatever
        // follows.
        if (!best)
            best = column;
        else if (best->type == ColumnType::Text && column->type == ColumnType::Text &&
                 column->length > best->length)
            best = column;
    }
    return best;
}

QString decodeText(const QByteArray& bytes)
{
    // UTF-8 has to be tried first, because it has strict rules that Chinese code page bytes rarely
    // meet, while a GBK decoder accepts much UTF-8 and would turn it into wrong characters without
    // an error.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Files written on older workstations are in the Chinese code page.
    QStringDecoder gbk("GBK");
    // Whether a GBK decoder exists depends on the Qt build and the platform; without one the UTF-8
    // result is returned, with replacement characters for the bytes it could not read.
    if (gbk.isValid())
        return gbk.decode(bytes);
    return text;
}

} // namespace

DataAnalysis::Mode DataAnalysis::modeOf(const QString& input)
{
    // The command words are tested before SELECT, so "INSERT INTO ... SELECT ..." or a DELETE with
    // a subquery is executed as a command and not read as a query for rows.
    const QString upper = input.toUpper();
    for (const char* word : {"UPDATE", "DELETE", "INSERT", "ALTER"})
        if (upper.contains(QLatin1String(word)))
            return Mode::Command;
    if (upper.contains(QLatin1String("SELECT")))
        return Mode::Query;
    return Mode::Expression;
}

// Looks up every identifier-like word of the text in the schema, without parsing the statement. A
// table joined to itself is listed once, in the spelling met first, and the order matters because
// displayWidth() takes the first table that has the column.
QStringList DataAnalysis::tablesNamedIn(const QString& statement)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    QStringList tables;
    for (auto it = word.globalMatch(statement); it.hasNext();) {
        const QString name = it.next().captured();
        if (schema::isTable(name) && !tables.contains(name, Qt::CaseInsensitive))
            tables << name;
    }
    return tables;
}

int DataAnalysis::displayWidth(const QSqlField& field, const QStringList& statementTables)
{
    // The length the driver reports for a text comes first, then the program's own definition, and
    // the bare value type last, for results such as counts or sums that no table defines.
    const int type = field.metaType().id();
    if (type == QMetaType::QString && field.length() > 0)
        return field.length();
    if (const ColumnDef* column = definitionOf(field, statementTables))
        return widthOf(column->type, column->length);
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return IntegerWidth;
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberWidth;
    case QMetaType::Bool:
        return FlagWidth;
    case QMetaType::QDate:
        return DateWidth;
    case QMetaType::QDateTime:
        return DateTimeWidth;
    case QMetaType::QTime:
        return TimeWidth;
    default:
        return OtherWidth;
    }
}

// Walks the text token by token: a quoted part or a comment is copied whole, anything else one
// character at a time. "10/4" becomes "10*CAST(1 AS DOUBLE PRECISION)/4", which gives 2.5, while
// the "/" in 'a/b' stays as typed.
QString DataAnalysis::withFloatingDivision(const QString& expression)
{
    // "*" and "/" share one precedence and bind to the left, so the factor
    // inserted before a "/" multiplies exactly the dividend of that "/".
    static const QString floatingOne = QStringLiteral("*CAST(1 AS DOUBLE PRECISION)");
    QString out;
    out.reserve(expression.size() + 32);
    const qsizetype n = expression.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = expression.at(i);
        // At the last character this is a null QChar, so the tests for two-character marks fail
        // without reading past the end.
        const QChar next = i + 1 < n ? expression.at(i + 1) : QChar();
        qsizetype end = i + 1;
        if (c == u'\'' || c == u'"') {
            // A doubled quote inside stays part of the text or name.
            while (end < n) {
                if (expression.at(end) == c) {
                    // Two quotes in a row are stepped over together; in 'it''s 1/2' the text
                    // therefore ends at the last quote, and its slash gets no factor.
                    if (end + 1 < n && expression.at(end + 1) == c) {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
        } else if (c == u'-' && next == u'-') {
            // The line break is left for the next round, which copies it, so the comment still
            // ends where it did.
            end = expression.indexOf(u'\n', i);
            end = end < 0 ? n : end;
        } else if (c == u'/' && next == u'*') {
            end = expression.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
        } else if (c == u'/') {
            out += floatingOne;
        }
        out += QStringView(expression).mid(i, end - i);
        i = end;
    }
    return out;
}

QString DataAnalysis::valueText(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        // A moment at exactly midnight is shown as a plain date, so date values that arrive as
        // date and time do not trail zeros.
        if (moment.time() == QTime(0, 0))
            return moment.date().toString(QStringLiteral("yyyy-MM-dd"));
        return moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::Double:
        // Fifteen significant digits hide the binary remainder of floating sums: 0.1+0.2 is shown
        // as 0.3 and not 0.30000000000000004.
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

QString DataAnalysis::padded(const QString& text, int width)
{
    // Counted in display columns, not characters: "普通客户" takes 8, so a width of 10 adds two
    // spaces.
    const int missing = width - textDisplayWidth(text);
    return missing > 0 ? text + QString(missing, u' ') : text;
}

DataAnalysis::DataAnalysis(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs)
{
}

bool DataAnalysis::allowed()
{
    const MenuCommand* company = commands::find(QStringLiteral("company"));
    bool enabled = false;
    try {
        // Access is refused unless it is clearly granted: a missing command, a token without an
        // entry and a store error all leave this false.
        enabled = company && menu_permissions::SetupQX(m_dm).value(company->token(), false);
    } catch (const StoreError&) {
        enabled = false;
    }
    if (!enabled)
        m_dialogs.message(QStringLiteral("您没有权操作，请联系管理员！"), kTitle,
                          UserDialogs::Icon::Warning);
    return enabled;
}

bool DataAnalysis::run(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty() || !allowed())
        return false;
    try {
        // The scope lasts for the whole runner and ends when the try block is left, by return or
        // by exception.
        const TypedStatementScope scope(m_dm.store());
        switch (modeOf(text)) {
        case Mode::Expression:
            runExpression(text);
            return true;
        case Mode::Query:
            runQuery(text);
            return true;
        case Mode::Command:
            runCommand(text);
            return true;
        }
    } catch (const StoreError&) {
        m_dialogs.message(QStringLiteral("命令有误！"), kTitle, UserDialogs::Icon::Warning);
    }
    return false;
}

void DataAnalysis::appendLine(const QString& line)
{
    // The line break goes before a line, not after it, so the output never ends in a stray break.
    // With "1+1=2" present, a block "2+2=4" adds one break for the empty line and then a break
    // with the text.
    const QString added = m_output.isEmpty() ? line : QString(u'\n' + line);
    m_output += added;
    emit appended(added);
}

void DataAnalysis::appendBlock(const QStringList& lines)
{
    // A result after an earlier one is set off by an empty line.
    if (!m_output.isEmpty())
        appendLine(QString());
    for (const QString& line : lines)
        appendLine(line);
}

void DataAnalysis::runExpression(const QString& input)
{
    QSqlQuery query = m_dm.store().exec(QStringLiteral("select ") + withFloatingDivision(input));
    // An expression that yields no row or no column counts as an error, and run() shows it like a
    // refused statement.
    if (!query.next() || query.record().isEmpty())
        throw StoreError(QStringLiteral("no value"));
    // The line shows the input as typed, without the inserted factor: "10/4=2.5".
    appendBlock({input + u'=' + valueText(query.value(0))});
}

void DataAnalysis::runQuery(const QString& input)
{
    QSqlQuery query = m_dm.store().exec(input);
    const QSqlRecord record = query.record();
    const QStringList tables = tablesNamedIn(input);
    QList<int> widths;
    QString header;
    for (int c = 0; c < record.count(); ++c) {
        // The extra one is the gap between columns: a text column of length 8 takes 9 places, so
        // full values do not touch.
        widths << displayWidth(record.field(c), tables) + 1;
        header += padded(record.fieldName(c), widths.last());
    }
    // The rule is measured in display columns, so it also spans Chinese column names.
    QStringList lines{header, QString(textDisplayWidth(header), u'=')};
    while (query.next()) {
        QString line;
        for (int c = 0; c < widths.size(); ++c)
            line += padded(valueText(query.value(c)), widths[c]);
        lines << line;
    }
    // Two lines are the header and its rule alone, which means that no row was read. The block is
    // appended only after all rows are collected.
    if (lines.size() == 2) {
        m_dialogs.message(QStringLiteral("无符合条件的数据！"), kTitle,
                          UserDialogs::Icon::Information);
        return;
    }
    appendBlock(lines);
}

void DataAnalysis::runCommand(const QString& input)
{
    m_dm.store().execute(input);
    m_dialogs.message(QStringLiteral("操作成功！"), kTitle, UserDialogs::Icon::Information);
}

void DataAnalysis::clearOutput()
{
    m_output.clear();
    emit outputCleared();
}

std::optional<QString> DataAnalysis::openFile()
{
    const QString path = m_dialogs.chooseOpenFile(QStringLiteral("打开"),
                                                  m_dm.context().folder.path(), fileFilter());
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_dialogs.error(file.errorString());
        return std::nullopt;
    }
    // Remembered only once the file is open, so a cancelled or failed choice leaves saveFile()
    // writing to the former file. An empty file gives an empty text, not nullopt.
    m_file = path;
    return decodeText(file.readAll());
}

bool DataAnalysis::saveFile(const QString& input)
{
    QString path = m_file;
    if (path.isEmpty()) {
        path = m_dialogs.chooseSaveFile(QStringLiteral("保存为"), m_dm.context().folder.path(),
                                        fileFilter());
        if (path.isEmpty())
            return false;
        // Only a newly chosen name is completed: "sums" becomes "sums.txt", while a name with a
        // suffix stays.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".txt");
    }
    QFile file(path);
    // QFile buffers what it is given, so a full disk may show only at the flush; without it the
    // save could be reported as done too early. The text is written as UTF-8, which decodeText()
    // tries first.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(input.toUtf8()) < 0 ||
        !file.flush()) {
        m_dialogs.error(file.errorString());
        return false;
    }
    m_file = path;
    return true;
}
