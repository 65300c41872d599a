// The menus of the main window: every item at its position with its token,
// and the rules that enable them.
#include "foundation/command_table.h"
#include "foundation/menu_permissions.h"
#include "support/test_registry.h"

#include <QTest>

class CommandTableTest : public QObject
{
    Q_OBJECT
private slots:
    void everyMenuItemAtItsPosition()
    {
        // Captions in menu order; "-" stands for a separator.
        const QStringList expected[] = {
            {"初始化", "软件升级", "账套升级", "-", "账套备份", "账套恢复", "压缩修复", "导入导出",
             "权限设置", "系统设置", "-", "修改密码", "屏幕保护", "操作日志"},
            {"公司信息",     "员工资料",   "供货商",       "-",        "会员级别",
             "会员资料",     "生日提醒",   "客户流失提醒", "-",        "商品类别",
             "商品资料",     "套系名称",   "套系明细",     "积分商品", "-",
             "收支项目资料", "会员充值单", "兑现积分",     "-",        "拍摄提醒",
             "取件提醒",     "婚期提醒"},
            {"照相取件", "-", "采购入库单", "采购退货单", "销售退货单", "-", "盘点单", "-",
             "收款单", "付款单", "-", "其它收入单", "费用支出单", "-", "短信群发"},
            {"库存明细",
             "利润查询",
             "现金日报",
             "-",
             "采购入库单查询",
             "采购退货单查询",
             "预约单查询",
             "照相取件单查询",
             "完成进度查询",
             "照相取件业绩汇总",
             "销售退货单查询",
             "盘点单查询",
             "收款单查询",
             "付款单查询",
             "其它收入单查询",
             "费用支出单查询",
             "-",
             "采购入库明细",
             "采购退货明细",
             "照相取件明细",
             "销售退货明细",
             "收款明细",
             "付款明细",
             "充值单查询",
             "积分兑现查询",
             "商品销售排行",
             "交班结账"},
            {"操作手册", "关于", "退出"},
        };
        const QStringList titles{"系统维护", "基础资料", "业务管理", "业务报表", "帮助"};
        for (int m = 1; m <= 5; ++m) {
            QCOMPARE(commands::menuTitle(m), titles[m - 1]);
            QStringList captions;
            for (const MenuCommand& item : commands::menu(m)) {
                QCOMPARE(item.separator, item.caption == QLatin1String("-"));
                captions << item.caption;
            }
            QCOMPARE(captions, expected[m - 1]);
        }
    }

    void tokens_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("token");
        QTest::newRow("first of menu 1") << "initialization"
                                         << "110,";
        QTest::newRow("import export") << "importExport"
                                       << "117,";
        QTest::newRow("screen saver") << "screenSaver"
                                      << "122,";
        QTest::newRow("company") << "company"
                                 << "210,";
        QTest::newRow("members") << "members"
                                 << "215,";
        QTest::newRow("position 21 of menu 2") << "weddingReminder"
                                               << "231,";
        QTest::newRow("photo order") << "photoOrder"
                                     << "310,";
        QTest::newRow("bulk sms") << "bulkSms"
                                  << "324,";
        QTest::newRow("stock list") << "stockList"
                                    << "410,";
        QTest::newRow("ranking") << "salesRanking"
                                 << "435,";
        QTest::newRow("cash-up, added last") << "shiftCashUp"
                                             << "436,";
    }
    void tokens()
    {
        QFETCH(QString, id);
        QFETCH(QString, token);
        const MenuCommand* item = commands::find(id);
        QVERIFY(item);
        QCOMPARE(item->token(), token);
    }

    void onlyImportExportStartsHidden()
    {
        QStringList hidden;
        for (const MenuCommand& item : commands::all())
            if (item.hiddenUntilRevealed)
                hidden << item.id;
        QCOMPARE(hidden, QStringList{QStringLiteral("importExport")});
    }

    void itemEnabled_data()
    {
        QTest::addColumn<QString>("menuString");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty string allows all") << ""
                                                 << "213,"
                                                 << "001" << true;
        QTest::newRow("null allows nothing") << "null"
                                             << "210,"
                                             << "001" << false;
        QTest::newRow("listed token") << "210,215,"
                                      << "215,"
                                      << "001" << true;
        QTest::newRow("unlisted token") << "210,215,"
                                        << "211,"
                                        << "001" << false;
        QTest::newRow("found out of order") << "114,110,"
                                            << "110,"
                                            << "001" << true;
        QTest::newRow("administrator with null") << "null"
                                                 << "110,"
                                                 << "000" << true;
        QTest::newRow("administrator unlisted") << "210,"
                                                << "231,"
                                                << "000" << true;
    }
    void itemEnabled()
    {
        QFETCH(QString, menuString);
        QFETCH(QString, token);
        QFETCH(QString, employee);
        QFETCH(bool, enabled);
        QCOMPARE(menu_permissions::itemEnabled(menuString, token, employee), enabled);
    }
};

QINGHE_TEST(CommandTableTest)
#include "tst_command_table.moc"
