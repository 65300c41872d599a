/*
 * Builds the fixed list of statements that empties an account set and runs it after the user has
 * agreed. run() asks for confirmation, then offers a dated copy through writeDatedCopy(), and only
 * then hands the list from statements() to runStatements(). A refusal, a cancel or a failed copy
 * returns an empty list before anything is deleted. Afterwards the ticks in the list give the
 * count for the audit trail, and the same list goes back to the caller.
 */
#include "maintenance/initialization.h"

#include "foundation/audit_trail.h"
#include "foundation/busy_cursor.h"
#include "foundation/data_module.h"
#include "foundation/private_files.h"
#include "foundation/user_dialogs.h"
#include "maintenance/backup.h"
#include "maintenance/backup_snapshot.h"

#include <QDir>

namespace {

ListedStatement deleteAll(const char* table)
{
    // Without a condition the statement empties the table. A table name cannot be bound as a
    // parameter, so it is joined into the text; the names come from constants in this file alone.
    return ListedStatement::of(QStringLiteral("DELETE FROM ") + QLatin1String(table));
}

// Both positions count from 1 and are inclusive, and must lie within 1 to 19, as nothing checks
// them. Position 14 is SRD_ZB and 15 is PDD_ZB, so a table added or moved here shifts the ranges
// that statements() passes.
QList<ListedStatement> documentDeletions(int first, int last)
{
    static const char* const tables[] = {"RKD_ZB", "RKD_MX", "SKD_ZB", "SKD_MX", "FKD_ZB",
                                         "FKD_MX", "THD_ZB", "THD_MX", "XSD_ZB", "XSD_MX",
                                         "XTD_ZB", "XTD_MX", "ZCD_ZB", "SRD_ZB", "PDD_ZB",
                                         "PDD_MX", "CZD_ZB", "DJF_MX", "DJF_ZB"};
    QList<ListedStatement> list;
    for (int i = first; i <= last; ++i)
        list << deleteAll(tables[i - 1]);
    return list;
}

} // namespace

AccountSetInitialization::AccountSetInitialization(TDM_CS& dataModule) : m_dm(dataModule) {}

QList<ListedStatement> AccountSetInitialization::statements(Scope scope)
{
    QList<ListedStatement> list;
    if (scope == Scope::Documents) {
        // The goods and customer rows stay in this scope, so the totals they carry are set to zero
        // once the documents behind them are gone: 19 deletions and two updates, 21 statements in
        // all.
        list << documentDeletions(1, 19);
        list << ListedStatement::of(
            QStringLiteral("UPDATE BM_SP SET KCSL = 0, KCJE = 0, CBJJ = 0"));
        list << ListedStatement::of(QStringLiteral(
            "UPDATE BM_KH SET ZHYE = 0, ZHQK = 0, ZJF = 0, SYJF = 0, DXJF = 0, LJXF = 0"));
        return list;
    }
    // Here the four master tables are emptied between two runs of the document tables; 1 to 14 and
    // 15 to 19 together still cover all 19. With the two inserts the list has 25 statements.
    list << documentDeletions(1, 14);
    list << deleteAll("BM_SP") << deleteAll("BM_SPLB") << deleteAll("BM_GHS") << deleteAll("BM_KH");
    list << documentDeletions(15, 19);
    // The same walk-in customer and general supplier a new data file starts with.
    list << ListedStatement::of(
        QStringLiteral("INSERT INTO BM_KH (BM, MC, JG, ZK, ZJF, DXJF, SYJF, LJXF, ZHYE, ZHQK, "
                       "JSRJF, TSJ, QF) VALUES (?, ?, ?, 1, 0, 0, 0, 0, 0, 0, 0, ?, ?)"),
        {QStringLiteral("999"), QStringLiteral("普通客户"), QStringLiteral("原价"), false, false});
    // Both inserts must stay behind the deletions from BM_KH and BM_GHS, which would otherwise
    // remove the new rows again.
    list << ListedStatement::of(
        QStringLiteral("INSERT INTO BM_GHS (BM, MC, LJJE, ZHQK) VALUES (?, ?, 0, 0)"),
        {QStringLiteral("001"), QStringLiteral("通用供货商")});
    return list;
}

// The text is written by hand, not derived from statements(), so a table added to or taken from a
// scope must be changed here as well, or the user agrees to something else than what runs.
QString AccountSetInitialization::confirmationText(Scope scope)
{
    const QString documents = QStringLiteral(
        "全部业务单据（采购入库单、采购退货单、收款单、付款单、照相取件单、销售退货单、"
        "费用支出单、其它收入单、盘点单、会员充值单、兑换积分单）");
    if (scope == Scope::Documents)
        return QStringLiteral("初始化将删除%1，并把商品的库存数量、库存金额、成本均价和会员的"
                              "账户余额、账户欠款、积分、累计消费全部清零，删除后不能恢复。\n"
                              "确定要初始化业务单据吗？")
            .arg(documents);
    return QStringLiteral("初始化将删除%1，以及全部商品资料、商品类别、供货商和会员资料"
                          "（只留下“普通客户”和“通用供货商”），删除后不能恢复。\n"
                          "员工资料、会员级别、套系、积分商品、收支项目、公司信息和打印格式保留。\n"
                          "确定要初始化所有数据吗？")
        .arg(documents);
}

QString AccountSetInitialization::writeDatedCopy()
{
    Backup backup(m_dm);
    QString folder = backup.backupFolder();
    // Only the fallback folder is created here; a folder set for the backups is used as it is.
    if (folder.isEmpty()) {
        folder = backup.fallbackFolder();
        private_files::makeFolder(folder);
    }
    // The name holds only the day, so a second copy on the same day goes to the same file, which
    // the snapshot replaces only when the new copy is complete.
    const QString path = QDir(folder).filePath(Backup::datedName(m_dm.context().clock.today()));
    DataSnapshot::write(m_dm.store(), path);
    return path;
}

QList<ListedStatement> AccountSetInitialization::run(Scope scope, UserDialogs& dialogs)
{
    const QString title = QStringLiteral("提示");
    // Anything but a clear Yes ends here, with the store untouched.
    if (dialogs.ask(confirmationText(scope), title, UserDialogs::Buttons::YesNo,
                    UserDialogs::Icon::Warning,
                    UserDialogs::Answer::No) != UserDialogs::Answer::Yes)
        return {};

    const UserDialogs::Answer backupFirst = dialogs.ask(
        QStringLiteral(
            "初始化前先备份数据吗（是-备份后初始化；否-不备份直接初始化；取消-不初始化）？"),
        title, UserDialogs::Buttons::YesNoCancel, UserDialogs::Icon::Question,
        UserDialogs::Answer::Yes);
    if (backupFirst == UserDialogs::Answer::Cancel)
        return {};
    if (backupFirst == UserDialogs::Answer::Yes) {
        try {
            BusyCursor busy;
            const QString path = writeDatedCopy();
            // The busy cursor is released before the message, so it does not stay up while the
            // user has a dialog to answer.
            busy.release();
            dialogs.message(QStringLiteral("已备份到：%1").arg(QDir::toNativeSeparators(path)),
                            title, UserDialogs::Icon::Information);
        } catch (const StoreError& e) {
            // The user asked for a copy first: without it nothing is deleted.
            dialogs.message(QStringLiteral("备份失败，没有初始化！原因：") + e.message(), title,
                            UserDialogs::Icon::Warning);
            return {};
        }
    }

    // The list is kept in a variable because its ticks are read after the run, for the count below
    // and by the caller.
    QList<ListedStatement> list = statements(scope);
    {
        BusyCursor busy;
        runStatements(m_dm.store(), list);
    }
    try {
        int done = 0;
        for (const ListedStatement& s : list)
            done += s.ticked ? 1 : 0;
        // By now the statements have run, so a failure to write this entry is shown but does not
        // change the result. With all 21 statements of the documents scope ticked, the entry reads
        // "清空单据，21 条语句执行成功".
        audit_trail::record(m_dm, {audit_trail::kind::initialization, {}, {},
                                   QStringLiteral("%1，%2 条语句执行成功")
                                       .arg(scope == Scope::Documents ? QStringLiteral("清空单据")
                                                                      : QStringLiteral("清空全部"))
                                       .arg(done)});
    } catch (const StoreError& e) {
        dialogs.error(e.message());
    }
    dialogs.message(scope == Scope::Documents ? QStringLiteral("帐套初始化成功！")
                                              : QStringLiteral("帐套初始化！"),
                    QStringLiteral("提示："), UserDialogs::Icon::Information);
    return list;
}
