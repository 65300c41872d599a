// The list model on both engines: cached saves in one transaction, write-on-
// leave rows, the filter over the rows read so far and exact footer sums.
#include "foundation/row_filter_model.h"
#include "foundation/row_footer.h"
#include "foundation/row_table_model.h"
#include "support/decimal_text.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <optional>

namespace {

using testsupport::dec;

// Tests RowTableModel, the RowFilterModel laid over it and the RowFooter that sums the shown rows,
// against a real store. A typical test inserts members through the fixture, loads them with
// members(), edits the model and then compares the model with stored(), which asks the database
// directly. The code 999 is left out by this statement as well as by stored(), so both sides list
// the same rows. The order by BM lets tests use fixed row numbers.
const QString memberSql =
    QStringLiteral("SELECT BM, MC, JP, ZK, ZHYE, RQ, TSJ FROM BM_KH WHERE BM <> ? ORDER BY BM");

// The fields stand in the order of the SELECT list in memberSql. Tests address columns by these
// positions: 0 BM, 1 MC, 2 JP, 3 ZK, 4 ZHYE.
QList<GridColumn> memberColumns()
{
    QList<GridColumn> c = gridColumns(
        QStringLiteral("BM_KH"),
        {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("JP"), QStringLiteral("ZK"),
         QStringLiteral("ZHYE"), QStringLiteral("RQ"), QStringLiteral("TSJ")});
    // The last argument makes this a count of the rows read, whatever the filter shows. With four
    // members and a filter that matches two it still reads 合计:(4条).
    c[0].withFooter(GridFooter::count(QStringLiteral("合计:("), QStringLiteral("条)"), true));
    c[1].withFooter(GridFooter::fixed(QStringLiteral("合 计：")));
    // Without texts around it the footer is the bare number, and this count follows the filter.
    c[3].withFooter(GridFooter::count({}, {}));
    c[4].withFormat(QStringLiteral("#0.00")).withFooter(GridFooter::sum());
    return c;
}

} // namespace

// Runs on the engine given to the constructor. A test builds its rows from nothing, since init()
// makes a new fixture each time and cleanup() drops it.
class RowTableModelTest : public QObject
{
    Q_OBJECT
public:
    explicit RowTableModelTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    // Owns the store the models read from. Models are locals of the test functions, so they are
    // gone before cleanup() resets this.
    std::unique_ptr<StudioFixture> f;

    // A balance left out is an invalid QVariant and is stored as NULL, which the footer test
    // relies on for a member without a balance.
    void addMember(const QString& code, const QString& name, const QString& jp = {},
                   const QVariant& balance = {})
    {
        f->store().execute(
            QStringLiteral("INSERT INTO BM_KH (BM, MC, JP, ZHYE) VALUES (?, ?, ?, ?)"),
            {code, name, jp, balance});
    }
    void addThree()
    {
        addMember(QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("ZS"));
        addMember(QStringLiteral("0002"), QStringLiteral("李四"), QStringLiteral("LS"));
        addMember(QStringLiteral("0003"), QStringLiteral("王五"), QStringLiteral("WW"));
    }
    // Every member but the walk-in customer, as "code=name".
    QStringList stored()
    {
        // Reads past the model, so a change that is only pending in it does not appear here.
        QStringList list;
        QSqlQuery q = f->store().exec(
            QStringLiteral("SELECT BM, MC FROM BM_KH WHERE BM <> '999' ORDER BY BM"));
        while (q.next())
            list << q.value(0).toString() + u'=' + q.value(1).toString();
        return list;
    }
    // Returns a model with its rows read to the end, so rowCount() and rowOf() can be relied on at
    // once. Tests about loading in steps build their own model instead, because fetchAll() would
    // skip what they look at.
    std::unique_ptr<RowTableModel> members(RowTableModel::EditMode mode)
    {
        auto model = std::make_unique<RowTableModel>(f->store(), memberColumns());
        // The second argument is the key column by which a changed row finds its record when it is
        // written.
        model->setTable(QStringLiteral("BM_KH"), QStringLiteral("BM"), mode);
        model->load(memberSql, {QStringLiteral("999")});
        model->fetchAll();
        return model;
    }
    // Looks in column 0 and returns the first match, or -1. Tests ask again after a removal,
    // because the rows behind the removed one move up. With two rows of the same code only the
    // upper one is found.
    int rowOf(const RowTableModel& model, const QString& code)
    {
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.value(r, 0).toString() == code)
                return r;
        return -1;
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
    }
    void cleanup() { f.reset(); }

    void aCachedSaveWritesEditsInsertsAndDeletionsTogether()
    {
        addThree();
        auto model = members(RowTableModel::EditMode::Cached);
        // Counts changes of the pending state, not edits: it fires when the model goes from clean
        // to pending and again on the way back.
        QSignalSpy pending(model.get(), &RowTableModel::pendingChanged);

        QVERIFY(model->setData(model->index(rowOf(*model, "0001"), 1), QStringLiteral("张三丰")));
        QVERIFY(model->removeRow(rowOf(*model, "0002")));
        // The appended row becomes the current one, and its row number is returned.
        const int added = model->appendRow({{QStringLiteral("BM"), QStringLiteral("0004")},
                                            {QStringLiteral("MC"), QStringLiteral("赵六")},
                                            {QStringLiteral("ZK"), 1}});
        QCOMPARE(model->currentRow(), added);
        QVERIFY(model->hasPendingChanges());
        // An edit, a deletion and a new row have been made by now, yet the state has turned only
        // once.
        QCOMPARE(pending.count(), 1);
        // Nothing reaches the store before the save.
        QCOMPARE(stored(), QStringList({"0001=张三", "0002=李四", "0003=王五"}));

        QVERIFY2(model->save(), qPrintable(model->lastError()));
        QCOMPARE(stored(), QStringList({"0001=张三丰", "0003=王五", "0004=赵六"}));
        QVERIFY(!model->hasPendingChanges());
        // The save adds the second change, and its argument says that nothing is pending any more.
        QCOMPARE(pending.count(), 2);
        QCOMPARE(pending.last().first().toBool(), false);
        // Compared as a number, so 1 and 1.0000 pass alike, however many places the engine
        // returns.
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT ZK FROM BM_KH WHERE BM = '0004'"))
                     .toString()
                     .toDouble(),
                 1.0);

        // A second save after more edits writes only what changed since.
        QVERIFY(
            model->setValue(rowOf(*model, "0004"), QStringLiteral("MC"), QStringLiteral("赵六六")));
        // Row 0004 must count as stored by now. Were it still taken for a new row, this save would
        // insert it again and fail on its own code.
        QVERIFY(model->save());
        QCOMPARE(stored(), QStringList({"0001=张三丰", "0003=王五", "0004=赵六六"}));
    }

    // An empty renameTo means that the new row itself carries the clashing code; otherwise the new
    // row is fine and the clash comes from renaming A01.
    void aFailingSaveWritesNothingAndKeepsThePendingChanges_data()
    {
        QTest::addColumn<QString>("newCode");
        QTest::addColumn<QString>("renameTo");
        QTest::newRow("new row with a stored code") << "0003"
                                                    << "";
        // The member A01 is stored by the test, so a01 clashes only because codes that differ in
        // letter case count as the same.
        QTest::newRow("new row differing only in letter case") << "a01"
                                                               << "";
        // 0009 is free, so the insert alone would succeed; the rename of A01 to 0003 is what makes
        // the save fail.
        QTest::newRow("stored row renamed to another's code") << "0009"
                                                              << "0003";
    }
    void aFailingSaveWritesNothingAndKeepsThePendingChanges()
    {
        QFETCH(QString, newCode);
        QFETCH(QString, renameTo);
        addThree();
        addMember(QStringLiteral("A01"), QStringLiteral("钱七"));
        const QStringList before = stored();
        auto model = members(RowTableModel::EditMode::Cached);

        // The edit and the deletion are valid on their own. They are there to show that a failure
        // elsewhere in the same save takes them back too.
        QVERIFY(model->setValue(rowOf(*model, "0001"), 1, QStringLiteral("改过的")));
        QVERIFY(model->removeRow(rowOf(*model, "0002")));
        model->appendRow(
            {{QStringLiteral("BM"), newCode}, {QStringLiteral("MC"), QStringLiteral("新会员")}});
        if (!renameTo.isEmpty())
            QVERIFY(model->setValue(rowOf(*model, "A01"), 0, renameTo));

        QVERIFY(!model->save());
        QVERIFY(!model->lastError().isEmpty());
        // Compares the complete list, so a single edit, deletion or insert that slipped through
        // would be seen.
        QCOMPARE(stored(), before);
        QVERIFY(model->hasPendingChanges());
        // Four members were loaded, one was removed and one added; the failed save neither brings
        // 0002 back nor drops the new row.
        QCOMPARE(model->rowCount(), 4);
        QCOMPARE(model->value(rowOf(*model, "0001"), 1).toString(), QStringLiteral("改过的"));

        // Once the code is put right, the same pending changes save.
        const QString name = renameTo.isEmpty() ? QStringLiteral("新会员") : QStringLiteral("钱七");
        // Searched by name, because the code is of no use here: with 0003 in two rows, rowOf()
        // would find the stored one above and the wrong row would be changed.
        int offending = -1;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->value(r, 1).toString() == name)
                offending = r;
        // 0100 is used by no member, so this one correction is enough for the whole set of changes
        // to go through.
        QVERIFY(model->setValue(offending, 0, QStringLiteral("0100")));
        QVERIFY2(model->save(), qPrintable(model->lastError()));
        const QStringList after = stored();
        QVERIFY(after.contains(QStringLiteral("0001=改过的")));
        QVERIFY(!after.contains(QStringLiteral("0002=李四")));
        QVERIFY(after.contains(QStringLiteral("0100=") + name));
    }

    // The counterpart of the failing save above: here the rows written before the failure stay
    // written, and only the rest remains pending.
    void rowByRowSavesKeepWhatWasWrittenBeforeAFailure()
    {
        addThree();
        auto model = members(RowTableModel::EditMode::Cached);
        model->setSaveScope(RowTableModel::SaveScope::RowByRow);
        QVERIFY(model->setValue(rowOf(*model, "0001"), 1, QStringLiteral("先写的")));
        // 0002 belongs to a stored member, so this insert fails after the edit of 0001 has been
        // written.
        model->appendRow({{QStringLiteral("BM"), QStringLiteral("0002")}});
        QVERIFY(!model->save());
        QVERIFY(stored().contains(QStringLiteral("0001=先写的")));
        // The row states have to match the database. If 0001 still counted as edited, the next
        // save would write it a second time; the new row stays Inserted so that it can be tried
        // again.
        QCOMPARE(model->rowState(rowOf(*model, "0001")), RowTableModel::RowState::Stored);
        QCOMPARE(model->rowState(model->rowCount() - 1), RowTableModel::RowState::Inserted);
        QVERIFY(model->hasPendingChanges());
    }

    // Follows one cursor through three cases: a row that can be written, a new row that cannot
    // until its code is changed, and a deletion.
    void writeOnLeaveWritesARowWhenTheCursorLeavesIt()
    {
        addThree();
        auto model = members(RowTableModel::EditMode::WriteOnLeave);
        QSignalSpy posted(model.get(), &RowTableModel::rowPosted);
        QSignalSpy failed(model.get(), &RowTableModel::postFailed);

        QVERIFY(model->setCurrentRow(0));
        QVERIFY(model->setData(model->index(0, 1), QStringLiteral("张三改")));
        // The edit alone writes nothing; the store still has the old name until the cursor moves.
        QCOMPARE(stored().first(), QStringLiteral("0001=张三"));
        QVERIFY(model->setCurrentRow(1));
        QCOMPARE(stored().first(), QStringLiteral("0001=张三改"));
        QCOMPARE(posted.count(), 1);
        // The only changed row has been written, so nothing is left for a later save.
        QVERIFY(!model->hasPendingChanges());

        // A new row with a stored code cannot be written: the cursor stays on it.
        const int added = model->appendRow({{QStringLiteral("BM"), QStringLiteral("0002")}});
        // appendRow() has put the cursor on the new row, so moving to row 0 tries to write it
        // first. The refusal is reported by the return value and by postFailed.
        QVERIFY(!model->setCurrentRow(0));
        QCOMPARE(model->currentRow(), added);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(stored().size(), 3);
        // With a free code the same move succeeds, and the three stored members become four.
        QVERIFY(model->setData(model->index(added, 0), QStringLiteral("0004")));
        QVERIFY(model->setCurrentRow(0));
        QCOMPARE(stored().size(), 4);

        // Deletions are written at once.
        QVERIFY(model->removeRow(rowOf(*model, "0003")));
        QVERIFY(!stored().contains(QStringLiteral("0003=王五")));
        QVERIFY(!model->hasPendingChanges());
    }

    // The new row has no name yet. Committing a null or an empty text over it is accepted but is
    // not an edit, so cellEdited stays silent until a real text comes.
    void anEmptyCellCommittedUntouchedIsNoEdit()
    {
        addThree();
        auto model = members(RowTableModel::EditMode::Cached);
        const int added = model->appendRow({{QStringLiteral("BM"), QStringLiteral("0009")}});
        QSignalSpy edited(model.get(), &RowTableModel::cellEdited);
        // A view commits its editor when the user merely passes through a cell. Null and empty
        // text therefore have to compare as equal here.
        QVERIFY(model->setData(model->index(added, 1), QString()));
        QVERIFY(model->setData(model->index(added, 1), QStringLiteral("")));
        QCOMPARE(edited.count(), 0);
        QVERIFY(model->setData(model->index(added, 1), QStringLiteral("名字")));
        QCOMPARE(edited.count(), 1);
    }

    // The view moves its cursor while the rows go: it must not post the
    // edited row that was just deleted, nor another one in its place.
    void deletingTheEditedCurrentRowPostsNothing()
    {
        addThree();
        auto model = members(RowTableModel::EditMode::WriteOnLeave);
        QSignalSpy posted(model.get(), &RowTableModel::rowPosted);
        QSignalSpy failed(model.get(), &RowTableModel::postFailed);
        // Row 1 holds 0002; its edit is still unwritten when the row is deleted.
        QVERIFY(model->setCurrentRow(1));
        QVERIFY(model->setData(model->index(1, 1), QStringLiteral("改了又删")));
        // Plays the part of the view. The slot runs inside removeRow(), when row 1 already means
        // 0003, so posting by the old row number would write the wrong member.
        connect(model.get(), &QAbstractItemModel::rowsRemoved, model.get(),
                [&model] { model->setCurrentRow(0); });
        QVERIFY(model->removeRow(1));
        QCOMPARE(posted.count(), 0);
        // An attempt to write the deleted row would show up here even if it came to nothing in the
        // store.
        QCOMPARE(failed.count(), 0);
        QCOMPARE(model->rowCount(), 2);
        // In this mode the deletion goes to the store at once, which leaves 0001 and 0003.
        QCOMPARE(stored().size(), 2);
        QVERIFY(!stored().join(u',').contains(QStringLiteral("改了又删")));
        QVERIFY(!model->hasPendingChanges());
    }

    // The appended lines carry no LINE_NO. The model has to learn the key the store gave each of
    // them, or it could not address the line again.
    void newLinesGetTheirLineKeyFromTheStore()
    {
        QList<GridColumn> columns =
            gridColumns(QStringLiteral("BM_TX"), {QStringLiteral("LINE_NO"), QStringLiteral("BM"),
                                                  QStringLiteral("SL"), QStringLiteral("LB")});
        RowTableModel model(f->store(), columns);
        model.setTable(QStringLiteral("BM_TX"), QStringLiteral("LINE_NO"),
                       RowTableModel::EditMode::Cached);
        const QString sql =
            QStringLiteral("SELECT LINE_NO, BM, SL, LB FROM BM_TX WHERE LB = ? ORDER BY LINE_NO");
        // The test counts on there being no lines for T1 yet, so the two appended lines become
        // rows 0 and 1.
        model.load(sql, {QStringLiteral("T1")});
        model.appendRow({{QStringLiteral("BM"), QStringLiteral("010001")},
                         {QStringLiteral("SL"), 1},
                         {QStringLiteral("LB"), QStringLiteral("T1")}});
        model.appendRow({{QStringLiteral("BM"), QStringLiteral("010002")},
                         {QStringLiteral("SL"), 2},
                         {QStringLiteral("LB"), QStringLiteral("T1")}});
        QVERIFY2(model.save(), qPrintable(model.lastError()));
        QVERIFY(!model.value(0, 0).isNull());
        // The second line has the greater key, so the lines were inserted in the order of the rows
        // and each key went back to its own row.
        QVERIFY(model.value(1, 0).toLongLong() > model.value(0, 0).toLongLong());

        // The key found is the one later edits go by.
        QVERIFY(model.setValue(1, QStringLiteral("SL"), QStringLiteral("5")));
        QVERIFY(model.save());
        // Looks the line up by the key held in the model. A wrong key would find no row, or one
        // whose SL is not 5.
        const auto row = f->store().firstRow(
            QStringLiteral("SELECT SL FROM BM_TX WHERE LINE_NO = ?"), {model.value(1, 0)});
        QVERIFY(row);
        QCOMPARE(Decimal::fromVariant(row->value(0)), dec("5"));
    }

    // The cells start as ZK 1, JP ZS and RQ empty. A refused value must leave that start value in
    // place, which is what the last column holds for the refused cases.
    void valuesTheColumnCannotTakeAreRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: taken
        QTest::addColumn<QString>("shown");
        // Blanks around a number are dropped before it is read.
        QTest::newRow("decimal") << "ZK"
                                 << " 0.85 "
                                 << ""
                                 << "0.85";
        // Empty input is a valid value for a number: it clears the cell, which held 1 before, and
        // does not turn into 0.
        QTest::newRow("decimal, empty") << "ZK"
                                        << ""
                                        << ""
                                        << "";
        QTest::newRow("not a number") << "ZK"
                                      << "0.8a"
                                      << "“折扣率（%）”只能输入数字！"
                                      << "1";
        QTest::newRow("a number beyond the range") << "ZK"
                                                   << "1000000000000000"
                                                   << "数值超出范围！"
                                                   << "1";
        // Month and day may be typed without leading zeros; the cell shows the full form.
        QTest::newRow("date") << "RQ"
                              << "2024-3-9"
                              << ""
                              << "2024-03-09";
        // February 2024 has 29 days, so the text has the form of a date but names no day.
        QTest::newRow("not a date") << "RQ"
                                    << "2024-02-30"
                                    << "“办卡日期”请输入正确的日期（如2024-11-18）！"
                                    << "";
        // Fifty characters are the limit and still pass; the next row has one more and is refused.
        QTest::newRow("text at its length") << "JP" << QString(50, u'Z') << "" << QString(50, u'Z');
        QTest::newRow("text too long") << "JP" << QString(51, u'Z') << "“简拼”最多只能输入50个字！"
                                       << "ZS";
    }
    void valuesTheColumnCannotTakeAreRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        addMember(QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("ZS"));
        // Gives ZK a known value, so that a refused edit can be told from one that emptied the
        // cell.
        f->store().execute(QStringLiteral("UPDATE BM_KH SET ZK = 1 WHERE BM = '0001'"));
        auto model = members(RowTableModel::EditMode::Cached);
        QSignalSpy refused(model.get(), &RowTableModel::editRefused);
        const QModelIndex cell = model->index(0, model->fieldIndex(field));
        QCOMPARE(model->setData(cell, typed), message.isEmpty());
        QCOMPARE(model->data(cell).toString(), shown);
        QCOMPARE(refused.count(), message.isEmpty() ? 0 : 1);
        // The third argument of editRefused is the text for the user; it names the column by its
        // title, not by its field.
        if (!message.isEmpty())
            QCOMPARE(refused.first().at(2).toString(), message);
        // A refused edit must not mark the model as changed, or the user would be asked to save
        // nothing.
        QCOMPARE(model->hasPendingChanges(), message.isEmpty());
    }

    // Two limits apply, that of the column and that of Decimal, and the smaller one decides. The
    // cases sit on both sides of each limit.
    void numbersMustFitTheirStoredColumn_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("taken");
        // NUMERIC(18,4) holds 14 digits before the point.
        QTest::newRow("four places, largest") << "XSD_MX"
                                              << "MXJF" << QVariant("99999999999999.9999") << true;
        // One followed by fourteen zeros has fifteen digits, one more than the column takes.
        QTest::newRow("four places, one more digit")
            << "XSD_MX"
            << "MXJF" << QVariant("100000000000000") << false;
        // The minus sign does not count as a digit; the limit is the same on both sides of zero.
        QTest::newRow("four places, negative") << "XSD_MX"
                                               << "MXJF" << QVariant("-100000000000000") << false;
        // The value arrives as a Decimal instead of text, so the range check must not depend on
        // parsing.
        QTest::newRow("four places, as a decimal")
            << "XSD_MX"
            << "MXJF" << QVariant::fromValue(*Decimal::parse(u"100000000000000")) << false;
        // NUMERIC(18,2) holds more than the value type does.
        QTest::newRow("two places, the largest value")
            << "RKD_MX"
            << "SL" << QVariant("922337203685477.5807") << true;
        // This would need 9223372036854780000 ten-thousandths, which is past the 64-bit limit
        // although the column has room for it.
        QTest::newRow("two places, beyond the value type")
            << "RKD_MX"
            << "SL" << QVariant("922337203685478") << false;
    }
    void numbersMustFitTheirStoredColumn()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(bool, taken);
        QString why;
        // toColumnType() is called on the class with a column description alone, so neither a
        // model nor a row is needed.
        const auto converted =
            RowTableModel::toColumnType(GridColumn::of(table, field), value, &why);
        QCOMPARE(converted.has_value(), taken);
        // The reason stays empty when the value is taken.
        QCOMPARE(why, taken ? QString() : QStringLiteral("数值超出范围！"));
    }

    void anEditCheckCanRefuseAValue()
    {
        addThree();
        auto model = members(RowTableModel::EditMode::Cached);
        // Returns true to accept. Columns other than the code pass unchecked; for the code,
        // CodeExists() looks in the store and puts its message into the fixture's dialogs, where
        // the test reads it.
        model->setEditCheck([&](int, int column, const QVariant& v) {
            return column != 0 ||
                   !f->dm().CodeExists(QStringLiteral("BM_KH"), v.toString(), f->dialogs);
        });
        QVERIFY(!model->setData(model->index(0, 0), QStringLiteral("0003")));
        // The cell keeps its old code after the refusal.
        QCOMPARE(model->value(0, 0).toString(), QStringLiteral("0001"));
        QCOMPARE(f->dialogs.texts(),
                 QStringList{QStringLiteral("您输入的编码已存在，请更改编码!")});
        QVERIFY(model->setData(model->index(0, 0), QStringLiteral("0007")));
        QVERIFY(model->hasPendingChanges());
    }

    // The sums are compared as text with two places, so a rounding error such as
    // 0.30000000000000004 in the adding cannot hide behind a tolerance.
    void footerSumsAreExactOverTheRowsShown_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("count");
        // 0.10 + 0.20 + 1234567.89 is 1234568.19; the fourth member has no balance.
        QTest::newRow("no filter") << ""
                                   << "1234568.19"
                                   << "4";
        QTest::newRow("by name") << "张"
                                 << "0.30"
                                 << "2";
        // Matches through JP, where ZS and ZSM both contain the typed letters once case is
        // ignored.
        QTest::newRow("pinyin, any letter case") << "zs"
                                                 << "0.30"
                                                 << "2";
        // The only row shown has a NULL balance. It adds nothing to the sum but is still counted.
        QTest::newRow("by code") << "0004"
                                 << "0.00"
                                 << "1";
        QTest::newRow("nothing") << "没有"
                                 << "0.00"
                                 << "0";
    }
    void footerSumsAreExactOverTheRowsShown()
    {
        QFETCH(QString, filter);
        QFETCH(QString, sum);
        QFETCH(QString, count);
        addMember(QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("ZS"),
                  dbValue(dec("0.10")));
        addMember(QStringLiteral("0002"), QStringLiteral("张三妹"), QStringLiteral("ZSM"),
                  dbValue(dec("0.20")));
        addMember(QStringLiteral("0003"), QStringLiteral("李四"), QStringLiteral("LS"),
                  dbValue(dec("1234567.89")));
        addMember(QStringLiteral("0004"), QStringLiteral("王五"), QStringLiteral("WW"));
        auto model = members(RowTableModel::EditMode::Cached);
        RowFilterModel shown(model.get());
        shown.setFilterFields({QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("JP")});
        // The footer hangs on the filter model, so its sums cover the shown rows.
        RowFooter footer(&shown);

        QCOMPARE(model->value(2, 4).value<Decimal>(), dec("1234567.89"));
        shown.setFilterText(filter);
        QCOMPARE(footer.text(4), sum);
        QCOMPARE(footer.text(3), count);
        QCOMPARE(footer.text(1), QStringLiteral("合 计："));
        // The count over every row read does not follow the filter.
        QCOMPARE(footer.text(0), QStringLiteral("合计:(4条)"));

        // Edits and new rows move the sums.
        QSignalSpy changed(&footer, &RowFooter::changed);
        QVERIFY(model->setValue(0, 4, QStringLiteral("1.15")));
        // At least one signal is asked for, as the number is not fixed. It has to come even when
        // the filter hides row 0, as it does for 0004 and 没有.
        QVERIFY(changed.count() >= 1);
        shown.setFilterText({});
        // Row 0 went from 0.10 to 1.15, which raises the total by 1.05 to 1234569.24.
        QCOMPARE(footer.text(4), QStringLiteral("1234569.24"));
        model->appendRow({{QStringLiteral("ZHYE"), QStringLiteral("-0.24")}});
        // The new row brings -0.24, so 1234569.24 becomes 1234569.00; the places stay although
        // they are zero.
        QCOMPARE(footer.text(4), QStringLiteral("1234569.00"));
        QCOMPARE(footer.text(0), QStringLiteral("合计:(5条)"));
    }

    void theFilterWorksOnTheRowsReadSoFar()
    {
        // The codes are padded to four digits, so sorting them as text gives the order of the
        // numbers. JP is not padded, which makes HY3 a prefix of HY30 to HY39.
        for (int i = 1; i <= 40; ++i)
            addMember(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')),
                      QStringLiteral("会员%1").arg(i), QStringLiteral("HY%1").arg(i));
        RowTableModel model(f->store(), memberColumns());
        // Only these rows are read inside load(); 10 of 40 leaves enough to catch the model while
        // it is still loading.
        model.setFirstRows(10);
        QSignalSpy finished(&model, &RowTableModel::loadFinished);
        model.load(memberSql, {QStringLiteral("999")});
        RowFilterModel shown(&model);
        shown.setFilterFields({QStringLiteral("MC"), QStringLiteral("JP")});

        // The first rows are there at once, the rest come from the event loop.
        QCOMPARE(model.rowCount(), 10);
        QVERIFY(model.isLoading());
        shown.setFilterText(QStringLiteral("hy3"));
        QCOMPARE(shown.rowCount(), 1); // HY3 among the first rows
        // Runs the event loop until loading has finished; the filter set before must take in the
        // rows that arrive meanwhile.
        QTRY_VERIFY(finished.count() == 1);
        QCOMPARE(model.rowCount(), 40);
        QCOMPARE(shown.rowCount(), 11); // HY3 and HY30 … HY39

        // Typing filters what was read; the table is not read again.
        f->store().execute(QStringLiteral("DELETE FROM BM_KH WHERE BM <> '999'"));
        shown.setFilterText(QStringLiteral("会员4"));
        QCOMPARE(shown.rowCount(), 2);
        QCOMPARE(model.text(shown.sourceRowOf(0), 1), QStringLiteral("会员4"));
        QCOMPARE(model.text(shown.sourceRowOf(1), 1), QStringLiteral("会员40"));
        // 员4 stands inside 会员4 but not at its beginning, so matching from the start finds no row.
        shown.setFilterFields({QStringLiteral("MC")}, RowFilterModel::Match::StartsWith);
        shown.setFilterText(QStringLiteral("员4"));
        QCOMPARE(shown.rowCount(), 0);
    }

    // Texts that many rows share are kept once; they read back, edit and
    // save like any other.
    void sharedTextsReadBackEditAndSave()
    {
        {
            // One transaction around the inserts spares a commit for each of the 3000 rows.
            Transaction tx(f->store());
            // Every third member gets QT, the others HY: 1000 and 2000 rows that share two texts.
            for (int i = 1; i <= 3000; ++i)
                addMember(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')),
                          QStringLiteral("会员%1").arg(i),
                          i % 3 ? QStringLiteral("HY") : QStringLiteral("QT"));
            tx.commit();
        }
        auto model = members(RowTableModel::EditMode::Cached);
        QCOMPARE(model->rowCount(), 3000);
        // A step of 7 is no multiple of 3, so the sample meets both texts.
        for (int r = 0; r < 3000; r += 7) {
            QCOMPARE(model->value(r, 1).toString(), QStringLiteral("会员%1").arg(r + 1));
            QCOMPARE(model->value(r, 2).toString(),
                     (r + 1) % 3 ? QStringLiteral("HY") : QStringLiteral("QT"));
        }
        // Row 2500 holds code 02501, whose JP is HY like that of the row above it. The edit must
        // replace the text of this row and not the shared one.
        QVERIFY(model->setValue(2500, 2, QStringLiteral("XG")));
        QVERIFY(model->setValue(2500, 1, QStringLiteral("改名")));
        QCOMPARE(model->value(2500, 2).toString(), QStringLiteral("XG"));
        QCOMPARE(model->value(2499, 2).toString(), QStringLiteral("HY"));
        QVERIFY(model->save());
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT JP FROM BM_KH WHERE BM = ?"), {"02501"})
                     .toString(),
                 QStringLiteral("XG"));
        // Of 2000 rows with HY exactly one has changed. Any other number would mean the edit
        // reached other rows through the shared text.
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM BM_KH WHERE JP = ?"), {"HY"})
                     .toInt(),
                 1999);
    }

    // The filter folds letter case as QString does, in every script.
    void theFilterFoldsLetterCaseInEveryScript_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        // The typed text runs across the blank between two words and differs in case after it.
        QTest::newRow("latin") << QStringLiteral("Zhang SAN") << QStringLiteral("g s") << true;
        QTest::newRow("accented") << QStringLiteral("ÄRGER") << QStringLiteral("ärg") << true;
        QTest::newRow("greek") << QStringLiteral("ΣΟΦΊΑ") << QStringLiteral("σοφί") << true;
        QTest::newRow("cyrillic") << QStringLiteral("Иван") << QStringLiteral("ИВА") << true;
        QTest::newRow("full width") << QStringLiteral("ＡＢＣ") << QStringLiteral("ｂｃ") << true;
        QTest::newRow("chinese") << QStringLiteral("张三丰") << QStringLiteral("三丰") << true;
        QTest::newRow("not there") << QStringLiteral("张三") << QStringLiteral("李") << false;
        // These letters take two UTF-16 units each. Folding unit by unit would leave them as they
        // are, so the pair has to be folded as one character.
        QTest::newRow("beyond the basic plane")
            << QStringLiteral("𐐀𐐁") << QStringLiteral("𐐨") << true;
    }
    void theFilterFoldsLetterCaseInEveryScript()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(bool, found);
        addMember(QStringLiteral("0001"), name);
        auto model = members(RowTableModel::EditMode::ReadOnly);
        RowFilterModel shown(model.get());
        shown.setFilterFields({QStringLiteral("MC")});
        shown.setFilterText(typed);
        // One member is stored, so the filter shows either one row or none.
        QCOMPARE(shown.rowCount() == 1, found);
        // Checks the same result against Qt's own case folding, so the expected value in the table
        // is confirmed as well.
        QCOMPARE(shown.rowCount() == 1, name.toCaseFolded().contains(typed.toCaseFolded()));
    }

    void theRowsShownFollowChangesOfTheRows()
    {
        addThree();
        addMember(QStringLiteral("0004"), QStringLiteral("张四"), QStringLiteral("ZS"),
                  dbValue(dec("4")));
        auto model = members(RowTableModel::EditMode::Cached);
        RowFilterModel shown(model.get());
        shown.setFilterFields({QStringLiteral("MC")});
        shown.setFilterText(QStringLiteral("张"));
        // Reads the codes through the filter model afresh on every call, in the order shown.
        auto codes = [&] {
            QStringList list;
            for (int r = 0; r < shown.rowCount(); ++r)
                list << shown.index(r, 0).data().toString();
            return list;
        };
        QCOMPARE(codes(), QStringList({"0001", "0004"}));

        // An edited row stays shown until the text changes.
        QVERIFY(shown.setData(shown.index(0, 1), QStringLiteral("赵一")));
        QCOMPARE(codes(), QStringList({"0001", "0004"}));
        // Changing the text and changing it back makes the filter judge the rows again; 0001 drops
        // out now that it is called 赵一.
        shown.setFilterText(QStringLiteral("张四"));
        shown.setFilterText(QStringLiteral("张"));
        QCOMPARE(codes(), QStringList({"0004"}));

        // A new row is shown at the end whatever the text; a removed one goes.
        const int added = model->appendRow({{QStringLiteral("BM"), QStringLiteral("0005")}});
        QCOMPARE(codes(), QStringList({"0004", "0005"}));
        QCOMPARE(shown.sourceRowOf(1), added);
        // Removing 0002 moves the rows behind it up in the list model. The filter's row numbers
        // must follow although its own rows do not change.
        QVERIFY(model->removeRow(rowOf(*model, "0002"))); // not shown
        QCOMPARE(codes(), QStringList({"0004", "0005"}));
        QVERIFY(model->removeRow(shown.sourceRowOf(0)));
        QCOMPARE(codes(), QStringList({"0005"}));
        // The opposite direction: the last row of the list, 0005, is the first one shown.
        QCOMPARE(shown.shownRowOf(model->rowCount() - 1), 0);

        // Ordered by a column, numbers by value; titles stay when nothing is shown.
        shown.setFilterText({});
        // The balances 10 and 9.5 tell the two orders apart: compared as text, 9.5 would come
        // before 10 when descending. 0005 has no balance and sorts last.
        QVERIFY(model->setValue(0, 4, QStringLiteral("10")));
        QVERIFY(model->setValue(1, 4, QStringLiteral("9.5")));
        shown.sort(4, Qt::DescendingOrder);
        QCOMPARE(codes(), QStringList({"0001", "0003", "0005"}));
        shown.setFilterText(QStringLiteral("没有"));
        QCOMPARE(shown.rowCount(), 0);
        QCOMPARE(shown.headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
    }

    // An entry of held is one call of applyRights(), with the rights separated by commas; the
    // empty text stands for no rights at all.
    void rightsWithholdColumnsAndGiveThemBack_data()
    {
        QTest::addColumn<QStringList>("held"); // rights held, one step each
        QTest::addColumn<QString>("visible");  // the visible columns after each step
        QTest::newRow("none") << QStringList{""} << "BM MC";
        QTest::newRow("the balance") << QStringList{"11"} << "BM MC ZHYE";
        QTest::newRow("both") << QStringList{"10,11"} << "BM MC ZK ZHYE";
        // The two steps show that a later call decides anew: it takes back what an earlier one
        // gave, and in the next case the other way round.
        QTest::newRow("granted, then taken") << QStringList{"10,11", ""} << "BM MC";
        QTest::newRow("taken, then granted") << QStringList{"", "10"} << "BM MC ZK";
    }
    void rightsWithholdColumnsAndGiveThemBack()
    {
        QFETCH(QStringList, held);
        QFETCH(QString, visible);
        QList<GridColumn> columns =
            gridColumns(QStringLiteral("BM_KH"),
                        {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("JP"),
                         QStringLiteral("ZK"), QStringLiteral("ZHYE")});
        // Tied to the same right as ZK. Granting 10 brings ZK back but must leave this column
        // hidden, so JP appears in no expected list.
        columns[2].asHidden().withRight(QStringLiteral("10")); // hidden by design as well
        columns[3].withRight(QStringLiteral("10"));
        columns[4].withRight(QStringLiteral("11"));
        RowTableModel model(f->store(), columns);
        for (const QString& rights : std::as_const(held)) {
            // Skipping empty parts turns the empty text into an empty list instead of a list with
            // one empty right.
            const QStringList tokens = rights.split(u',', Qt::SkipEmptyParts);
            model.applyRights([&tokens](const QString& right) { return tokens.contains(right); });
        }
        // Showing a withheld column from the view does not give it back.
        for (int c = 0; c < model.columnCount(); ++c)
            if (model.column(c).withheld)
                model.setColumnHidden(c, false);
        QStringList shown;
        for (int c = 0; c < model.columnCount(); ++c) {
            // A column can be hidden without being withheld, but never withheld and visible.
            QCOMPARE(model.column(c).withheld && !model.column(c).hidden, false);
            if (!model.column(c).hidden)
                shown << model.column(c).field;
        }
        // The comparison is made once, after the last step.
        QCOMPARE(shown.join(u' '), visible);
    }

    void aStatementThatFailsLeavesTheModelEmpty()
    {
        addThree();
        auto model = members(RowTableModel::EditMode::Cached);
        // The three members loaded before must be gone too; a caller that catches the error is not
        // left with rows of the earlier statement.
        QVERIFY_THROWS_EXCEPTION(StoreError, model->load(QStringLiteral("SELECT NOPE FROM BM_KH")));
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(!model->isLoading());
    }

    // The views lay out and paint again at each announcement: a long list
    // reaches them in a few batches, every row once and in order.
    void aLongListReachesTheViewsInAFewBatches()
    {
        {
            Transaction tx(f->store());
            for (int i = 1; i <= 6000; ++i)
                addMember(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')),
                          QStringLiteral("会员%1").arg(i), QStringLiteral("HY"),
                          dbValue(Decimal::fromUnits(i * 125)));
            // The balances rise by 125 ten-thousandths a row, so every row has a value of its own.
            tx.commit();
        }
        RowTableModel model(f->store(), memberColumns());
        model.setFirstRows(20);
        int announcements = 0;
        // The first 20 rows are in place when load() returns and are not reported as inserted, so
        // the first batch starts at row 20.
        int expectedFirst = 20;
        bool inOrder = true;
        connect(&model, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex&, int first, int last) {
                    ++announcements;
                    // A batch has to begin right behind the one before it; a gap, an overlap or a
                    // swapped batch turns the flag off for good.
                    inOrder = inOrder && first == expectedFirst;
                    expectedFirst = last + 1;
                });
        QSignalSpy finished(&model, &RowTableModel::loadFinished);
        QElapsedTimer clock;
        clock.start();
        model.load(memberSql, {QStringLiteral("999")});
        QCOMPARE(model.rowCount(), 20);
        QVERIFY(finished.wait(30000));
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(model.rowCount(), 6000);
        QVERIFY(inOrder);
        // The limit grows with the time taken: one batch, plus one for every full 150 ms. A load
        // of 600 ms may announce five times, so a slow machine does not fail the test.
        QVERIFY2(announcements <= 1 + elapsed / 150,
                 qPrintable(
                     QStringLiteral("%1 announcements in %2 ms").arg(announcements).arg(elapsed)));
        QCOMPARE(model.value(5999, QStringLiteral("BM")).toString(), QStringLiteral("06000"));
        // Row 5999 is member 6000, and 6000 times 125 ten-thousandths is 75.
        QCOMPARE(model.value(5999, QStringLiteral("ZHYE")).value<Decimal>(),
                 *Decimal::parse(u"75"));
    }

    // Rows read but not yet announced are not lost when everything is asked for.
    void fetchingAllInTheMiddleOfLoadingKeepsEveryRow()
    {
        {
            Transaction tx(f->store());
            for (int i = 1; i <= 3000; ++i)
                addMember(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')),
                          QStringLiteral("会员%1").arg(i));
            tx.commit();
        }
        RowTableModel model(f->store(), memberColumns());
        model.setFirstRows(10);
        model.load(memberSql, {QStringLiteral("999")});
        // Lets the event loop run for a short while, so that fetchAll() steps in between two
        // batches.
        QTest::qWait(20); // some chunks read, not all announced
        model.fetchAll();
        QVERIFY(!model.isLoading());
        QCOMPARE(model.rowCount(), 3000);
        // The code has to match the row number. A chunk lost or taken twice would shift the rows
        // after it, even if the total came out right.
        for (int r = 0; r < 3000; r += 499)
            QCOMPARE(model.value(r, 0).toString(),
                     QStringLiteral("%1").arg(r + 1, 5, 10, QLatin1Char('0')));
    }

    // A list closed before its last row leaves the connection free, inside
    // a transaction too (where the rest is read rather than cancelled).
    void aListClosedWhileLoadingLeavesTheConnectionUsable()
    {
        {
            Transaction tx(f->store());
            for (int i = 1; i <= 3000; ++i)
                addMember(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')),
                          QStringLiteral("会员%1").arg(i));
            tx.commit();
        }
        // The second round starts from the same 3000 rows, because the added member is deleted at
        // the end of the first.
        for (const bool inTransaction : {false, true}) {
            std::optional<Transaction> tx;
            if (inTransaction)
                tx.emplace(f->store());
            {
                // The inner block destroys the model while its query still has rows to give; what
                // follows uses the same store.
                RowTableModel model(f->store(), memberColumns());
                model.setFirstRows(10);
                model.load(memberSql, {QStringLiteral("999")});
                QVERIFY(model.isLoading());
            }
            QCOMPARE(
                f->store()
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM BM_KH WHERE BM <> ?"), {"999"})
                    .toInt(),
                3000);
            // Tries writing after reading, as an unfinished query could block either. The code
            // 10000 is beyond those inserted above.
            addMember(QStringLiteral("10000"), QStringLiteral("新会员%1").arg(inTransaction));
            // The commit must succeed too, so closing the list has not broken the transaction
            // around it.
            if (tx)
                tx->commit();
            f->store().execute(QStringLiteral("DELETE FROM BM_KH WHERE BM = ?"), {"10000"});
        }
    }
};

QINGHE_STORE_TEST(RowTableModelTest)
#include "tst_row_table_model.moc"
