#pragma once

class QString;
class ReportDataset;

/// Lays rows out as a ruled table and shows it in the preview. The data
/// module's PrintTable hands its work to this; the reports floor provides
/// it, so the data module needs no report code of its own.
class TablePrinter
{
public:
    virtual ~TablePrinter() = default;

    /// The arguments as PrintTable's: alignments 0 left, 1 centre, else
    /// right; paper code 9 = A4.
    virtual void printTable(const QString& title, const QString& header,
                            const QString& footerPrefix, int headerAlignment, int titleAlignment,
                            bool landscape, int paperSize, const ReportDataset& rows) = 0;
};
