/*
 * Drives the sales return form step by step as a user would: new return, customer, product line,
 * note, then approval or a plain save. The items come from approved orders, or from the studio's
 * member and product lists when there are none. One form and one message keeper serve the whole
 * run, and a step that reports failure ends it with the text kept last.
 */
#include "photoorders/demo_returns.h"

#include "foundation/data_module.h"
#include "foundation/store.h"
#include "foundation/user_dialogs.h"
#include "photoorders/sales_return.h"

namespace {

// No one is at the screen: the messages are kept, a failure names the last one.
class KeptMessages : public UserDialogs
{
public:
    void message(const QString& text, const QString&, Icon) override { last = text; }
    void error(const QString& text) override { last = text; }
    // A step that asks for confirmation takes its No branch, since nobody can answer.
    Answer askQuestion(const Question&) override { return Answer::No; }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }

    QString last;
};

struct Item
{
    QString member;
    QString product;
};

constexpr int Returns = 4;

QList<Item> itemsOfApprovedOrders(Store& store)
{
    QList<Item> items;
    QStringList orders;
    QSqlQuery q = store.exec(
        QStringLiteral("SELECT z.ID, z.KHBM, m.SPBM FROM XSD_ZB z JOIN XSD_MX m ON m.ID = z.ID "
                       "WHERE z.SH = 'T' AND z.KHBM <> '999' AND m.SPBM <> '' "
                       "ORDER BY z.ID, m.LINE_NO"));
    // The rows come sorted by order and line, so the item taken is the order's first line with a
    // product. Fewer than four orders simply give a shorter list.
    while (q.next() && items.size() < Returns) {
        const QString order = q.value(0).toString();
        if (orders.contains(order))
            continue; // one item of each order
        orders << order;
        items.append({q.value(1).toString(), q.value(2).toString()});
    }
    return items;
}

QList<Item> itemsOfTheStudio(Store& store)
{
    QStringList members, products;
    QSqlQuery m = store.exec(QStringLiteral("SELECT BM FROM BM_KH WHERE BM <> '999' ORDER BY BM"));
    while (m.next() && members.size() < Returns)
        members << m.value(0).toString();
    QSqlQuery p =
        store.exec(QStringLiteral("SELECT BM FROM BM_SP WHERE SLHS = ? ORDER BY BM"), {true});
    while (p.next() && products.size() < Returns)
        products << p.value(0).toString();
    QList<Item> items;
    // Products are reused when they run out: with four members and three products the fourth
    // member gets product 3 % 3 = 0, the first. Testing for an empty product list before the body
    // also keeps the modulo from dividing by zero.
    for (int i = 0; i < members.size() && !products.isEmpty(); ++i)
        items.append({members[i], products[i % products.size()]});
    return items;
}

} // namespace

namespace demo_returns {

QStringList add(TDM_CS& dm)
{
    QList<Item> items = itemsOfApprovedOrders(dm.store());
    if (items.isEmpty())
        items = itemsOfTheStudio(dm.store());

    // Declared before the form, and so destroyed after it, because the form is created with a
    // reference to it.
    KeptMessages messages;
    SalesReturnRules* rules = nullptr;
    auto form = SalesReturnRules::createForm(dm, messages, &rules);
    // The keeper is captured by reference, so the exception carries the text present when the step
    // fails, not the one at this point.
    const auto fail = [&messages](const char* step) {
        throw StoreError(QStringLiteral("%1：%2").arg(QString::fromUtf8(step), messages.last));
    };

    QStringList made;
    for (int i = 0; i < items.size(); ++i) {
        if (!rules->newReturn(*form))
            fail("新增销售退货单");
        rules->customerPicked(*form, items[i].member);
        if (!form->addProductLine(items[i].product))
            fail("选择商品");
        form->setHeader(QStringLiteral("BZ"), QString::fromUtf8("顾客退回"));
        if (i == 0) {
            // Half refunded now, the rest owed to the member.
            rules->refundEntered(*form);
            // ZJE is read after the product line is in, as the total depends on it; a total of
            // 99.00 is refunded with 49.50.
            const Decimal half = form->headerDecimal(QStringLiteral("ZJE")) / Decimal::fromInt(2);
            rules->refundChanged(*form, half.roundedToCents().format(QStringLiteral("0.00")));
        }
        // With four items the first three are approved and the fourth is only saved. A single item
        // is therefore saved without approval, though its half refund is still entered.
        const bool approve = i + 1 < items.size();
        if (approve ? !form->Shtg(true) : !form->bc())
            fail(approve ? "审核通过" : "保存");
        made << form->number();
    }
    return made;
}

} // namespace demo_returns
