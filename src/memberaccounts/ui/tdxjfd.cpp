/*
 * Fits the shared document window to points redemption: the base gets the rules and the picker
 * tags, and two points boxes are added. A gift chosen in the picker goes into a line of the form,
 * and headerShown refreshes both boxes from the rules and the document header.
 */
#include "memberaccounts/ui/tdxjfd.h"

#include "foundation/data_module.h"
#include "foundation/picker_callers.h"
#include "foundation/ui/window_host.h"
#include "masterdata/points_product_picker.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

DocumentWindow::Tags tags()
{
    DocumentWindow::Tags t;
    // The gifts come through the points-product picker (below), under its own name.
    t.products = QStringLiteral("tdxjfd");
    t.counterpart = QString::fromLatin1(PointsRedemptionRules::PickerTag);
    t.counterpartPicker = QString(); // the member picker
    t.counterpartLabel = QStringLiteral("客    户：");
    return t;
}

QString pointsText(const std::optional<Decimal>& points)
{
    return points ? points->format(QStringLiteral("#0.##")) : QString();
}

} // namespace

TDXJFD::TDXJFD(WindowHost& main, DocumentPickers pickers, QWidget* parent)
    : DocumentWindow(main, std::make_unique<PointsRedemptionRules>(), PointsRedemptionRules::type(),
                     tags(), std::move(pickers), parent)
{
    hideProductSelection();
    m_redeemable = new QLineEdit(this);
    m_redeemable->setObjectName(QStringLiteral("Edit_kdhjf"));
    m_redeemable->setReadOnly(true);
    m_redeemable->setFocusPolicy(Qt::ClickFocus);
    m_redeemable->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_redeemable->setMaximumWidth(110);
    m_redeemableLabel = new QLabel(QStringLiteral("可兑换积分："), this);
    // Set last of the added widgets, so a non-null m_points tells headerShown that the redeemable
    // box exists too.
    m_points = addAmountBox(QStringLiteral("总积分："), "BCJF", false);

    // A gift chosen in the points-product picker goes into the current line.
    main.dataModule().pickerCallers().connect(
        PointsProductPicker::pickerName(), QString::fromLatin1(PointsRedemptionRules::PickerTag),
        this, [this](const QVariantMap& row) {
            // A negative row means no line is current, so a new one is inserted; if that also
            // gives a negative row, the choice is dropped. With row 2 current the gift goes into
            // row 2.
            int current = form().lines().currentRow();
            if (current < 0)
                current = form().insertLine();
            if (current >= 0)
                form().setLineProduct(current, row.value(QStringLiteral("BM")).toString());
        });
    // Fills the boxes for the first time, as headerShown returns early until they exist.
    headerShown();
}

void TDXJFD::headerShown()
{
    if (!m_points)
        return;
    m_redeemable->setText(pointsText(rules().redeemablePoints()));
    // A null total gives an empty box, so it can be told from a document of zero points.
    m_points->setText(form().header(QStringLiteral("BCJF")).isNull()
                          ? QString()
                          : pointsText(form().headerDecimal(QStringLiteral("BCJF"))));
}

void TDXJFD::arrangeHeader(HeaderBoxes& header)
{
    // The base arranges its own boxes first; the additions take columns 6 and 7 of the top row.
    DocumentWindow::arrangeHeader(header);
    header.grid.addWidget(m_redeemableLabel, 0, 6);
    header.grid.addWidget(m_redeemable, 0, 7);
}

// A work area of 1920 × 1040 gives a window of 1914 × 1036.
QSize TDXJFD::openingSize(const QSize& workArea) const
{
    // The work area less 6 pixels across and 4 down.
    return workArea - QSize(6, 4);
}
