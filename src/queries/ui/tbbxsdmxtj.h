#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "queries/product_ranking.h"

#include <QWidget>

class DataGrid;
class QDateEdit;
class QRadioButton;
class WindowHost;

/// "商品销售排行": a child window filling the work area, the dates and the
/// ranking buttons above the grid, the commands below it. The rules are
/// ProductRanking's.
class Tbbxsdmxtj : public QWidget
{
    Q_OBJECT
public:
    Tbbxsdmxtj(TDM_CS& dataModule, WindowHost& host, QWidget* parent = nullptr);

    ProductRanking& ranking() { return m_ranking; }
    DataGrid* grid() const { return m_grid; }
    QDateEdit* fromDate() const { return m_from; }
    QDateEdit* toDate() const { return m_to; }
    /// "销售金额排行", "销售数排行", "销售利润排行".
    QRadioButton* rankButton(ProductRanking::Measure measure) const;
    /// "汇总[&H]".
    void query();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    WindowHost& m_host;
    WidgetUserDialogs m_dialogs;
    ProductRanking m_ranking;
    DataGrid* m_grid = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QRadioButton* m_byAmount = nullptr;
    QRadioButton* m_byQuantity = nullptr;
    QRadioButton* m_byProfit = nullptr;
    bool m_placed = false;
};
