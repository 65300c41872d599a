// How fast a member list of 50,000 rows shows its first screen, reads the
// rest, and narrows to a typed filter text, over a generated SQLite store.
#include "foundation/row_filter_model.h"
#include "foundation/row_footer.h"
#include "foundation/row_table_model.h"
#include "foundation/store.h"
#include "setup/store_preparation.h"

#include "bench_support.h"
#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// BM_MemberListAllRows checks against this number, so the query must return the generated members
// and no others.
constexpr int MemberCount = 50000;

// The order sets the column positions: memberColumns() puts the count footer on column 0, which is
// BM.
const QStringList memberFields{"BM",    "MC",    "KH",   "LJ",   "XB", "DH",   "QTDH", "QQ",
                               "SR",    "SRBAK", "HQ",   "DW",   "DZ", "JB",   "RQ",   "ZJLX",
                               "ZJ",    "JSR",   "JP",   "JG",   "ZK", "ZJF",  "DXJF", "SYJF",
                               "JSRJF", "LJXF",  "ZHYE", "ZHQK", "BZ", "ZJRQ", "TSJ"};

QString memberSql()
{
    // The callers bind "999" to the placeholder. Generated codes have six digits, so none of them
    // is excluded.
    return QStringLiteral("SELECT %1 FROM BM_KH WHERE BM <> ? ORDER BY BM")
        .arg(memberFields.join(u','));
}

QList<GridColumn> memberColumns()
{
    QList<GridColumn> columns = gridColumns(QStringLiteral("BM_KH"), memberFields);
    columns[0].withFooter(GridFooter::count(QStringLiteral("合计:("), QStringLiteral("条)")));
    // Each name here must also be in memberFields; indexOf would otherwise give -1 and index
    // outside the list.
    for (const char* summed : {"ZJF", "LJXF", "ZHYE", "ZHQK"})
        columns[int(memberFields.indexOf(QLatin1String(summed)))].withFooter(GridFooter::sum());
    return columns;
}

// One store for the whole run: 50,000 members with names, phones, cards,
// pinyin initials, dates and balances.
Store& memberStore()
{
    // The folder is declared before the store, so at exit the store is destroyed first and its
    // file is closed when the folder is removed.
    static QTemporaryDir dir;
    static Store store;
    // Later benchmarks return here and share the members generated by the first one.
    if (store.isOpen())
        return store;
    store.open(ConnectionSpec::sqlite(dir.filePath(QStringLiteral("data.db"))),
               Store::OpenMode::Create);
    PreparationOptions options;
    options.adminPassword = QStringLiteral("bench");
    options.backupFolder = QStringLiteral("backup/");
    prepareStore(store, options);

    const QStringList surnames{"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
    const QStringList surnameInitials{"Z", "W", "L", "Z", "L", "C", "Y", "H", "Z", "W"};
    const QStringList given{"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "洋", "艳", "勇", "军"};
    const QStringList givenInitials{"W", "F", "N", "M", "J", "L", "Q", "L", "Y", "Y", "Y", "J"};
    // The fixed seed gives the same members on each run, so timings compare. Adding or reordering
    // random calls below changes the data.
    QRandomGenerator random(20241118);
    // One transaction for all the inserts; committing each of the 50,000 rows by itself would make
    // the set-up far slower.
    Transaction tx(store);
    QSqlQuery insert(store.database());
    insert.prepare(
        QStringLiteral("INSERT INTO BM_KH (BM, MC, KH, XB, DH, DZ, JB, RQ, JP, JG, ZK, ZJF, "
                       "DXJF, SYJF, LJXF, ZHYE, ZHQK, TSJ) VALUES "
                       "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= MemberCount; ++i) {
        // The same index picks the character and its pinyin initial, so each pair of lists must
        // stay in step: 张, 伟, 芳 gives the name 张伟芳 and the initials ZWF.
        const int s = int(random.bounded(surnames.size()));
        const int g1 = int(random.bounded(given.size()));
        const int g2 = int(random.bounded(given.size()));
        // Counted in hundredths: 1234567 is stored as 12345 in ZJF and SYJF, where the integer
        // division drops the rest, and as 12345.67 in LJXF.
        const qint64 spend = random.bounded(2000000);
        // Padded to six digits, 42 becoming "000042", so that ordering the codes as text follows
        // the numbers.
        insert.addBindValue(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
        insert.addBindValue(QString(surnames[s] + given[g1] + given[g2]));
        insert.addBindValue(QStringLiteral("K%1").arg(100000 + i));
        insert.addBindValue(i % 3 ? QStringLiteral("女") : QStringLiteral("男"));
        // The upper bound is exclusive and both bounds have nine digits, so every number has
        // eleven.
        insert.addBindValue(QStringLiteral("13%1").arg(random.bounded(100000000, 999999999)));
        insert.addBindValue(QStringLiteral("青禾市文化路%1号").arg(i % 500));
        insert.addBindValue(i % 5 ? QStringLiteral("普通会员") : QStringLiteral("金卡"));
        insert.addBindValue(QDate(2015, 1, 1).addDays(i % 3600));
        insert.addBindValue(QString(surnameInitials[s] + givenInitials[g1] + givenInitials[g2]));
        insert.addBindValue(QStringLiteral("原价"));
        insert.addBindValue(1);
        insert.addBindValue(double(spend / 100));
        insert.addBindValue(0);
        insert.addBindValue(double(spend / 100));
        insert.addBindValue(QString::number(spend / 100.0, 'f', 2).toDouble());
        insert.addBindValue(QString::number(random.bounded(50000) / 100.0, 'f', 2).toDouble());
        insert.addBindValue(0);
        insert.addBindValue(true);
        // A failed row ends the generation, as the benchmarks rely on the full count.
        if (!insert.exec())
            throw StoreError(QStringLiteral("generating members failed"));
    }
    tx.commit();
    return store;
}

// What the member window shows before anything else happens.
void BM_MemberListFirstScreen(benchmark::State& state)
{
    Store& store = memberStore();
    RowTableModel model(store, memberColumns());
    for (auto _ : state) {
        // No fetchAll() here, unlike in BM_MemberListAllRows, so the time covers just load() and
        // asking for the row count.
        model.load(memberSql(), {QStringLiteral("999")});
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_MemberListFirstScreen)->Unit(benchmark::kMillisecond);

// Every row read into the model (what the chunks add up to).
void BM_MemberListAllRows(benchmark::State& state)
{
    Store& store = memberStore();
    RowTableModel model(store, memberColumns());
    for (auto _ : state) {
        model.load(memberSql(), {QStringLiteral("999")});
        model.fetchAll();
        // Guards the figure: a model that stopped early would look faster than it is.
        if (model.rowCount() != MemberCount)
            state.SkipWithError("not every member was read");
    }
    state.counters["rows"] = MemberCount;
}
BENCHMARK(BM_MemberListAllRows)->Unit(benchmark::kMillisecond);

// One keystroke in "过滤：": the filter over the six member columns and the
// footer sums over the rows let through.
void BM_MemberFilterKeystroke(benchmark::State& state, const char* typed)
{
    Store& store = memberStore();
    RowTableModel model(store, memberColumns());
    model.load(memberSql(), {QStringLiteral("999")});
    // The whole list is read before the loop, so reading from the store does not count as
    // filtering time.
    model.fetchAll();
    RowFilterModel shown(&model);
    // The generated rows set five of these six fields; QTDH is not among the inserted columns.
    shown.setFilterFields({"BM", "MC", "KH", "QTDH", "JP", "DH"});
    RowFooter footer(&shown);
    const QString text = QString::fromUtf8(typed);
    const int balance = model.fieldIndex(QStringLiteral("ZHYE"));
    for (auto _ : state) {
        shown.setFilterText(text);
        // Asking for the footer inside the timed part makes the sum over the narrowed rows count
        // in the keystroke.
        benchmark::DoNotOptimize(footer.text(balance));
        state.PauseTiming();
        // Clearing is untimed, so every iteration narrows from the full list. The footer is read
        // here as well, so that work left over from clearing does not slip into the next timed
        // part.
        shown.setFilterText({});
        benchmark::DoNotOptimize(footer.text(balance));
        state.ResumeTiming();
    }
    state.counters["shown"] = shown.rowCount();
    // The loop ends with the filter cleared, so the text is set once more to count the rows it
    // lets through.
    shown.setFilterText(text);
    state.counters["shown"] = shown.rowCount();
}
BENCHMARK_CAPTURE(BM_MemberFilterKeystroke, one_letter_z, "z")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MemberFilterKeystroke, initials_zwf, "zwf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MemberFilterKeystroke, name_zhangwei, "张伟")->Unit(benchmark::kMillisecond);
// Among the member codes this text occurs in 001234 and in 012340 to 012349; card and phone
// numbers may contain it too.
BENCHMARK_CAPTURE(BM_MemberFilterKeystroke, code_01234, "01234")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MemberFilterKeystroke, no_match, "没有这个人")->Unit(benchmark::kMillisecond);

// Narrowing further as the user types on, from a filter already set.
void BM_MemberFilterTypingOn(benchmark::State& state)
{
    Store& store = memberStore();
    RowTableModel model(store, memberColumns());
    model.load(memberSql(), {QStringLiteral("999")});
    model.fetchAll();
    RowFilterModel shown(&model);
    shown.setFilterFields({"BM", "MC", "KH", "QTDH", "JP", "DH"});
    RowFooter footer(&shown);
    const int balance = model.fieldIndex(QStringLiteral("ZHYE"));
    for (auto _ : state) {
        // Each text extends the one before, so each step can only keep or reduce the rows. The
        // reported time is for all four steps together.
        for (const char* typed : {"1", "13", "138", "1388"}) {
            shown.setFilterText(QString::fromLatin1(typed));
            benchmark::DoNotOptimize(footer.text(balance));
        }
        state.PauseTiming();
        // Back to the full list, untimed, so that the next "1" starts from the same state.
        shown.setFilterText({});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MemberFilterTypingOn)->Unit(benchmark::kMillisecond);

} // namespace

QINGHE_BENCHMARK_MAIN()
