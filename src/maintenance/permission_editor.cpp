/*
 * Turns the rights strings of an employee's row into tick lists and back. select fills the ticks
 * from the row with the given name, the window changes them through the tick references, and save
 * builds the strings from the ticks and writes them with an audit row. save works on the name
 * select last found, so a selection has to come first. Menu numbers start at 1, while the tick
 * lists are stored from index 0.
 */
#include "maintenance/permission_editor.h"

#include "foundation/audit_trail.h"
#include "foundation/command_table.h"
#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"

namespace {
const QString kTitle = QStringLiteral("提示");
}

PermissionEditor::PermissionEditor(TDM_CS& dataModule, UserDialogs& dialogs)
    : m_dm(dataModule), m_dialogs(dialogs)
{
    // Sizes the lists before a selection exists; select and menuString index them by the item's
    // place in its menu.
    for (int menu = 1; menu <= commands::guardedMenus; ++menu)
        m_menuTicks[menu - 1] = QList<bool>(commands::menu(menu).size(), false);
    m_rights = QList<bool>(rightTokens().size(), false);
}

QStringList PermissionEditor::menuLines(int menu)
{
    QStringList lines;
    for (const MenuCommand& item : commands::menu(menu)) {
        QString caption = item.separator ? QStringLiteral("-") : item.caption;
        // "销售(&S)" has the mark at index 2 and becomes "销售"; with the mark at index 0 or 1 the
        // caption stays whole.
        const qsizetype cut = caption.indexOf(QLatin1String("(&"));
        if (cut >= 2)
            caption = caption.left(cut);
        lines << caption;
    }
    return lines;
}

QStringList PermissionEditor::rightCaptions()
{
    // Position i here belongs to token i of rightTokens: the first caption is "10", the last "18".
    // Both lists have to change together.
    return {QStringLiteral("成本查看、管理权"),
            QStringLiteral("查看库存明细中库存金额"),
            QStringLiteral("单据反审核权"),
            QStringLiteral("清空商品资料权"),
            QStringLiteral("修改商品价格权"),
            QStringLiteral("修改积分权"),
            QStringLiteral("销售单重复打印权"),
            QStringLiteral("修改单号权"),
            QStringLiteral("导出权")};
}

QStringList PermissionEditor::rightTokens()
{
    QStringList tokens;
    for (int t = 10; t <= 18; ++t)
        tokens << QString::number(t);
    return tokens;
}

bool PermissionEditor::loadEmployees()
{
    m_employees.clear();
    try {
        QSqlQuery q = m_dm.store().exec(QStringLiteral("SELECT MC FROM BM_YG ORDER BY BM"));
        while (q.next())
            if (!q.value(0).toString().isEmpty())
                m_employees << q.value(0).toString();
    } catch (const StoreError&) {
        // A failed read drops the names already collected, so it ends in the same message as an
        // empty list.
        m_employees.clear();
    }
    if (m_employees.isEmpty()) {
        m_dialogs.inform(QStringLiteral("请在“基础资料-员工资料”中输入至少一个有姓名的员工"),
                         kTitle);
        return false;
    }
    return true;
}

void PermissionEditor::select(const QString& name)
{
    // Clearing first means that an unknown name leaves no selection and no ticks, and save then
    // refuses.
    m_selected.clear();
    m_rights.fill(false);
    for (auto& ticks : m_menuTicks)
        ticks.fill(false);
    const auto row = m_dm.store().firstRow(
        QStringLiteral("SELECT QX1, QX2, QX3, QX4, QXQT FROM BM_YG WHERE MC = ? ORDER BY BM"),
        {name});
    if (!row)
        return;
    m_selected = name;
    const QString other = row->value(4).toString();
    const QStringList tokens = rightTokens();
    // A plain text search: "QX-10,12," ticks the boxes of "10" and "12".
    for (int i = 0; i < tokens.size(); ++i)
        m_rights[i] = other.contains(tokens[i]);
    // An empty menu string ticks the whole menu. For that reason menuString writes "null" when
    // nothing is ticked: it is not empty, so it is searched for tokens instead.
    for (int menu = 1; menu <= commands::guardedMenus; ++menu) {
        const QString menuString = row->value(menu - 1).toString();
        const QList<MenuCommand> items = commands::menu(menu);
        for (int p = 0; p < items.size(); ++p)
            m_menuTicks[menu - 1][p] =
                menuString.isEmpty() || menuString.contains(items[p].token());
    }
}

QString PermissionEditor::menuString(int menu) const
{
    QString s;
    const QList<MenuCommand> items = commands::menu(menu);
    for (int p = 0; p < items.size(); ++p)
        if (m_menuTicks[menu - 1][p])
            s += items[p].token();
    return s.isEmpty() ? QStringLiteral("null") : s;
}

QString PermissionEditor::otherPermissionsString() const
{
    // With the first and third boxes ticked this gives "QX-10,12,"; with none ticked, "QX-".
    QString s = QStringLiteral("QX-");
    const QStringList tokens = rightTokens();
    for (int i = 0; i < tokens.size(); ++i)
        if (m_rights[i])
            s += tokens[i] + u',';
    return s;
}

bool PermissionEditor::save()
{
    if (m_selected.isEmpty()) {
        m_dialogs.inform(QStringLiteral("请选择员工"), kTitle);
        return false;
    }
    try {
        // One statement, so a failure never leaves half of the strings written;
        // the log's row with it.
        Transaction tx(m_dm.store());
        m_dm.store().execute(
            QStringLiteral(
                "UPDATE BM_YG SET QX1 = ?, QX2 = ?, QX3 = ?, QX4 = ?, QXQT = ? WHERE MC = ?"),
            {menuString(1), menuString(2), menuString(3), menuString(4), otherPermissionsString(),
             m_selected});
        audit_trail::record(m_dm, {audit_trail::kind::permissions, {}, {},
                                   QStringLiteral("员工 %1：其它权限 %2")
                                       .arg(m_selected, otherPermissionsString())});
        tx.commit();
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        return false;
    }
    m_dialogs.inform(QStringLiteral("保存成功！"), kTitle);
    select(m_selected);
    return true;
}
