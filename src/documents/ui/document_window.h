#pragma once

#include "documents/document_form.h"
#include "foundation/ui/widget_user_dialogs.h"

#include <QWidget>
#include <functional>
#include <memory>

class DataGrid;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class RowFilterModel;
class RowFooter;
class RowNavigator;
class WindowHost;

/// How a document window reaches the pickers it shows: each opens the
/// picker for the window's caller tag; the picker's choice comes back
/// through the data module's picker callers.
struct DocumentPickers
{
    /// The product picker TXZSP, modal (its choice goes into the current line).
    std::function<void(const QString& tag)> products;
    /// The match list Txspx on the products the typed text finds, not modal
    /// (its choice is a new line).
    std::function<void(const QString& tag, const QString& typed, bool onlyInStock)> matches;
    /// The counterpart's picker (suppliers, members), modal.
    std::function<void(const QString& tag)> counterpart;
};

/// The shared frame of the document windows: toolbar, header panel, product
/// panel with quick select and navigator, the line grid with its footer and
/// the bottom panel with the approval buttons, bound to a DocumentForm. Each
/// document adds its own boxes through the hooks; no rule lives here.
class DocumentWindow : public QWidget
{
    Q_OBJECT
public:
    struct Tags
    {
        QString products;    ///< tag of the product pickers ("trkd")
        QString counterpart; ///< tag of the counterpart picker ("TXSD")
        QString counterpartPicker = QStringLiteral("Txzghs");
        QString counterpartLabel = QStringLiteral("供货商：");
    };

    DocumentWindow(WindowHost& main, std::unique_ptr<DocumentRules> rules, DocumentType type,
                   Tags tags, DocumentPickers pickers, QWidget* parent = nullptr);
    ~DocumentWindow() override;

    DocumentForm& form() { return *m_form; }
    DataGrid* grid() const { return m_grid; }
    QLineEdit* numberBox() const { return m_number; }
    QLineEdit* quickSelectBox() const { return m_quick; }

    /// Writes a number into the number box, which loads it (query windows).
    void openNumber(const QString& number);

protected:
    /// The bottom panel, before the approval buttons: a document's amount boxes.
    QHBoxLayout* bottomPanel() const { return m_bottom; }
    /// The header panel's grid, for a document's own controls.
    QGridLayout* headerPanel() const { return m_headerGrid; }
    QHBoxLayout* productPanel() const { return m_productPanel; }
    void setProductPanelCaptions(const QString& label, const QString& button);
    /// Documents without product lines keep only the line navigator.
    void hideProductSelection();
    /// The document's own controls follow the approval state here.
    virtual void approvalShown(bool approved) { Q_UNUSED(approved); }
    /// The header's values have changed (totals …): refresh the document's boxes.
    virtual void headerShown() {}
    /// "新增[&A]" was pressed.
    virtual void newRequested();
    /// "审核通过" (true) or "取消审核" (false) was pressed.
    virtual void approvalRequested(bool approve) { m_form->Shtg(approve); }
    /// A changed code was typed into the counterpart box and left.
    virtual void counterpartTyped(const QString& code);
    QLineEdit* counterpartCodeBox() const { return m_counterpartCode; }
    QLineEdit* counterpartNameBox() const { return m_counterpartName; }
    /// A large bold read-only or editable amount box of the bottom panel.
    QLineEdit* addAmountBox(const QString& label, const char* objectName, bool editable);

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    WidgetUserDialogs m_dialogs;

private:
    void build();
    void showDocument();
    void showApproval(bool approved);
    void runQuickSelect();

    WindowHost& m_main;
    Tags m_tags;
    DocumentPickers m_pickers;
    std::unique_ptr<DocumentForm> m_form;
    std::unique_ptr<RowFilterModel> m_shown;
    bool m_showing = false;
    bool m_placed = false;

    QLineEdit* m_number = nullptr;
    QDateEdit* m_date = nullptr;
    QLineEdit* m_counterpartCode = nullptr;
    QToolButton* m_counterpartButton = nullptr;
    QLineEdit* m_counterpartName = nullptr;
    QComboBox* m_handler = nullptr;
    QLineEdit* m_maker = nullptr;
    QPlainTextEdit* m_remark = nullptr;
    QLabel* m_productLabel = nullptr;
    QLineEdit* m_quick = nullptr;
    QPushButton* m_quickButton = nullptr;
    QLabel* m_quickHint = nullptr;
    QHBoxLayout* m_productPanel = nullptr;
    DataGrid* m_grid = nullptr;
    QGridLayout* m_headerGrid = nullptr;
    QHBoxLayout* m_bottom = nullptr;
    QPushButton* m_approve = nullptr;
    QPushButton* m_unapprove = nullptr;
    RowNavigator* m_navigator = nullptr;
};
