/*
 * Puts together the supplier window: it creates the list and a read-only count box, describes the
 * toolbar and filter row to the base class, and adds the count to that row.
 */
#include "masterdata/ui/tbm_ghs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TBM_GHS::TBM_GHS(TDM_CS& dataModule, QWidget* parent)
    : MasterListWindow(parent), m_list(new SupplierList(dataModule, dialogs(), this))
{
    m_count = new QLineEdit(this);
    m_count->setObjectName(QStringLiteral("Edit_sl"));
    m_count->setReadOnly(true);
    m_count->setFocusPolicy(Qt::ClickFocus);
    m_count->setFixedWidth(80);
    // Connected before build(), so that a count sent during it is not missed.
    connect(m_list, &SupplierList::supplierCountChanged, m_count,
            [this](int count) { m_count->setText(QString::number(count)); });

    Layout layout;
    layout.objectName = QStringLiteral("TBM_GHS");
    layout.title = QStringLiteral("供货商信息");
    layout.exportButton = true;
    layout.filterBox = true;
    layout.navigator = RowNavigator::All;
    build(m_list, layout);

    auto* label = new QLabel(QStringLiteral("客户数量："), this);
    label->setObjectName(QStringLiteral("Label_sl"));
    // Positions 2 and 3 put the pair behind the row's first two items.
    filterRow()->insertWidget(2, label);
    filterRow()->insertWidget(3, m_count);
}
