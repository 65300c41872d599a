// How fast the member window opens on 50,000 members (first screen with
// the count box, every row, a new row right after opening), how fast a
// typed filter text narrows it, and what the quick add proposal and the
// member picker cost on the same store. A generated SQLite store.
#include "bench_support.h"
#include "foundation/app_context.h"
#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"
#include "masterdata/member_codes.h"
#include "masterdata/member_picker.h"
#include "masterdata/members.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int MemberCount = 50000;

// 50,000 members with names, phones, cards, pinyin initials, levels, dates
// and balances.
void generateMembers(Store& store)
{
    const QStringList surnames{"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
    const QStringList surnameInitials{"Z", "W", "L", "Z", "L", "C", "Y", "H", "Z", "W"};
    const QStringList given{"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "洋", "艳", "勇", "军"};
    const QStringList givenInitials{"W", "F", "N", "M", "J", "L", "Q", "L", "Y", "Y", "Y", "J"};
    const QStringList levels{"普通会员", "银卡", "金卡", "钻石卡"};
    QRandomGenerator random(20241118);
    Transaction tx(store);
    for (int i = 0; i < levels.size(); ++i)
        store.execute(
            QStringLiteral("INSERT INTO BM_KHJB (BM, MC, ZK, QJF, ZJF) VALUES (?, ?, ?, ?, ?)"),
            {QStringLiteral("0%1").arg(i + 1), levels[i], 1, i * 1000,
             i == 3 ? 0 : (i + 1) * 1000});
    QSqlQuery insert(store.database());
    insert.prepare(QStringLiteral(
        "INSERT INTO BM_KH (BM, MC, KH, XB, DH, QTDH, DZ, JB, RQ, JP, JG, ZK, ZJF, DXJF, SYJF, "
        "LJXF, ZHYE, ZHQK, TSJ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?)"));
    for (int i = 1; i <= MemberCount; ++i) {
        const int s = int(random.bounded(surnames.size()));
        const int g1 = int(random.bounded(given.size()));
        const int g2 = int(random.bounded(given.size()));
        const qint64 points = random.bounded(5000);
        insert.addBindValue(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
        insert.addBindValue(QString(surnames[s] + given[g1] + given[g2]));
        insert.addBindValue(QStringLiteral("K%1").arg(100000 + i));
        insert.addBindValue(i % 3 ? QStringLiteral("女") : QStringLiteral("男"));
        insert.addBindValue(QStringLiteral("13%1").arg(random.bounded(100000000, 999999999)));
        insert.addBindValue(i % 7 ? QVariant(QMetaType::fromType<QString>())
                                  : QVariant(QStringLiteral("0571-%1").arg(80000000 + i)));
        insert.addBindValue(QStringLiteral("青禾市文化路%1号").arg(i % 500));
        insert.addBindValue(levels[int(points / 1250)]);
        insert.addBindValue(QDate(2015, 1, 1).addDays(i % 3600));
        insert.addBindValue(QString(surnameInitials[s] + givenInitials[g1] + givenInitials[g2]));
        insert.addBindValue(QStringLiteral("原价"));
        insert.addBindValue(1);
        insert.addBindValue(double(points));
        insert.addBindValue(0);
        insert.addBindValue(double(points));
        insert.addBindValue(double(points * 10));
        insert.addBindValue(QString::number(random.bounded(50000) / 100.0, 'f', 2).toDouble());
        insert.addBindValue(0);
        insert.addBindValue(true);
        if (!insert.exec())
            throw StoreError(QStringLiteral("generating members failed"));
    }
    tx.commit();
}

BenchStudio& studio()
{
    static BenchStudio s(&generateMembers);
    return s;
}

// What the member window does before it shows: the first rows of the list,
// the member count and the count per level.
void BM_MemberWindowOpens(benchmark::State& state)
{
    BenchStudio& s = studio();
    for (auto _ : state) {
        Members members(*s.dm, s.dialogs);
        members.open();
        benchmark::DoNotOptimize(members.rows().rowCount());
        benchmark::DoNotOptimize(members.levelCounts().size());
    }
}
BENCHMARK(BM_MemberWindowOpens)->Unit(benchmark::kMillisecond);

// Every member read (what the chunks from the event loop add up to).
void BM_MemberWindowAllRows(benchmark::State& state)
{
    BenchStudio& s = studio();
    for (auto _ : state) {
        Members members(*s.dm, s.dialogs);
        members.open();
        members.rows().fetchAll();
        if (members.rows().rowCount() != MemberCount)
            state.SkipWithError("not every member was read");
    }
    state.counters["rows"] = MemberCount;
}
BENCHMARK(BM_MemberWindowAllRows)->Unit(benchmark::kMillisecond);

// The navigator's insert right after opening: it needs the last row.
void BM_MemberInsertAfterOpening(benchmark::State& state)
{
    BenchStudio& s = studio();
    for (auto _ : state) {
        Members members(*s.dm, s.dialogs);
        members.open();
        const int row = members.appendMember();
        if (members.rows().value(row, QStringLiteral("BM")).toString() != QLatin1String("050001"))
            state.SkipWithError("wrong proposal");
    }
}
BENCHMARK(BM_MemberInsertAfterOpening)->Unit(benchmark::kMillisecond);

// One keystroke in "过滤：" over all 50,000 rows, from an empty filter.
void BM_MemberFilterKeystroke(benchmark::State& state, const char* typed)
{
    BenchStudio& s = studio();
    Members members(*s.dm, s.dialogs);
    members.open();
    members.rows().fetchAll();
    const QString text = QString::fromUtf8(typed);
    for (auto _ : state) {
        members.setFilterText(text);
        benchmark::DoNotOptimize(members.shown().rowCount());
        state.PauseTiming();
        members.setFilterText({});
        state.ResumeTiming();
    }
    members.setFilterText(text);
    state.counters["shown"] = members.shown().rowCount();
}
BENCHMARK_CAPTURE(BM_MemberFilterKeystroke, one_letter_z, "z")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MemberFilterKeystroke, initials_zwf, "zwf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MemberFilterKeystroke, name_zhangwei, "张伟")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MemberFilterKeystroke, card_k1234, "k1234")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MemberFilterKeystroke, no_match, "没有这个人")->Unit(benchmark::kMillisecond);

// Typing a phone number digit by digit, each keystroke narrowing the last.
void BM_MemberFilterTypingOn(benchmark::State& state)
{
    BenchStudio& s = studio();
    Members members(*s.dm, s.dialogs);
    members.open();
    members.rows().fetchAll();
    for (auto _ : state) {
        for (const char* typed : {"1", "13", "138", "1388"}) {
            members.setFilterText(QString::fromLatin1(typed));
            benchmark::DoNotOptimize(members.shown().rowCount());
        }
        state.PauseTiming();
        members.setFilterText({});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MemberFilterTypingOn)->Unit(benchmark::kMillisecond);

// The quick add dialog reads every code at each showing for its proposal.
void BM_QuickAddProposal(benchmark::State& state)
{
    BenchStudio& s = studio();
    for (auto _ : state) {
        const QString code = membercodes::quickAddProposal(s.dm->store());
        if (code != QLatin1String("50001"))
            state.SkipWithError("wrong proposal");
    }
}
BENCHMARK(BM_QuickAddProposal)->Unit(benchmark::kMillisecond);

// The member picker, read afresh at each showing.
void BM_MemberPickerOpens(benchmark::State& state)
{
    BenchStudio& s = studio();
    MemberPicker picker(*s.dm, s.dialogs);
    for (auto _ : state) {
        picker.open();
        benchmark::DoNotOptimize(picker.rows().rowCount());
    }
}
BENCHMARK(BM_MemberPickerOpens)->Unit(benchmark::kMillisecond);

} // namespace

QINGHE_BENCHMARK_MAIN()
