#pragma once
// The fixed data set of the query tests: members, photo orders with their
// lines, purchases, returns, stock-takes, vouchers, income, expenses,
// top-ups and redemptions around the fixed day 2026-06-15.

#include "support/studio_fixture.h"

#include <QDate>
#include <QVariantMap>

namespace querytest {

inline const QDate Today{2026, 6, 15};

/// One row into a table; the keys are the table's columns.
void insert(StudioFixture& f, const QString& table, const QVariantMap& values);

/// Writes the whole data set.
void addDataSet(StudioFixture& f);

} // namespace querytest
