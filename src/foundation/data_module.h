#pragma once

#include "foundation/app_context.h"
#include "foundation/decimal.h"
#include "foundation/login_state.h"
#include "foundation/picker_callers.h"
#include "foundation/store.h"
#include "foundation/table_printer.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class ReportDataset;
class ReportPresenter;
class RowFilterModel;
class UserDialogs;

/// The shared data module: the program's one connection, the login state and
/// the small services every window calls. Created once at start-up and
/// handed to the windows that need it.
class TDM_CS : public QObject
{
    Q_OBJECT
public:
    explicit TDM_CS(AppContext& context, QObject* parent = nullptr);
    ~TDM_CS() override;

    AppContext& context() { return m_context; }
    Store& store() { return m_store; }

    /// The data location chosen by Default.ini [dbdz]: the default
    /// data/data.db, the file named by Tdbdz, or a postgresql:// URL there.
    ConnectionSpec connectionFromSettings() const;
    /// Opens the connection of connectionFromSettings(); throws StoreError.
    void openConnection();
    bool isConnected() const { return m_store.isOpen(); }

    /// Where the pickers deliver their choices (see PickerCallers).
    PickerCallers& pickerCallers() { return m_pickerCallers; }

    const LoginState& login() const { return m_login; }
    void setLogin(const LoginState& state) { m_login = state; }
    /// The settings window changes the short-number flag while running.
    void setShortNumbers(bool on) { m_login.shortNumbers = on; }
    /// Wrong passwords belong to the run: they are never reset.
    int wrongPasswords() const { return m_wrongPasswords; }
    int addWrongPassword() { return ++m_wrongPasswords; }

    /// The number a new document of this type would get; reserves nothing.
    QString NextDocumentNumber(const QString& type);
    /// Records that the document with this number was saved for the first time.
    void CommitDocumentNumber(const QString& type, const QString& number);

    /// Whether the master table has a row with this code; when it has, says
    /// so ("您输入的编码已存在，请更改编码!") and returns true.
    bool CodeExists(const QString& table, const QString& code, UserDialogs& dialogs);

    /// The initial of one Chinese character, with BM_JP for those outside
    /// the built-in table.
    std::optional<QChar> PinyinInitial(QChar character);
    QString PinyinInitials(const QString& text);

    static bool IsNumberText(const QString& text);
    static bool IsDigitsText(const QString& text);
    static QString PadText(const QString& text, int width, const QString& align);

    /// Whether the logged-in employee's other permissions (QXQT, read afresh
    /// each time) hold the two-digit token ("12" unapprove, "18" export …).
    /// A store error denies.
    bool HasPermission(const QString& token);

    /// "导出[&O]" of a list: the rows as shown (filter and order included),
    /// their visible columns, the heading merged over them in the given font,
    /// into a workbook the user names. Needs the export right "18". Returns
    /// whether a file was written; failures go to the standard error box.
    bool ExportToSpreadsheet(RowFilterModel& rows, const QString& heading, const QString& fontName,
                             int fontSize, UserDialogs& dialogs);

    /// Applies a sale, a return, an unapproval (add = false) or a top-up to
    /// the member's spend, points, arrears and, for auto-upgrading members,
    /// level. Joins the caller's transaction. An unknown member changes nothing.
    void RecalcMember(const QString& memberCode, bool add, const Decimal& spend,
                      const Decimal& arrears, const Decimal& points);

    /// Prints the rows as a ruled table and shows it in the preview: the
    /// title with its alignment (0 left, 1 centre, else right), an optional
    /// page header with its alignment, the footer "第[PAGE#]页" or the
    /// prefix, four spaces and that, paper code 9 = A4, portrait or landscape.
    /// Every visible column of the rows, with its label as title.
    void PrintTable(const QString& title, const QString& header, const QString& footerPrefix,
                    int headerAlignment, int titleAlignment, bool landscape, int paperSize,
                    const ReportDataset& rows);

    /// Where prepared reports are shown and printed; set by the program at
    /// start-up (the preview window), by tests to a recorder. Not owned.
    void setReportPresenter(ReportPresenter* presenter) { m_reportPresenter = presenter; }
    ReportPresenter* reportPresenter() const { return m_reportPresenter; }
    /// Who lays out and shows PrintTable's tables; set at start-up (the
    /// reports' ReportTablePrinter). Without one PrintTable prints nothing.
    void setTablePrinter(std::unique_ptr<TablePrinter> printer)
    {
        m_tablePrinter = std::move(printer);
    }

private:
    AppContext& m_context;
    Store m_store;
    LoginState m_login;
    PickerCallers m_pickerCallers;
    int m_wrongPasswords = 0;
    ReportPresenter* m_reportPresenter = nullptr;
    std::unique_ptr<TablePrinter> m_tablePrinter;
};
