/*
 * Defines the five menus as one nested table and flattens it into the list that every lookup here
 * reads. The list is built on the first call of all() and then shared; menu() copies one menu out
 * of it, while find() returns a pointer into it. Tokens are computed from menu and position, so
 * the order of the rows is itself data: inserting, moving or removing a row changes the tokens of
 * rows behind it in that menu, and permissions stored under the old tokens would then mean other
 * items.
 */
#include "foundation/command_table.h"

namespace {

// A row names neither its menu nor its position; build derives both from where the row stands.
struct Row
{
    const char* id; // nullptr: separator
    const char* caption;
    bool hidden = false;
    // Rows are filled by position, so setting this flag means writing out hidden as well, as
    // "shiftCashUp" does with false, true.
    bool everyone = false;
};

QList<MenuCommand> build()
{
    // Separators and hidden rows take up a position too: "backup" stands at index 4, behind a
    // separator, and so has the token "114,".
    const QList<QList<Row>> menus{
        {
            {"initialization", "初始化"},
            {"softwareUpgrade", "软件升级"},
            {"accountSetUpgrade", "账套升级"},
            {nullptr, "-"},
            {"backup", "账套备份"},
            {"restore", "账套恢复"},
            {"compact", "压缩修复"},
            {"importExport", "导入导出", true},
            {"permissions", "权限设置"},
            {"systemSettings", "系统设置"},
            {nullptr, "-"},
            {"changePassword", "修改密码"},
            {"screenSaver", "屏幕保护"},
            {"operationsLog", "操作日志"},
        },
        {
            {"company", "公司信息"},
            {"employees", "员工资料"},
            {"suppliers", "供货商"},
            {nullptr, "-"},
            {"memberLevels", "会员级别"},
            {"members", "会员资料"},
            {"birthdayReminder", "生日提醒"},
            {"churnReminder", "客户流失提醒"},
            {nullptr, "-"},
            {"productCategories", "商品类别"},
            {"products", "商品资料"},
            {"packages", "套系名称"},
            {"packageContents", "套系明细"},
            {"pointsProducts", "积分商品"},
            {nullptr, "-"},
            {"incomeExpenseItems", "收支项目资料"},
            {"memberTopUp", "会员充值单"},
            {"pointsRedemption", "兑现积分"},
            {nullptr, "-"},
            {"shootingReminder", "拍摄提醒"},
            {"pickupReminder", "取件提醒"},
            {"weddingReminder", "婚期提醒"},
        },
        {
            {"photoOrder", "照相取件"},
            {nullptr, "-"},
            {"purchaseReceipt", "采购入库单"},
            {"purchaseReturn", "采购退货单"},
            {"salesReturn", "销售退货单"},
            {nullptr, "-"},
            {"stockTake", "盘点单"},
            {nullptr, "-"},
            {"receiptVoucher", "收款单"},
            {"paymentVoucher", "付款单"},
            {nullptr, "-"},
            {"otherIncome", "其它收入单"},
            {"expense", "费用支出单"},
            {nullptr, "-"},
            {"bulkSms", "短信群发"},
        },
        {
            {"stockList", "库存明细"},
            {"profitQuery", "利润查询"},
            {"cashDailyReport", "现金日报"},
            {nullptr, "-"},
            {"purchaseReceiptQuery", "采购入库单查询"},
            {"purchaseReturnQuery", "采购退货单查询"},
            {"appointmentQuery", "预约单查询"},
            {"photoOrderQuery", "照相取件单查询"},
            {"progressQuery", "完成进度查询"},
            {"performanceSummary", "照相取件业绩汇总"},
            {"salesReturnQuery", "销售退货单查询"},
            {"stockTakeQuery", "盘点单查询"},
            {"receiptVoucherQuery", "收款单查询"},
            {"paymentVoucherQuery", "付款单查询"},
            {"otherIncomeQuery", "其它收入单查询"},
            {"expenseQuery", "费用支出单查询"},
            {nullptr, "-"},
            {"purchaseReceiptLines", "采购入库明细"},
            {"purchaseReturnLines", "采购退货明细"},
            {"photoOrderLines", "照相取件明细"},
            {"salesReturnLines", "销售退货明细"},
            {"receiptVoucherLines", "收款明细"},
            {"paymentVoucherLines", "付款明细"},
            {"topUpQuery", "充值单查询"},
            {"redemptionQuery", "积分兑现查询"},
            {"salesRanking", "商品销售排行"},
            {"shiftCashUp", "交班结账", false, true},
        },
        {
            {"manual", "操作手册"},
            {"about", "关于"},
            {"exit", "退出"},
        },
    };
    QList<MenuCommand> all;
    for (int m = 0; m < menus.size(); ++m) {
        for (int p = 0; p < menus[m].size(); ++p) {
            const Row& row = menus[m][p];
            MenuCommand c;
            c.id = row.id ? QString::fromLatin1(row.id) : QString();
            // Menus count from 1 and positions from 0; token() and menuTitle() rely on this.
            c.menu = m + 1;
            c.position = p;
            c.caption = QString::fromUtf8(row.caption);
            // The missing id makes a separator, not the "-" caption.
            c.separator = row.id == nullptr;
            c.hiddenUntilRevealed = row.hidden;
            c.openToEveryone = row.everyone;
            all << c;
        }
    }
    return all;
}

} // namespace

QString MenuCommand::token() const
{
    return commands::token(menu, position);
}

namespace commands {

QString token(int menu, int position)
{
    // Adding 10 gives every position up to 89 exactly two digits: menu 1, position 0 is "110," and
    // menu 4, position 26 is "436,". The comma marks the end of a token when several are joined in
    // one text.
    return QString::number(menu) + QString::number(position + 10).rightJustified(2, u'0') + u',';
}

const QList<MenuCommand>& all()
{
    // The list lives until the program ends and is never changed after building, so pointers
    // handed out by find() stay valid.
    static const QList<MenuCommand> table = build();
    return table;
}

QList<MenuCommand> menu(int menu)
{
    // A menu number with no items gives an empty list.
    QList<MenuCommand> items;
    for (const MenuCommand& c : all())
        if (c.menu == menu)
            items << c;
    return items;
}

const MenuCommand* find(const QString& id)
{
    // Separators all have an empty id; without the test, looking up an empty id would return the
    // first of them. The first match wins, so ids must be unique across the menus.
    for (const MenuCommand& c : all())
        if (!c.separator && c.id == id)
            return &c;
    return nullptr;
}

QString menuTitle(int menu)
{
    static const char* const titles[] = {"系统维护", "基础资料", "业务管理", "业务报表", "帮助"};
    // The bound 5 and the titles must grow together with the table in build(). Any other number
    // gives an empty title.
    return menu >= 1 && menu <= 5 ? QString::fromUtf8(titles[menu - 1]) : QString();
}

} // namespace commands
