#pragma once

#include "foundation/table_printer.h"

class TDM_CS;

/// The data module's table print: the quick table report of the rows,
/// shown by the data module's report presenter (nothing without one).
class ReportTablePrinter : public TablePrinter
{
public:
    explicit ReportTablePrinter(TDM_CS& dataModule) : m_dm(dataModule) {}

    void printTable(const QString& title, const QString& header, const QString& footerPrefix,
                    int headerAlignment, int titleAlignment, bool landscape, int paperSize,
                    const ReportDataset& rows) override;

private:
    TDM_CS& m_dm;
};
