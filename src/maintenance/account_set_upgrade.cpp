/*
 * Brings an older account set up to the current table definitions with a SQL script generated from
 * the schema. scriptLines() fills a ScriptBuilder for one engine, script() joins its lines, and
 * run() splits the text again with entries() and executes it statement by statement.
 * alreadyThere() recognises columns, tables and indexes that exist, so a repeated run can tell
 * them from real failures. After the statements, run() installs default print designs, clears the
 * login's upgrade flag if nothing is missing from the schema, and reports the outcome.
 */
#include "maintenance/account_set_upgrade.h"

#include "foundation/busy_cursor.h"
#include "foundation/data_module.h"
#include "foundation/private_files.h"
#include "foundation/schema.h"
#include "foundation/user_dialogs.h"
#include "maintenance/other_workstations.h"
#include "reports/default_templates.h"
#include "reports/engine/template_file.h"
#include "reports/template_catalog.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

namespace {

// Makes an SQL text literal: O'Neil becomes 'O''Neil'. The inner quotes are doubled before the
// outer ones are added, or the outer ones would be doubled as well.
QString quoted(const QString& text)
{
    QString q = text;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

// Collects script lines in the order of the calls. It also remembers which template codes and
// index names were written, so that remainingTemplates() and allIndexes() add only the rest; call
// those two last.
class ScriptBuilder
{
public:
    explicit ScriptBuilder(StoreEngine engine) : m_engine(engine) {}

    void remark(const char* text) { m_lines << QString::fromUtf8(text); }
    void addColumn(const char* table, const char* column)
    {
        // The table and the column must be in the schema definition, because both look-ups are
        // used without a check. The SQL comes from that definition, so no column type is repeated
        // in this file.
        const TableDef* t = schema::table(QLatin1String(table));
        const ColumnDef* c = t->column(QLatin1String(column));
        m_lines << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                       .arg(t->name, schema::columnSql(*c, m_engine));
    }
    // The indexes of the table that name the column.
    void indexesOf(const char* table, const char* column)
    {
        const TableDef* t = schema::table(QLatin1String(table));
        for (const QStringList& index : t->indexes)
            if (index.contains(QLatin1String(column)))
                indexLine(*t, index);
    }
    // Every index of the definition that the script has not made yet.
    void allIndexes()
    {
        for (const TableDef& t : schema::tables())
            for (const QStringList& index : t.indexes)
                if (!m_indexes.contains(QStringLiteral("IX_%1_%2").arg(t.name, index.join(u'_'))))
                    indexLine(t, index);
    }
    // A column whose type changed to its current definition. SQLite keeps any
    // value in any column, so only PostgreSQL needs the statement.
    void changeType(const char* table, const char* column)
    {
        if (m_engine != StoreEngine::Postgresql)
            return;
        const TableDef* t = schema::table(QLatin1String(table));
        const ColumnDef* c = t->column(QLatin1String(column));
        // columnSql() starts with the column name and a space, which ALTER COLUMN must not repeat.
        // For HK the name has 2 characters, so mid(3) leaves the type and what follows it.
        const QString definition = schema::columnSql(*c, m_engine).mid(c->name.size() + 1);
        m_lines << QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3")
                       .arg(t->name, c->name, definition);
    }
    void createTable(const char* table)
    {
        // Both engines create a table with its columns at once.
        m_lines << schema::createStatements(*schema::table(QLatin1String(table)), m_engine);
    }
    // A template row, added only when the code is missing.
    void templateRow(const QString& code, const QString& name, const QString& file)
    {
        // NOT EXISTS lets the script run again without a second row and keeps a row the user has
        // changed. The three-value arg() fills all places in one pass: %1 may appear twice, and a
        // percent sign inside a name is not taken for a place.
        m_lines << QStringLiteral("INSERT INTO GG_DJ (DM, MC, DZ) SELECT %1, %2, %3 WHERE NOT "
                                  "EXISTS (SELECT 1 FROM GG_DJ WHERE DM = %1)")
                       .arg(quoted(code), quoted(name), quoted(file));
        m_templates.insert(code.toLower());
    }
    // Takes name and file from the built-in template table, ignoring case. A code that is not in
    // the table adds no line.
    void templateRow(const char* code)
    {
        int count = 0;
        const TemplateRow* rows = templateRows(&count);
        for (int i = 0; i < count; ++i)
            if (QString::fromUtf8(rows[i].code).compare(QLatin1String(code), Qt::CaseInsensitive) ==
                0) {
                templateRow(QString::fromUtf8(rows[i].code), QString::fromUtf8(rows[i].name),
                            QString::fromUtf8(rows[i].file));
                return;
            }
    }
    void remainingTemplates()
    {
        int count = 0;
        const TemplateRow* rows = templateRows(&count);
        for (int i = 0; i < count; ++i)
            if (!m_templates.contains(QString::fromUtf8(rows[i].code).toLower()))
                templateRow(QString::fromUtf8(rows[i].code), QString::fromUtf8(rows[i].name),
                            QString::fromUtf8(rows[i].file));
    }
    void statement(const QString& sql) { m_lines << sql; }
    void empty() { m_lines << QString(); }
    QStringList lines() const { return m_lines; }

private:
    void indexLine(const TableDef& t, const QStringList& index)
    {
        // Table XSD_ZB with columns RQ and ID would give IX_XSD_ZB_RQ_ID. allIndexes() builds the
        // same name to find what was written, and alreadyThere() looks for it in the store, so the
        // pattern must stay the same everywhere.
        const QString name = QStringLiteral("IX_%1_%2").arg(t.name, index.join(u'_'));
        m_lines << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                       .arg(name, t.name, index.join(QStringLiteral(", ")));
        m_indexes.insert(name);
    }

    StoreEngine m_engine;
    QStringList m_lines;
    // Codes are kept in lower case, and remainingTemplates() lowers its own before looking them
    // up.
    QSet<QString> m_templates;
    QSet<QString> m_indexes;
};

// Whether the store has what a statement of the script adds: a column, a
// table or an index. Only these three forms are recognised; any other
// statement is judged by its own outcome.
bool alreadyThere(const Store& store, const ListedStatement& s)
{
    // The word COLUMN is optional: "ALTER TABLE XSD_ZB ADD COLUMN SK ..." and the same without it
    // both capture XSD_ZB and SK.
    static const QRegularExpression column(
        QStringLiteral("^\\s*ALTER\\s+TABLE\\s+(\\w+)\\s+ADD\\s+(?:COLUMN\\s+)?(\\w+)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression table(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\\w+)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression index(
        QStringLiteral("^\\s*CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+(\\w+)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    if (const auto m = column.match(s.sql); m.hasMatch())
        return schema::storeHasColumn(store, m.captured(1), m.captured(2));
    if (const auto m = table.match(s.sql); m.hasMatch())
        return schema::storeHasTable(store, m.captured(1));
    if (const auto m = index.match(s.sql); m.hasMatch())
        return schema::storeHasIndex(store, m.captured(1));
    // UPDATE, INSERT and a change of column type end up here.
    return false;
}

// The upgrade's report when statements failed: which, and why.
QString incompleteReport(const QList<ListedStatement>& list)
{
    QStringList failed;
    // A statement counts as failed only when it is unticked, not already there and has an error
    // text, so remarks and blank lines without an error stay out. Each entry shows at most 90
    // characters of SQL and the first line of the error.
    for (const ListedStatement& s : list)
        if (!s.ticked && !s.alreadyThere && !s.error.isEmpty())
            failed << s.sql.trimmed().left(90) + QStringLiteral("：") +
                          s.error.section(u'\n', 0, 0);
    const int shown = 8;
    QString text =
        QStringLiteral("帐套升级没有完成，有 %1 条语句没有执行成功：\n").arg(failed.size());
    text += failed.mid(0, shown).join(u'\n');
    // With 11 failures the box lists 8 and says that 3 more are in the upgrade window; with 8 or
    // fewer this line is left out.
    if (failed.size() > shown)
        text += QStringLiteral("\n……（其余 %1 条见账套升级窗口的列表，Ctrl+F12 显示）")
                    .arg(failed.size() - shown);
    return text + QStringLiteral("\n请让其他工作站退出本软件后，再运行一次账套升级。");
}

} // namespace

AccountSetUpgrade::AccountSetUpgrade(TDM_CS& dataModule) : m_dm(dataModule) {}

// The order of the calls matters: an added column comes before the index or the UPDATE that needs
// it, and the two steps that add whatever remains come at the end. New schema changes should keep
// to this.
QStringList AccountSetUpgrade::scriptLines(StoreEngine engine)
{
    ScriptBuilder s(engine);
    s.remark("//照相取件加找零");
    s.addColumn("XSD_ZB", "SK");
    s.addColumn("XSD_ZB", "ZL");
    s.remark("//全场打折");
    s.addColumn("BM_GSXX", "TZK");
    s.addColumn("XSD_ZB", "WC");
    s.addColumn("CZD_ZB", "KHBM");
    s.templateRow("CZD");
    s.templateRow("XSD_L");
    s.templateRow("XSD_Y");
    s.templateRow("XSD_Q");
    // templateRow() leaves an existing row alone, so renaming the one under XSD takes an UPDATE of
    // its own.
    s.statement(QStringLiteral("UPDATE GG_DJ SET MC = '照相单打印格式' WHERE DM = 'XSD'"));
    s.remark("//充值送积分");
    s.addColumn("CZD_ZB", "ZSJF");
    s.remark("//销售单加收款方式");
    s.addColumn("XSD_ZB", "YYSK_FS");
    s.addColumn("XSD_ZB", "SS_FS");
    s.addColumn("XSD_ZB", "QXSK_FS");
    s.remark("//销售单、销退单加时间");
    s.addColumn("XSD_ZB", "SJ");
    s.addColumn("XTD_ZB", "SJ");
    s.addColumn("BM_KH", "HQ");
    s.addColumn("BM_YG", "ZW");
    s.addColumn("BM_KH", "KH");
    s.indexesOf("BM_KH", "KH");
    s.addColumn("BM_KH", "QTDH");
    // The IS NULL condition keeps dates already entered, also when the script runs again. The
    // UPDATE of JSRJF below works the same way.
    s.statement(QStringLiteral("UPDATE XSD_ZB SET SS_RQ = RQ WHERE SH = 'T' AND SS_RQ IS NULL"));
    s.addColumn("BM_SP", "TP");
    s.addColumn("BM_KH", "JSRBM");
    s.addColumn("BM_KH", "JSRJF");
    s.statement(QStringLiteral("UPDATE BM_KH SET JSRJF = 0 WHERE JSRJF IS NULL"));
    s.createTable("JF_XG");
    s.createTable("GG_XZ");
    s.addColumn("BM_SP", "JFGZ");
    s.addColumn("BM_SPLB", "JFGZ");
    s.addColumn("XSD_MX", "JFGZ");
    s.addColumn("XSD_MX", "MXJF");
    s.addColumn("XTD_MX", "JFGZ");
    s.addColumn("XTD_MX", "MXJF");
    s.addColumn("BM_KH", "QF");
    s.createTable("BM_TXM");
    s.templateRow("TXM");
    s.remark("//采购退货单还款带角分");
    // On SQLite this adds no line, and only the remark above it is written.
    s.changeType("THD_ZB", "HK");
    s.remark("//操作日志");
    s.createTable("GG_RZ");
    s.remark("//照相取件单查询按日期、单号读出，不再排序");
    s.indexesOf("XSD_ZB", "ID");
    s.remark("//利润查询、现金日报按各阶段收款日期统计");
    s.indexesOf("XSD_ZB", "YYSK_RQ");
    s.indexesOf("XSD_ZB", "SS_RQ");
    s.indexesOf("XSD_ZB", "QXSK_RQ");
    s.remark("//交班结账：收入、支出、充值单记下制单人");
    s.addColumn("SRD_ZB", "ZDR");
    s.addColumn("ZCD_ZB", "ZDR");
    s.addColumn("CZD_ZB", "ZDR");
    s.createTable("GG_JB");
    s.empty();
    s.remark("//以后版本增加的打印格式");
    s.remainingTemplates();
    s.remark("//全部索引，旧账套缺少的补上");
    // Runs after every addColumn() and createTable(), since an index can only be made once its
    // columns exist.
    s.allIndexes();
    return s.lines();
}

QString AccountSetUpgrade::script() const
{
    return scriptLines(m_dm.store().engine()).join(u'\n');
}

// One line is one statement, so a statement must not be spread over several lines. Windows line
// ends are reduced first, or each statement would keep a carriage return: "a\r\nb" gives the two
// entries a and b. An empty script still gives one entry, for its empty line.
QList<ListedStatement> AccountSetUpgrade::entries(const QString& script)
{
    QList<ListedStatement> list;
    QString text = script;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& line : text.split(u'\n'))
        list << ListedStatement::of(line);
    return list;
}

QString AccountSetUpgrade::startQuestion() const
{
    return QStringLiteral("账套升级会修改数据库中各表的结构，其他工作站这时还在使用的话，"
                          "升级可能不完整。\n") +
           other_workstations::sentence(other_workstations::count(m_dm.store())) +
           QStringLiteral("\n确定要开始升级吗？");
}

QList<ListedStatement> AccountSetUpgrade::run(const QString& script, UserDialogs& dialogs)
{
    QList<ListedStatement> list = entries(script);
    Store& store = m_dm.store();
    // The other workstations of a shared database wait on, or break, the
    // changes of their tables: ask first, No by default.
    const bool shared =
        store.engine() == StoreEngine::Postgresql || store.openedSpec().sharedFolder;
    // A SQLite file outside a shared folder is upgraded without a question. Any answer but Yes
    // returns the list as parsed, with nothing executed.
    if (shared && dialogs.ask(startQuestion(), QStringLiteral("提示："),
                              UserDialogs::Buttons::YesNo, UserDialogs::Icon::Question,
                              UserDialogs::Answer::No) != UserDialogs::Answer::Yes)
        return list;

    QString templateProblem;
    int failed = 0;
    {
        // The inner block ends the busy cursor before one of the boxes below opens.
        BusyCursor busy;
        // The outcomes are recorded in list itself, which incompleteReport() reads and the caller
        // gets back.
        failed = runStatements(
            store, list, [&store](const ListedStatement& s) { return alreadyThere(store, s); });
        // The default designs of the codes whose files the folder lacks.
        QList<QPair<QString, QString>> codeFiles;
        int count = 0;
        const TemplateRow* rows = templateRows(&count);
        for (int i = 0; i < count; ++i)
            codeFiles.append({QString::fromUtf8(rows[i].code), QString::fromUtf8(rows[i].file)});
        // The designs are installed even when statements failed. A TemplateError is kept as text
        // and shown after the upgrade's own result, without counting as a failed statement.
        try {
            const QString folder = m_dm.context().folder.printFormatFolder();
            private_files::makeFolder(folder);
            defaulttemplates::install(folder, codeFiles);
        } catch (const TemplateError& e) {
            templateProblem = e.message();
        }
    }
    if (failed > 0) {
        dialogs.warn(incompleteReport(list), QStringLiteral("提示："));
    } else {
        // The login noted an older data file: it is one no more.
        if (m_dm.login().dataNeedsUpgrade) {
            try {
                // No failed statement does not prove a complete schema, because the script passed
                // in may contain less than the generated one. The flag is cleared only when
                // nothing is missing; the login state is copied and set back so that its other
                // fields are kept. A StoreError during the check leaves the flag set, and the
                // upgrade is still reported as successful.
                if (schema::missingFrom(store).isEmpty()) {
                    LoginState state = m_dm.login();
                    state.dataNeedsUpgrade = false;
                    m_dm.setLogin(state);
                }
            } catch (const StoreError&) {
            }
        }
        dialogs.message(QStringLiteral("帐套升级成功！"), QStringLiteral("提示："),
                        UserDialogs::Icon::Information);
    }
    if (!templateProblem.isEmpty())
        dialogs.warn(QStringLiteral("默认打印格式没有写入：") + templateProblem,
                     QStringLiteral("提示："));
    return list;
}
