/*
 * Configures the shared list window for product categories and adds a button that runs
 * CategoryList::applyPointsRules().
 */
#include "masterdata/ui/tbm_splb.h"

#include <QHBoxLayout>
#include <QPushButton>

// The base class is constructed before m_list, so dialogs() can already be passed to the new
// CategoryList.
TBM_SPLB::TBM_SPLB(TDM_CS& dataModule, QWidget* parent)
    : MasterListWindow(parent), m_list(new CategoryList(dataModule, dialogs(), this))
{
    Layout layout;
    layout.objectName = QStringLiteral("TBM_SPLB");
    layout.title = QStringLiteral("商品类别");
    layout.navigator = RowNavigator::Insert | RowNavigator::Delete;
    layout.size = QSize(540, 345);
    build(m_list, layout);

    auto* rules = new QPushButton(QStringLiteral("统一修改积分规则"), this);
    rules->setObjectName(QStringLiteral("BitBtn_tyxg"));
    rules->setAutoDefault(false);
    filterRow()->addWidget(rules);
    connect(rules, &QPushButton::clicked, m_list, &CategoryList::applyPointsRules);
}
