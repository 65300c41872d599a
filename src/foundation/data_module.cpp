/*
 * Does the program's database work around one store and the logged-in employee: connecting,
 * numbering documents, checking codes and permissions, exporting, and keeping member totals.
 * openConnection must succeed before the methods that query the store are of use. A document
 * number takes two calls: NextDocumentNumber proposes one without using it up, and
 * CommitDocumentNumber records it as the last one used. Where several statements belong together,
 * in starting a counter and in recalculating a member, they share a transaction.
 */
#include "foundation/data_module.h"

#include "foundation/busy_cursor.h"
#include "foundation/pinyin.h"
#include "foundation/platform/file_system.h"
#include "foundation/row_filter_model.h"
#include "foundation/schema.h"
#include "foundation/spreadsheet_export.h"
#include "foundation/text_checks.h"
#include "foundation/user_dialogs.h"

#include <QDir>
#include <QFileInfo>

TDM_CS::TDM_CS(AppContext& context, QObject* parent) : QObject(parent), m_context(context) {}

TDM_CS::~TDM_CS() = default;

// Chooses between the default data file, a PostgreSQL address and a named data file. Throws
// StoreError when the setting asks for a location of its own but holds none, or when the address
// cannot be parsed.
ConnectionSpec TDM_CS::connectionFromSettings() const
{
    const Settings& settings = m_context.settings;
    // Anything but exactly "T", including an absent value, means the default file.
    if (settings.value(keys::DbUsePath) != QLatin1String("T"))
        return ConnectionSpec::sqlite(m_context.folder.defaultDataFile());

    const QString target = settings.value(keys::DbPath).trimmed();
    // Falling back to the default file here would silently open other data than the setting asks
    // for.
    if (target.isEmpty())
        throw StoreError(QStringLiteral("Default.ini 中 [dbdz] Tdbdz 没有填写数据文件的位置"));
    if (ConnectionSpec::isPostgresUrl(target)) {
        QString why;
        auto spec = ConnectionSpec::fromPostgresUrl(target, &why);
        if (!spec)
            throw StoreError(why);
        const QString stored = m_context.installation.value(install::DatabasePassword);
        if (!stored.isEmpty()) {
            const auto password = m_context.secrets.unprotect(stored);
            // An unreadable password does not stop the attempt: the connection is tried with an
            // empty one, and the flag lets connectionfailure::classify name the real cause if the
            // server refuses.
            spec->password = password.value_or(QString());
            spec->passwordUnreadable = !password.has_value();
        }
        return *spec;
    }
    const QString file = QDir::fromNativeSeparators(target);
    return ConnectionSpec::sqlite(file, platform::isOnNetworkShare(file));
}

void TDM_CS::openConnection()
{
    m_store.open(connectionFromSettings());
    // A connection opened again (the server restarted) takes the password
    // as the installation holds it then: it may have been changed meanwhile.
    m_store.setPasswordSource([this]() -> std::optional<QString> {
        try {
            const ConnectionSpec spec = connectionFromSettings();
            if (spec.engine == StoreEngine::Postgresql && !spec.passwordUnreadable)
                return spec.password;
        } catch (const StoreError&) {
        }
        return std::nullopt;
    });
}

// --- Document numbers -------------------------------------------------------

QString TDM_CS::NextDocumentNumber(const QString& type)
{
    // The number is the day, the employee code and five digits counted per employee, document type
    // and day. Nothing is reserved: two calls without a CommitDocumentNumber between them propose
    // the same number.
    const QString day = m_context.clock.today().toString(QStringLiteral("yyyyMMdd"));
    const QString employee = m_login.employeeCode;
    const QVariant stored = m_store.scalar(
        QStringLiteral("SELECT DJSL FROM GG_XZ WHERE YGBM = ? AND DJLX = ? AND RQ = ?"),
        {employee, type, day});
    // A missing row and a counter still at 0 both give 0 and take the slower path below.
    const int last = stored.isNull() ? 0 : stored.toInt();

    QString number;
    if (last != 0) {
        // Taking the last five characters pads with zeros: after 7, "00000" and "8" give "00008".
        number =
            day + employee + QString(QStringLiteral("00000") + QString::number(last + 1)).right(5);
    } else {
        // A new day (or a counter never used): start afresh for this type.
        // The same employee on another workstation may have started it a
        // moment ago and counted a save since: read it again under the lock
        // (the employee's row; on SQLite the file) and never set it back.
        Transaction tx(m_store);
        // The counter row may not exist yet, and a row that does not exist cannot be locked, so
        // the employee's row stands in for it. A second workstation waits here until the commit
        // and then finds the row the first one inserted.
        if (m_store.engine() == StoreEngine::Postgresql)
            m_store.exec(QStringLiteral("SELECT BM FROM BM_YG WHERE BM = ? FOR UPDATE"),
                         {employee});
        const QVariant started = m_store.scalar(
            QStringLiteral("SELECT DJSL FROM GG_XZ WHERE YGBM = ? AND DJLX = ? AND RQ = ?"),
            {employee, type, day});
        int counted = 0;
        // Deleting without the day clears the rows of earlier days, so one counter row remains for
        // each employee and type.
        if (started.isNull()) {
            m_store.execute(QStringLiteral("DELETE FROM GG_XZ WHERE YGBM = ? AND DJLX = ?"),
                            {employee, type});
            // The row is stored with 0 although the first number ends in 1, because the number is
            // not used yet. It has to exist by now: CommitDocumentNumber only updates and would
            // change nothing without it.
            m_store.execute(
                QStringLiteral("INSERT INTO GG_XZ (YGBM, DJLX, RQ, DJSL) VALUES (?, ?, ?, ?)"),
                {employee, type, day, 0});
        } else {
            counted = started.toInt();
        }
        tx.commit();
        number = day + employee +
                 QString(QStringLiteral("00000") + QString::number(counted + 1)).right(5);
    }
    if (m_login.shortNumbers)
        number = number.left(8) + number.mid(12);
    return number;
}

void TDM_CS::CommitDocumentNumber(const QString& type, const QString& number)
{
    const QString day = m_context.clock.today().toString(QStringLiteral("yyyyMMdd"));
    bool ok = false;
    // The sequence is taken from the number itself and stored as the last one used: "00008" stores
    // 8, and the next proposal ends in 00009.
    const int sequence = number.right(m_login.shortNumbers ? 4 : 5).toInt(&ok);
    if (!ok) // a hand-made number without a sequence leaves the counter alone
        return;
    m_store.execute(
        QStringLiteral("UPDATE GG_XZ SET DJSL = ? WHERE YGBM = ? AND DJLX = ? AND RQ = ?"),
        {sequence, m_login.employeeCode, type, day});
}

// --- Codes ------------------------------------------------------------------

bool TDM_CS::CodeExists(const QString& table, const QString& code, UserDialogs& dialogs)
{
    // A table name cannot be a bound parameter, so only a name found in the schema, with both
    // columns the query needs, goes into the SQL text.
    const TableDef* def = schema::table(table);
    if (!def || !def->column(QStringLiteral("BM")) || !def->column(QStringLiteral("MC")))
        throw StoreError(QStringLiteral("CodeExists: %1 不是编码表").arg(table));
    const auto row = m_store.firstRow(
        QStringLiteral("SELECT BM, MC FROM %1 WHERE BM = ?").arg(def->name), {code});
    // False means the code is free. On true the user has already been told, so the caller need not
    // report it again.
    if (!row)
        return false;
    dialogs.message(QStringLiteral("您输入的编码已存在，请更改编码!"), QStringLiteral("提示："),
                    UserDialogs::Icon::Warning);
    return true;
}

// --- Pinyin and texts ---------------------------------------------------------

std::optional<QChar> TDM_CS::PinyinInitial(QChar character)
{
    // The leading :: reaches the free function, since the plain name would find this member. The
    // lambda serves as its dictionary, reading the character's entry in BM_JP.
    return ::PinyinInitial(character, [this](QChar c) -> std::optional<QChar> {
        const QString jp =
            m_store.scalar(QStringLiteral("SELECT JP FROM BM_JP WHERE MC = ?"), {QString(c)})
                .toString();
        // A character without an entry arrives as an empty text, from which at(0) must not be
        // read.
        if (jp.isEmpty())
            return std::nullopt;
        return jp.at(0);
    });
}

QString TDM_CS::PinyinInitials(const QString& text)
{
    return ::PinyinInitials(text, [this](QChar c) { return PinyinInitial(c); });
}

bool TDM_CS::IsNumberText(const QString& text)
{
    return ::IsNumberText(text);
}

bool TDM_CS::IsDigitsText(const QString& text)
{
    return ::IsDigitsText(text);
}

QString TDM_CS::PadText(const QString& text, int width, const QString& align)
{
    return ::PadText(text, width, align);
}

// --- Permissions ------------------------------------------------------------

bool TDM_CS::HasPermission(const QString& token)
{
    try {
        // Read from the database on each call, so a changed permission counts from the next check
        // without a new login.
        const QString other = m_store
                                  .scalar(QStringLiteral("SELECT QXQT FROM BM_YG WHERE BM = ?"),
                                          {m_login.employeeCode})
                                  .toString();
        // Every text contains the empty text, so without the first test an empty token would be
        // granted to everyone.
        return !token.isEmpty() && other.contains(token);
    } catch (const StoreError&) {
        // When the store cannot be asked, the answer is no.
        return false;
    }
}

// --- Spreadsheet export -------------------------------------------------------

bool TDM_CS::ExportToSpreadsheet(RowFilterModel& rows, const QString& heading,
                                 const QString& fontName, int fontSize, UserDialogs& dialogs)
{
    if (!HasPermission(QStringLiteral("18"))) {
        dialogs.inform(QStringLiteral("您没有导出权！"), QStringLiteral("提示"));
        return false;
    }
    QString file =
        dialogs.chooseSaveFile(QStringLiteral("另存为"), heading + QStringLiteral(".xlsx"),
                               QStringLiteral("Excel 文件 (*.xlsx)"));
    // An empty name means the dialog was cancelled; the false returned here comes without a
    // message.
    if (file.isEmpty())
        return false;
    // "list.XLSX" stays as it is, while "list.v2" becomes "list.v2.xlsx".
    if (QFileInfo(file).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        file += QStringLiteral(".xlsx");

    BusyCursor busy;
    // Every row belongs in the workbook, also those still being read.
    rows.rows()->fetchAll();
    TCovExcel writer;
    writer.setFileName(file);
    writer.setHeading(heading);
    writer.setHeadingFont(fontName, fontSize);
    writer.setRows(&rows);
    bool written = true;
    try {
        writer.run();
    } catch (const SpreadsheetError& e) {
        // The error dialog waits for the user, so the normal cursor has to be back before it
        // opens. The failure is only noted in written, so that the current row is still reset
        // below.
        busy.release();
        dialogs.error(e.message());
        written = false;
    }
    // Back on the first row shown, as after walking them.
    if (rows.rowCount() > 0)
        rows.rows()->setCurrentRow(rows.sourceRowOf(0));
    return written;
}

// --- Members --------------------------------------------------------------------

void TDM_CS::RecalcMember(const QString& memberCode, bool add, const Decimal& spend,
                          const Decimal& arrears, const Decimal& points)
{
    const int sign = add ? 1 : -1;
    // The sign is applied after wholePart, so taking a document back removes exactly the points
    // that adding it gave.
    const Decimal pointsDelta = Decimal::fromInt(sign * points.wholePart());
    const Decimal spendDelta = add ? spend : -spend;
    const Decimal arrearsDelta = add ? arrears : -arrears;

    // One transaction covers the totals and the level, so the level is chosen from the total just
    // written. Within the UPDATE, ZJF on the right-hand side is still the old value, which is why
    // SYJF adds the points again: with ZJF 100, DXJF 30 and 20 new points, ZJF becomes 120 and
    // SYJF 90.
    Transaction tx(m_store);
    // Relative updates: another workstation may have moved the same member
    // since this window read it.
    const int changed = m_store.execute(
        QStringLiteral("UPDATE BM_KH SET LJXF = ROUND(COALESCE(LJXF, 0) + ?, 2), "
                       "ZJF = ROUND(COALESCE(ZJF, 0) + ?, 2), "
                       "ZHQK = ROUND(COALESCE(ZHQK, 0) + ?, 2), "
                       "SYJF = ROUND(COALESCE(ZJF, 0) + ? - COALESCE(DXJF, 0), 2) WHERE BM = ?"),
        {dbValue(spendDelta), dbValue(pointsDelta), dbValue(arrearsDelta), dbValue(pointsDelta),
         memberCode});
    // No member has this code, so there is no level to adjust; this is not treated as an error.
    if (changed == 0) {
        tx.commit();
        return;
    }
    const auto member =
        m_store.firstRow(QStringLiteral("SELECT ZJF, TSJ FROM BM_KH WHERE BM = ?"), {memberCode});
    // Only members with TSJ set have their level follow the points; for others just the totals
    // change.
    if (member && member->value(QStringLiteral("TSJ")).toBool()) {
        const Decimal total = Decimal::fromVariant(member->value(QStringLiteral("ZJF")));
        // A level covers totals from QJF up to but not including ZJF, and a ZJF of 0 or null has
        // no upper end. With levels 0 to 500 and 500 to 0, a total of 500 gets the second. If
        // ranges overlap, the lowest BM wins.
        const auto level = m_store.firstRow(
            QStringLiteral("SELECT MC, ZK FROM BM_KHJB WHERE COALESCE(QJF, 0) <= ? "
                           "AND (COALESCE(ZJF, 0) > ? OR COALESCE(ZJF, 0) = 0) ORDER BY BM"),
            {dbValue(total), dbValue(total)});
        // With no level covering the total the member keeps the level it has:
        // a multiplier of 0 would make every price free.
        if (level)
            m_store.execute(QStringLiteral("UPDATE BM_KH SET JB = ?, ZK = ? WHERE BM = ?"),
                            {level->value(QStringLiteral("MC")),
                             dbValue(Decimal::fromVariant(level->value(QStringLiteral("ZK")))),
                             memberCode});
    }
    tx.commit();
}

// --- Printing -------------------------------------------------------------------

void TDM_CS::PrintTable(const QString& title, const QString& header, const QString& footerPrefix,
                        int headerAlignment, int titleAlignment, bool landscape, int paperSize,
                        const ReportDataset& rows)
{
    // Without a table printer set the call does nothing and reports nothing.
    if (m_tablePrinter)
        m_tablePrinter->printTable(title, header, footerPrefix, headerAlignment, titleAlignment,
                                   landscape, paperSize, rows);
}
