/*
 * Adds to the document window a button that runs StockTakeRules::generate() and a check box whose
 * state is passed along. The button is enabled only while a loaded document is unapproved.
 * Approval changes and header refreshes both end in approvalShown(), the one place that sets this
 * state.
 */
#include "purchasing/ui/tpdd.h"

#include "foundation/ui/data_grid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

namespace {

DocumentWindow::Tags stockTakeTags()
{
    DocumentWindow::Tags tags;
    tags.products = QStringLiteral("tpdd");
    return tags;
}

} // namespace

Tpdd::Tpdd(WindowHost& main, DocumentPickers pickers, QWidget* parent)
    : DocumentWindow(main, std::make_unique<StockTakeRules>(), StockTakeRules::type(),
                     stockTakeTags(), std::move(pickers), parent)
{
    setProductPanelCaptions(QStringLiteral("快捷选择："), QStringLiteral("选 择"));
    grid()->setAlternatingRowColors(true);
    m_generate = new QPushButton(QStringLiteral("生 成"), this);
    m_generate->setObjectName(QStringLiteral("BitBtn2"));
    m_generate->setAutoDefault(false);
    m_zeroStock = new QCheckBox(QStringLiteral("含库存为零商品"), this);
    m_zeroStock->setObjectName(QStringLiteral("CheckBox3"));
    connect(m_generate, &QPushButton::clicked, this,
            [this] { form().rules<StockTakeRules>().generate(form(), m_zeroStock->isChecked()); });
    // Called by hand because the base constructor cannot reach this class's override; it must come
    // after m_generate is created.
    approvalShown(form().isApproved());
}

void Tpdd::arrangeHeader(HeaderBoxes& header)
{
    // The base fills its header first; the two widgets then join row 0.
    DocumentWindow::arrangeHeader(header);
    header.grid.addWidget(m_generate, 0, 4);
    header.grid.addWidget(m_zeroStock, 0, 5);
}

void Tpdd::approvalShown(bool approved)
{
    if (m_generate) // off until a document that is not approved is loaded
        m_generate->setEnabled(!approved && form().hasDocument());
}

void Tpdd::headerShown()
{
    approvalShown(form().isApproved());
}
