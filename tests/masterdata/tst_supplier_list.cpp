// The supplier list and the supplier picker on both engines: changes held
// until saved, the row-by-row save, the count, the filter, the close
// question, and the picker delivering to its caller by tag.
#include "masterdata/supplier_list.h"
#include "masterdata/supplier_picker.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTest>

using Answer = UserDialogs::Answer;
// Lets the answer type be used as a test data column with addColumn and QFETCH. The macro has to
// stand outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(UserDialogs::Answer)

class SupplierListTest : public QObject
{
    Q_OBJECT
public:
    explicit SupplierListTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;
    // Works on the fixture's data module and dialogs, so it is declared after f and reset before
    // it in cleanup.
    std::unique_ptr<SupplierList> list;

    // Writes straight to the store and past the list, so a list or picker that is already open
    // sees the row only when it reads again.
    void addSupplier(const QString& code, const QString& name, const QString& contact = {})
    {
        f->store().execute(QStringLiteral("INSERT INTO BM_GHS (BM, MC, LXR) VALUES (?, ?, ?)"),
                           {code, name, contact});
    }
    QString storedName(const QString& code)
    {
        return f->store()
            .scalar(QStringLiteral("SELECT MC FROM BM_GHS WHERE BM = ?"), {code})
            .toString();
    }
    // Counts the rows in the store, so 0 or 1 tells whether a change in the list has been written
    // yet.
    int stored(const QString& code)
    {
        return f->store()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM BM_GHS WHERE BM = ?"), {code})
            .toInt();
    }
    // Takes a row of the underlying model, not of the filtered view. A failing QVERIFY in here
    // returns only from this helper: the test is marked as failed but goes on.
    void edit(int row, const char* field, const QVariant& value)
    {
        RowTableModel& rows = list->rows();
        QVERIFY(rows.setData(rows.index(row, rows.fieldIndex(QString::fromLatin1(field))), value));
    }
    // Walks the filtered view and maps each shown row back to its model row, so the result has
    // both the filter and the order on screen.
    QStringList shownCodes() const
    {
        QStringList codes;
        const RowFilterModel& shown = list->shown();
        for (int r = 0; r < shown.rowCount(); ++r)
            codes << list->rows().value(shown.sourceRowOf(r), QStringLiteral("BM")).toString();
        return codes;
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"));
        // The two suppliers are added with the higher code first, so that the order test proves
        // sorting. Supplier 001 is not added here: the tests count on the fixture's store already
        // having it, which makes three.
        addSupplier(QStringLiteral("003"), QStringLiteral("金像相框厂"), QStringLiteral("王通"));
        addSupplier(QStringLiteral("002"), QStringLiteral("彩虹冲印"), QStringLiteral("李四"));
        list = std::make_unique<SupplierList>(f->dm(), f->dialogs);
        QVERIFY(list->open());
    }
    void cleanup()
    {
        list.reset();
        f.reset();
    }

    void opensInCodeOrderWithTheCount()
    {
        QCOMPARE(shownCodes(), (QStringList{"001", "002", "003"}));
        QCOMPARE(list->supplierCount(), 3);
        // The heading 合计欠款 belongs to the field ZHQK; the column is looked up by field name, so
        // its position does not matter.
        QCOMPARE(list->rows().column(list->rows().fieldIndex(QStringLiteral("ZHQK"))).title,
                 QStringLiteral("合计欠款"));
    }

    void theFilterLooksAtCodeAndName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        // The text may stand anywhere in the field: "02" is found at the end of 002, and 冲印 at the
        // end of 彩虹冲印.
        QTest::newRow("code") << "02" << QStringList{"002"};
        QTest::newRow("name") << "冲印" << QStringList{"002"};
        QTest::newRow("both") << "0" << QStringList{"001", "002", "003"};
        // 王通 is the contact of 003, so an empty result shows that the contact is left out of the
        // search.
        QTest::newRow("contact is not looked at") << "王通" << QStringList{};
        QTest::newRow("empty shows all") << "" << QStringList{"001", "002", "003"};
    }
    void theFilterLooksAtCodeAndName()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        list->setFilterText(text);
        QCOMPARE(shownCodes(), codes);
    }

    // Makes one edit, one insert and one removal, and checks that the store has none of them
    // before save and all of them after. The row numbers follow the code order: 0 is 001, 1 is
    // 002, 2 is 003.
    void changesWaitForTheSave()
    {
        edit(1, "MC", QStringLiteral("彩虹数码冲印"));
        const int added = list->insertRow();
        edit(added, "BM", QStringLiteral("004"));
        edit(added, "MC", QStringLiteral("新供货商"));
        // Moves the current row to 001, so that the row removed next is not the current one.
        QVERIFY(list->rows().setCurrentRow(0));
        list->rows().removeRows(2, 1); // "003"
        QCOMPARE(storedName(QStringLiteral("002")), QStringLiteral("彩虹冲印"));
        QCOMPARE(stored(QStringLiteral("004")), 0);
        QCOMPARE(stored(QStringLiteral("003")), 1);
        QCOMPARE(list->supplierCount(), 3);

        QVERIFY(list->save());
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(storedName(QStringLiteral("002")), QStringLiteral("彩虹数码冲印"));
        QCOMPARE(stored(QStringLiteral("004")), 1);
        QCOMPARE(stored(QStringLiteral("003")), 0);
        // One supplier was added and one removed, so 3 + 1 - 1 gives 3 again.
        QCOMPARE(list->supplierCount(), 3); // recounted
        QVERIFY(!list->rows().hasPendingChanges());
    }

    // The save writes row by row and stops at the first failure, without taking back what it has
    // already written. Here the edit of 002 is stored, the second 001 fails, and 005 is not
    // reached.
    void aFailingRowLeavesTheEarlierOnesWritten()
    {
        edit(1, "MC", QStringLiteral("彩虹数码冲印"));
        const int duplicate = list->insertRow();
        edit(duplicate, "BM", QStringLiteral("001"));
        edit(duplicate, "MC", QStringLiteral("重复"));
        const int later = list->insertRow();
        edit(later, "BM", QStringLiteral("005"));
        edit(later, "MC", QStringLiteral("后来"));

        QVERIFY(!list->save());
        QCOMPARE(f->dialogs.texts(),
                 QStringList{QStringLiteral("编码存在重复无法保存，请删除重复后重试")});
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
        QCOMPARE(f->dialogs.last().icon, UserDialogs::Icon::Warning);
        QCOMPARE(storedName(QStringLiteral("002")), QStringLiteral("彩虹数码冲印"));
        // The failed insert leaves the existing 001 with its own name.
        QCOMPARE(storedName(QStringLiteral("001")), QStringLiteral("通用供货商"));
        QCOMPARE(stored(QStringLiteral("005")), 0);
        // A written row counts as stored, while the failed one and those after it stay inserted.
        // The next save therefore picks up exactly what is left.
        QCOMPARE(list->rows().rowState(1), RowTableModel::RowState::Stored);
        QCOMPARE(list->rows().rowState(duplicate), RowTableModel::RowState::Inserted);
        QCOMPARE(list->rows().rowState(later), RowTableModel::RowState::Inserted);
        // The list holds five rows now, but the count stays at 3, the number of suppliers in the
        // store.
        QCOMPARE(list->supplierCount(), 3);

        // With a free code the second save writes both remaining rows, 006 and 005, which makes 3
        // + 2 = 5.
        edit(duplicate, "BM", QStringLiteral("006"));
        QVERIFY(list->save());
        QCOMPARE(stored(QStringLiteral("006")), 1);
        QCOMPARE(stored(QStringLiteral("005")), 1);
        QCOMPARE(list->supplierCount(), 5);
    }

    void closingAsksAboutPendingChanges_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("yes saves")
            << "007" << Answer::Yes << true << true << QStringList{QStringLiteral("保存成功！")};
        QTest::newRow("no discards") << "007" << Answer::No << true << false << QStringList{};
        QTest::newRow("cancel stays") << "007" << Answer::Cancel << false << false << QStringList{};
        // A save that fails keeps the window open and says why.
        QTest::newRow("yes, but a duplicate")
            << "002" << Answer::Yes << false << false
            << QStringList{QStringLiteral("编码存在重复无法保存，请删除重复后重试")};
    }
    void closingAsksAboutPendingChanges()
    {
        QFETCH(QString, code);
        QFETCH(Answer, answer);
        QFETCH(bool, closes);
        QFETCH(bool, written);
        QFETCH(QStringList, messages);
        // Without pending changes the window may close at once, and no question is asked.
        QVERIFY(list->confirmClose());
        QCOMPARE(f->dialogs.entries.size(), 0);

        const int added = list->insertRow();
        edit(added, "BM", code);
        edit(added, "MC", QStringLiteral("待保存"));
        // Queued only now, as the first confirmClose had nothing to ask; this answers the one
        // question that follows.
        f->dialogs.answers = {answer};
        QCOMPARE(list->confirmClose(), closes);
        QCOMPARE(f->dialogs.entries.first().kind, ScriptedUserDialogs::Kind::Question);
        QCOMPARE(f->dialogs.entries.first().text, QStringLiteral("当前还没有保存，是否现在保存？"));
        QCOMPARE(f->dialogs.entries.first().title, QStringLiteral("提示"));
        // texts() leaves out the question itself, so the rows for no and cancel expect an empty
        // list although a question was put.
        QCOMPARE(f->dialogs.texts(), messages);
        // Looked up by name and not by code, because in the duplicate case the code 002 is in the
        // store anyway.
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM BM_GHS WHERE MC = '待保存'"))
                     .toInt(),
                 written ? 1 : 0);
    }

    // The right is taken from the QXQT field of the logged-in employee: with QX-10 the export is
    // refused, with QX-18 it goes ahead.
    void exportNeedsTheRightAndWritesTheRowsShown()
    {
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('001', '张三', 'zs', 'QX-10,')"));
        f->loginAs(QStringLiteral("001"), QStringLiteral("张三"));
        QVERIFY(!list->exportRows(QStringLiteral("供货商信息")));
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("您没有导出权！")});

        // There is no second login after this update, so the export has to read the right from the
        // store when it is called.
        f->store().execute(QStringLiteral("UPDATE BM_YG SET QXQT = 'QX-18,' WHERE BM = '001'"));
        const QString file = f->folder().filePath(QStringLiteral("供货商信息.xlsx"));
        // Answers the save dialog with the target file.
        f->dialogs.textAnswers = {file};
        list->setFilterText(QStringLiteral("冲印"));
        QVERIFY(list->exportRows(QStringLiteral("供货商信息")));
        QCOMPARE(f->dialogs.last().title, QStringLiteral("另存为"));
        QVERIFY(QFile(file).size() > 0);
    }

    // A choice reaches the caller whose picker name and tag both match. Three receivers are
    // connected, so the test also sees that the other two get nothing.
    void thePickerDeliversToItsCaller()
    {
        SupplierPicker picker(f->dm(), f->dialogs);
        QObject caller;
        QVariantMap received;
        f->dm().pickerCallers().connect(SupplierPicker::pickerName(), QStringLiteral("TXSD"),
                                        &caller,
                                        [&received](const QVariantMap& row) { received = row; });
        QVariantMap elsewhere;
        f->dm().pickerCallers().connect(SupplierPicker::pickerName(), QStringLiteral("Tthd"),
                                        &caller,
                                        [&elsewhere](const QVariantMap& row) { elsewhere = row; });
        // The photo order's "TXSD" belongs to the member picker.
        QVariantMap member;
        // Connected without a picker name, so the same tag TXSD stands for a different caller than
        // the one above.
        f->dm().pickerCallers().connect(QStringLiteral("TXSD"), &caller,
                                        [&member](const QVariantMap& row) { member = row; });

        picker.setCallerTag(QStringLiteral("TXSD"));
        QVERIFY(picker.open());
        QCOMPARE(picker.rows().rowCount(), 3);
        QCOMPARE(picker.rows().currentRow(), 0);
        // The rows are in code order, so row 1 is 002.
        QVERIFY(picker.choose(1));
        QCOMPARE(received.value(QStringLiteral("BM")).toString(), QStringLiteral("002"));
        QCOMPARE(received.value(QStringLiteral("MC")).toString(), QStringLiteral("彩虹冲印"));
        QCOMPARE(received.value(QStringLiteral("LXR")).toString(), QStringLiteral("李四"));
        QVERIFY(elsewhere.isEmpty());
        QVERIFY(member.isEmpty());

        // Each showing reads afresh and empties the filter.
        picker.setFilterText(QStringLiteral("金像"));
        QCOMPARE(picker.shown().rowCount(), 1);
        // Added behind the picker's back after its first open, so only a fresh read can show it.
        addSupplier(QStringLiteral("009"), QStringLiteral("新到供货商"));
        picker.setCallerTag(QStringLiteral("Tthd"));
        QVERIFY(picker.open());
        QCOMPARE(picker.shown().filterText(), QString());
        // Four rows are shown, the three from before and 009. With the old filter 金像 still in
        // force there would be only one.
        QCOMPARE(picker.shown().rowCount(), 4);
        QVERIFY(picker.choose(3));
        QCOMPARE(elsewhere.value(QStringLiteral("BM")).toString(), QStringLiteral("009"));

        // No caller with the tag: the choice goes nowhere.
        picker.setCallerTag(QStringLiteral("TFKD"));
        // Nothing was connected under TFKD, and choose returns false when no caller took the row.
        QVERIFY(!picker.choose(0));
        QVERIFY(!picker.choose(-1));
    }

    // The list opened in init is not used here; the picker is created after the table is gone and
    // does its first read without it.
    void aPickerWithoutItsTableSaysSoAndStaysEmpty()
    {
        // Both branches leave no table named BM_GHS, so the read inside open fails on either
        // engine.
        if (m_engine == testsupport::Engine::Postgresql)
            f->store().execute(QStringLiteral("DROP TABLE BM_GHS"));
        else
            f->store().execute(QStringLiteral("ALTER TABLE BM_GHS RENAME TO BM_GHS_OLD"));
        SupplierPicker picker(f->dm(), f->dialogs);
        QVERIFY(!picker.open());
        QCOMPARE(picker.rows().rowCount(), 0);
        // The failure is reported once, as an error, and the picker is left without rows.
        QCOMPARE(f->dialogs.entries.size(), 1);
        QCOMPARE(f->dialogs.last().kind, ScriptedUserDialogs::Kind::Error);
    }
};

QINGHE_STORE_TEST(SupplierListTest)
#include "tst_supplier_list.moc"
