#pragma once

#include "foundation/row_filter_model.h"
#include "foundation/row_footer.h"
#include "foundation/row_table_model.h"
#include "queries/query_member.h"
#include "reports/engine/report_data.h"

#include <QDate>
#include <QObject>
#include <functional>
#include <memory>

class TDM_CS;
class UserDialogs;

/// Opens a stored document: runs the document window's command, then writes
/// the number into that window's number box.
using DocumentOpener = std::function<void(const QString& command, const QString& number)>;

/// The logic of a window of the document query family: the date range, the
/// condition boxes, "汇总[&H]", the filter over the rows fetched, the footer,
/// opening a row's document, export, template design data and print.
///
/// A query that fails leaves the rows of the last one in place: they are
/// read into a second list, which replaces the shown one only when the
/// statement ran. rowsReplaced() tells the window to show the new list.
class DocumentQuery : public QObject
{
    Q_OBJECT
public:
    DocumentQuery(TDM_CS& dataModule, UserDialogs& dialogs, QueryMember member,
                  QObject* parent = nullptr);
    ~DocumentQuery() override;

    const QueryMember& member() const { return m_member; }

    RowTableModel& rows() { return *m_current->rows; }
    RowFilterModel& shown() { return *m_current->shown; }
    RowFooter& footer() { return *m_current->footer; }

    /// Withholds the cost and margin columns from an employee without "10".
    void applyRights();

    // --- Conditions ---------------------------------------------------------
    QDate fromDate() const { return m_from; }
    QDate toDate() const { return m_to; }
    void setDates(const QDate& from, const QDate& to);
    /// Both dates to today, as on every showing of the window.
    void setDatesToToday();
    int dateBasis() const { return m_basis; }
    void setDateBasis(int index);
    /// The chosen item of each box, in the member's order.
    int choice(int box) const { return m_choices.value(box); }
    void setChoice(int box, int index);
    /// The box of that object name, or -1.
    int boxIndex(const QString& name) const;
    bool setChoice(const QString& boxName, const QString& text);

    /// The values of the member's fixed condition (the progress query's number).
    void setFixedValues(const QVariantList& values) { m_member.fixedValues = values; }

    /// The statement "汇总[&H]" runs, with its values.
    QString statement(QVariantList* values) const;

    /// "汇总[&H]". A store error goes to the standard error box and the rows
    /// of the last query stay.
    bool run();
    /// Runs a statement of the member's own (the progress query's).
    bool runStatement(const QString& sql, const QVariantList& values);
    bool hasRun() const { return m_hasRun; }

    // --- Filter -------------------------------------------------------------
    int filterChoice() const { return m_filterChoice; }
    void setFilterChoice(int index);
    void setFilterText(const QString& text);
    QString filterText() const { return m_filterText; }

    // --- Row operations -------------------------------------------------------
    /// The document number of a row of rows().
    QString numberAt(int row) const;
    /// Double click on a row of rows(): opens its document.
    void openRow(int row);
    void setOpener(DocumentOpener opener) { m_opener = std::move(opener); }

    bool exportRows();
    /// The rows shown, the studio's details and the window's variables.
    ReportData reportData();
    /// The template in the preview ("打印成功" once printed from it), or the rows as a plain
    /// table when the code has no template or it cannot be used.
    void print();

signals:
    /// The list shown is another one now (a query ran).
    void rowsReplaced();

private:
    struct List
    {
        std::unique_ptr<RowTableModel> rows;
        std::unique_ptr<RowFilterModel> shown;
        std::unique_ptr<RowFooter> footer;
        int filterChoice = -1; ///< the field choice the filter's columns are set for
    };
    std::unique_ptr<List> makeList();
    void applyFilter(List& list) const;
    bool boxCounts(int box) const;

    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    QueryMember m_member;
    std::unique_ptr<List> m_current;
    std::unique_ptr<List> m_spare;
    QDate m_from;
    QDate m_to;
    int m_basis = 0;
    QList<int> m_choices;
    int m_filterChoice = 0;
    QString m_filterText;
    bool m_hasRun = false;
    bool m_rightsApplied = false;
    bool m_costRight = false;
    DocumentOpener m_opener;
};
