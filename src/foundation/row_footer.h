#pragma once

#include "foundation/decimal.h"
#include "foundation/row_filter_model.h"

#include <QObject>
#include <vector>

/// The footer row of a list: per column a fixed text, a count of rows or
/// the exact sum of a number column, as its GridFooter says. Sums and counts
/// cover the rows the filter lets through (or every row read, when the
/// footer says so) and follow every change of the rows. The values are
/// worked out when asked for, once per change; a new filter text only
/// sums the rows it lets through.
class RowFooter : public QObject
{
    Q_OBJECT
public:
    explicit RowFooter(RowFilterModel* shown, QObject* parent = nullptr);

    RowFilterModel* shownRows() const { return m_shown; }

    /// The text under a column ("" when its footer shows nothing).
    QString text(int column) const;
    /// The sum of a column over the shown rows, or over every row read.
    Decimal sum(int column, bool allRows = false) const;
    int count(bool allRows = false) const;

signals:
    /// The footer's texts may have changed; ask again.
    void changed();

private:
    void invalidateShown();
    void invalidateAll();
    void compute() const;

    RowFilterModel* m_shown;
    mutable bool m_shownDirty = true; ///< the rows shown changed
    mutable bool m_allDirty = true;   ///< the rows themselves changed
    mutable std::vector<Decimal> m_shownSums;
    mutable std::vector<Decimal> m_allSums;
};
