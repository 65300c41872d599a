#pragma once

#include "documents/document_type.h"
#include "foundation/grid_column.h"
#include "foundation/row_table_model.h"

#include <QObject>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <stdexcept>

class DocumentForm;
class TDM_CS;
class UserDialogs;

/// An approval step that failed, with its numbered message ("审核通过失败！2").
class ApprovalStepFailed : public std::runtime_error
{
public:
    explicit ApprovalStepFailed(const QString& message, bool lockTimeout = false)
        : std::runtime_error(message.toStdString()), m_message(message), m_lockTimeout(lockTimeout)
    {
    }
    const QString& message() const { return m_message; }
    /// The step waited for rows another workstation held, past the limit.
    bool isLockTimeout() const { return m_lockTimeout; }

private:
    QString m_message;
    bool m_lockTimeout = false;
};

/// A line edit the document's rules refuse, with the reason the user is shown;
/// the line is put back as it was.
class LineEditRefused : public std::runtime_error
{
public:
    explicit LineEditRefused(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

/// What the caller of an approval hands to its effects: the photo order's
/// checkout gives the shooting stage's payment. Documents whose approval
/// takes nothing from its caller get this empty one.
class ApprovalInput
{
public:
    virtual ~ApprovalInput() = default;
};

/// What a document type adds to the shared frame: its line columns, how a
/// line is filled from a product and recomputed, its totals and the effects
/// of its approval.
class DocumentRules
{
public:
    virtual ~DocumentRules() = default;

    /// The line grid's columns; the line key and `ID` come first, hidden.
    virtual QList<GridColumn> lineColumns() const = 0;
    /// A line takes a product's values (name, barcode … and its prices).
    virtual void fillLine(DocumentForm& form, int row, const QSqlRecord& product) = 0;
    /// A user's edit of a line cell (quantities, prices …); false when a
    /// result does not fit its column (the form then puts the line back).
    virtual bool lineEdited(DocumentForm& form, int row, const QString& field)
    {
        Q_UNUSED(form);
        Q_UNUSED(row);
        Q_UNUSED(field);
        return true;
    }
    /// A line cell the user typed over (in the grid or through
    /// DocumentForm::editLine) was taken, its rules and totals run; `before`
    /// is what the cell held. The sales lines log a price typed over.
    virtual void lineTyped(DocumentForm& form, int row, const QString& field,
                           const QVariant& before)
    {
        Q_UNUSED(form);
        Q_UNUSED(row);
        Q_UNUSED(field);
        Q_UNUSED(before);
    }
    /// The header's totals from the lines, after every line post and delete;
    /// false when a total does not fit its column.
    virtual bool recomputeTotals(DocumentForm& form)
    {
        Q_UNUSED(form);
        return true;
    }
    /// After a load (a new or a stored document).
    virtual void loaded(DocumentForm& form) { Q_UNUSED(form); }
    /// Quick select offers only products with stock on hand.
    virtual bool quickSelectInStockOnly() const { return false; }
    /// Before anything of an approval or its cancel: false (after saying
    /// why) stops it, nothing saved.
    virtual bool approvalAllowed(DocumentForm& form, bool approve)
    {
        Q_UNUSED(form);
        Q_UNUSED(approve);
        return true;
    }
    /// A counterpart was chosen (by its code or a picker), or cleared.
    virtual void counterpartChosen(DocumentForm& form) { Q_UNUSED(form); }
    /// Rows of other tables the approval changes, as (table, `ID`s): locked
    /// in this order after the products and before the counterpart.
    virtual QList<std::pair<QString, QStringList>> documentsToLock(const DocumentForm& form) const
    {
        Q_UNUSED(form);
        return {};
    }
    /// The approval's effects (or their inverse) inside the approval's
    /// transaction; a failing step throws ApprovalStepFailed. Messages given
    /// to `dialogs` are shown once the transaction has ended.
    virtual void applyApproval(DocumentForm& form, bool approve, UserDialogs& dialogs) = 0;
    /// The same with what the approval's caller handed to Shtg; documents
    /// that take nothing from it keep applyApproval() alone.
    virtual void applyApprovalWith(DocumentForm& form, bool approve, const ApprovalInput& input,
                                   UserDialogs& dialogs)
    {
        Q_UNUSED(input);
        applyApproval(form, approve, dialogs);
    }
};

/// The logic of a document window: one document at a time by its number,
/// its header row and its cached lines, New, Load, line filling, quick
/// select, Save (`bc`), approval (`Shtg`, `Shzt`), Delete, number stepping,
/// the close test and Print. Lines reach the store only through `bc`,
/// header and lines in one transaction.
class DocumentForm : public QObject
{
    Q_OBJECT
public:
    DocumentForm(TDM_CS& dataModule, UserDialogs& dialogs, DocumentType type,
                 std::unique_ptr<DocumentRules> rules, QObject* parent = nullptr);
    ~DocumentForm() override;

    const DocumentType& type() const { return m_type; }
    TDM_CS& dataModule() { return m_dm; }
    UserDialogs& dialogs() { return m_dialogs; }
    RowTableModel& lines() { return *m_lines; }
    /// The document type's rules, and the same as their own class.
    DocumentRules& rules() { return *m_rules; }
    template <class Rules> Rules& rules() { return dynamic_cast<Rules&>(*m_rules); }

    // --- The document -----------------------------------------------------
    QString number() const { return m_number; }
    /// The number box: every change loads (nothing happens for an empty text).
    void setNumber(const QString& number);
    bool hasDocument() const { return !m_number.isEmpty(); }
    bool isNewDocument() const { return m_newDocument; }
    bool isUnsaved() const { return m_unsaved; }
    /// The approval state shown by the window (SH "T").
    bool isApproved() const { return m_approved; }

    QVariant header(const QString& column) const;
    /// The header's values by column name (the stored row after a load).
    const QVariantMap& headerValues() const { return m_header; }
    Decimal headerDecimal(const QString& column) const;
    QString headerText(const QString& column) const;
    /// Sets a header value (converted to the column's type) and marks the
    /// document changed; false when the value does not fit the column.
    bool setHeader(const QString& column, const QVariant& value);
    /// The document has unsaved work now (rules that change lines in bulk).
    void markChanged();
    /// The handler list ("经办人："), filled by New.
    const QStringList& handlers() const { return m_handlers; }

    // --- Operations ----------------------------------------------------------
    /// "新增[&A]": the next number, an empty document with its defaults.
    void newDocument();
    /// A product code typed or picked into a line: fills it, or says
    /// "您输入的编码不存！" and deletes the line. True when filled. A store
    /// out of reach is said as such and the line stays.
    bool setLineProduct(int row, const QString& code);
    /// Drops the unsaved lines and shows the stored ones again.
    void reopenLines();
    /// Appends an empty line (the navigator's insert appends).
    int insertLine();
    void deleteLine(int row);
    /// A user's edit of a line cell; runs the document's rules and the totals.
    /// When a result does not fit its column the line (with `before` in the
    /// edited cell, when given) and the header are put back as they were,
    /// "数值超出范围！" is shown and false returned.
    bool lineEdited(int row, const QString& field, const std::optional<QVariant>& before = {});
    /// A line cell typed by the user: the value is taken as the cell takes
    /// it, then lineEdited(); false, with the reason shown, when refused.
    bool editLine(int row, const QString& field, const QVariant& value);

    struct QuickSelect
    {
        enum class Result { None, Added, Several } result = Result::None;
        QStringList codes; ///< the matching products when several
    };
    /// Quick select with the box text: one match adds a line, several are
    /// offered for choosing (then addProductLine), none says so.
    QuickSelect quickSelect(const QString& text);
    /// Quick select and its match list offer only products with stock on hand.
    bool quickSelectInStockOnly() const { return m_rules->quickSelectInStockOnly(); }
    /// A new line with the product (the match list's choice).
    bool addProductLine(const QString& code);

    /// Leaving the counterpart code box with a code: looks it up.
    bool counterpartEntered(const QString& code);
    /// A picker's choice for the counterpart.
    void setCounterpart(const QString& code, const QString& name);

    /// "保存[&S]": the checks, `bc`, "保存成功！".
    bool save();
    /// The save itself; false after "保存失败！". Decided on the stored row:
    /// a document approved, unapproved or deleted meanwhile is not written
    /// (the window says so and reloads); a new document whose number another
    /// one took meanwhile is saved under the next free number. Never writes
    /// the approval flag; of an approved document only the fields its
    /// approval did not use.
    bool bc();
    /// Re-reads the stored approval flag.
    void Shzt();
    /// Re-reads the stored header and approval flag after a change written
    /// outside the save (a stage of the order); the window then shows the
    /// stored document, saved.
    void refreshStoredHeader();
    /// Approve (true) or unapprove (false): one save before an approval,
    /// then the claim of the stored flag, the effects of the stored lines
    /// and the flag in one transaction. `input` goes to the effects as it is.
    bool Shtg(bool approve, const ApprovalInput& input = ApprovalInput());
    /// "删除[&D]"; refused when the stored document was approved meanwhile.
    bool deleteDocument();
    /// Ctrl+Up (+1) and Ctrl+Down (-1); false when the number cannot be stepped.
    bool stepNumber(int delta);
    /// The close test with its question; true lets the window close.
    bool canClose();
    /// The checks of Save (counterpart, lines); the messages when they fail.
    bool checkBeforeSave();

    /// Datasets for printing: the header row, the lines (main) and the company.
    class ReportData reportData() const;
    /// "打印[&P]": checks, `bc`, the template of the document's code, "打印成功" once printed.
    bool print();

Q_SIGNALS:
    /// The number, the header, the approval state or the lines changed.
    void documentChanged();
    void approvalChanged(bool approved);

private:
    void load();
    void loadHeader();
    QString programTitle() const;
    void plainMessage(const QString& text);
    void inform(const QString& text);
    bool headerFits() const;
    /// Only the columns an approval leaves alone (dates, handler, remark …).
    void writeHeader(bool descriptiveOnly);
    void writeDocument(bool descriptiveOnly);
    void readLines();
    /// The next number of the counter that no stored document holds.
    QString drawFreeNumber();
    void lockFirstSaves();
    bool numberStored();
    int storedLineCount();
    void approvalTransaction(bool approve, const ApprovalInput& input, UserDialogs& effectMessages);
    /// A user's edit of a line cell: lineEdited(), then the rules' lineTyped().
    bool lineTypedOver(int row, const QString& field, const QVariant& before);
    /// A failed approval's message, with the document type's title and icon.
    void approvalFailed(const QString& text);
    /// "单据已被其他操作员…": says so and shows the stored document.
    void staleDocument(const QString& message);
    /// After a failure message: why, when a lock wait ran out.
    void busyMessage(const std::exception& failure);

    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    DocumentType m_type;
    std::unique_ptr<DocumentRules> m_rules;
    std::unique_ptr<RowTableModel> m_lines;

    QString m_number;
    QVariantMap m_header;
    bool m_headerStored = false;
    bool m_newDocument = false;
    bool m_unsaved = false;
    bool m_approved = false;
    bool m_loading = false;
    QStringList m_handlers;
};
