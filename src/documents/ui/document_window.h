#pragma once

#include "documents/document_form.h"
#include "foundation/ui/widget_user_dialogs.h"

#include <QWidget>
#include <functional>
#include <memory>

class DataGrid;
class QComboBox;
class QDateEdit;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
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
/// the bottom panel with the approval buttons, bound to a DocumentForm, with
/// one key handling. No rule lives here.
///
/// A document extends it only through the hooks below: it makes its own
/// boxes in its constructor and places them, with the frame's, in the
/// arrange hooks, which the frame runs once, just before the window is first
/// shown; it replaces what a toolbar button, a picker, quick select or an
/// approval button does; it adds its keys to the frame's.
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
    const DocumentForm& form() const { return *m_form; }
    DataGrid* grid() const { return m_grid; }
    QLineEdit* numberBox() const { return m_number; }
    QLineEdit* quickSelectBox() const { return m_quick; }

    /// Writes a number into the number box, which loads it (query windows).
    void openNumber(const QString& number);

    void setVisible(bool visible) override;

protected:
    // --- Where a document places its boxes --------------------------------------

    /// The frame's boxes of the toolbar and the header, for arrangeHeader().
    struct HeaderBoxes
    {
        QHBoxLayout& toolbar; ///< the six toolbar buttons; what is added follows them
        QGridLayout& grid;    ///< the header panel's
        QLabel* numberLabel;
        QLineEdit* number;
        QLabel* dateLabel;
        QDateEdit* date;
        QLabel* counterpartLabel; ///< the counterpart's (all three null without one)
        QHBoxLayout* counterpart; ///< its code, "..." and name, not yet placed
        QLabel* handlerLabel;
        QComboBox* handler;
        QLabel* makerLabel;
        QLineEdit* maker;
        QLabel* remarkLabel;
        QPlainTextEdit* remark;
    };
    /// Places the header: by default number, date and counterpart on the
    /// first row, handler, maker and remark on the second.
    virtual void arrangeHeader(HeaderBoxes& header);

    /// The frame's product panel, for arrangeProducts().
    struct ProductBoxes
    {
        QVBoxLayout& rows;     ///< between the header and the grid
        QHBoxLayout* quickRow; ///< label, box, button, hint and navigator, not yet placed
    };
    /// Places the product panel: by default the quick-select row alone.
    virtual void arrangeProducts(ProductBoxes& products);

    /// The bottom panel, for arrangeBottom().
    struct BottomBoxes
    {
        QHBoxLayout& row;
        QPushButton* approve;   ///< "审核通过" (BitBtn_sh)
        QPushButton* unapprove; ///< "取消审核" (BitBtn_fsh)
    };
    /// Places the bottom panel: by default the boxes of addAmountBox() and
    /// addBottomWidget() from the left, the approval pair at the right.
    virtual void arrangeBottom(BottomBoxes& bottom);

    /// The window's size at the top left of the work area when it first
    /// opens; by default the work area less 4 pixels each way.
    virtual QSize openingSize(const QSize& workArea) const;

    // --- What a document does differently ----------------------------------------

    /// "新增[&A]" was pressed.
    virtual void newRequested();
    /// "删除[&D]", "设计[&J]" and "打印[&P]" were pressed.
    virtual void deleteRequested();
    virtual void designRequested();
    virtual void printRequested();
    /// The quick-select button or Enter in its box, with the box's text.
    virtual void quickSelectRequested(const QString& text);
    /// The product code cell's ellipsis: the product picker for the current line.
    virtual void productPickRequested();
    /// The counterpart's "..." button.
    virtual void counterpartPickRequested();
    /// A changed code was typed into the counterpart box and left.
    virtual void counterpartTyped(const QString& code);
    /// "审核通过" (true) or "取消审核" (false) was pressed.
    virtual void approvalRequested(bool approve) { m_form->Shtg(approve); }

    /// Where a key was pressed, for documentKey().
    struct KeyPlace
    {
        QWidget* widget = nullptr; ///< the control the key went to
        bool textBox = false; ///< one that takes typed text (line edits, the remark, spin boxes,
                              ///< editable lists, a cell's editor)
        bool grid = false;    ///< the line grid or a cell editor in it
    };
    /// A document's own keys, seen before the focused control and before the
    /// frame's own (Enter moves on or runs quick select, Ctrl+Up/Down step
    /// the number); true when taken, and the control then never sees it.
    virtual bool documentKey(QKeyEvent* key, const KeyPlace& place);

    /// The document's own controls follow the approval state here.
    virtual void approvalShown(bool approved) { Q_UNUSED(approved); }
    /// The header's values have changed (totals …): refresh the document's boxes.
    virtual void headerShown() {}

    // --- The frame's boxes and services for the hooks ---------------------------------

    /// The window holding this one: its shared dialogs, template window, commands.
    WindowHost& host() const { return m_main; }
    /// The panels a document's own boxes are made in.
    QWidget* headerPanel() const;
    QWidget* bottomPanel() const;
    QLineEdit* counterpartCodeBox() const { return m_counterpartCode; }
    QLineEdit* counterpartNameBox() const { return m_counterpartName; }
    QPushButton* approveButton() const { return m_approve; }
    QPushButton* unapproveButton() const { return m_unapprove; }
    void setProductPanelCaptions(const QString& label, const QString& button,
                                 const QString& hint = QString());
    /// Documents without product lines keep only the line navigator.
    void hideProductSelection();
    /// A large bold read-only or editable amount box with its caption, and
    /// a widget of the document's own, for the default bottom panel.
    QLineEdit* addAmountBox(const QString& label, const char* objectName, bool editable);
    void addBottomWidget(QWidget* widget);
    /// The toolbar's "打印[&P]" on or off (a right).
    void setPrintEnabled(bool enabled);
    /// Whether the counterpart's picker may be opened now.
    bool mayPickCounterpart() const;
    /// The editing controls of an approved document off, or on again: the
    /// counterpart, the grid, quick select and the navigator's insert and delete.
    void showLocked(bool locked);
    /// The frame's quick select, for a document that adds to it.
    void runQuickSelect(const QString& text);
    /// The frame's product picker and counterpart picker.
    void openProductPicker();
    void openCounterpartPicker();

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

    WidgetUserDialogs m_dialogs;

private:
    class Keys;
    void build();
    void assemble();
    void showDocument();
    void showApproval(bool approved);
    bool frameKey(QWidget* target, QKeyEvent* key);

    WindowHost& m_main;
    Tags m_tags;
    DocumentPickers m_pickers;
    std::unique_ptr<DocumentForm> m_form;
    std::unique_ptr<RowFilterModel> m_shown;
    bool m_showing = false;
    bool m_placed = false;
    bool m_assembled = false;

    QHBoxLayout* m_toolbar = nullptr;
    QVBoxLayout* m_productRows = nullptr;
    QToolButton* m_printButton = nullptr;
    QFrame* m_header = nullptr;
    QFrame* m_bottomPanel = nullptr;
    QLabel* m_numberLabel = nullptr;
    QLineEdit* m_number = nullptr;
    QLabel* m_dateLabel = nullptr;
    QDateEdit* m_date = nullptr;
    QLabel* m_counterpartLabel = nullptr;
    QLineEdit* m_counterpartCode = nullptr;
    QToolButton* m_counterpartButton = nullptr;
    QLineEdit* m_counterpartName = nullptr;
    QLabel* m_handlerLabel = nullptr;
    QComboBox* m_handler = nullptr;
    QLabel* m_makerLabel = nullptr;
    QLineEdit* m_maker = nullptr;
    QLabel* m_remarkLabel = nullptr;
    QPlainTextEdit* m_remark = nullptr;
    QLabel* m_productLabel = nullptr;
    QLineEdit* m_quick = nullptr;
    QPushButton* m_quickButton = nullptr;
    QLabel* m_quickHint = nullptr;
    DataGrid* m_grid = nullptr;
    QPushButton* m_approve = nullptr;
    QPushButton* m_unapprove = nullptr;
    RowNavigator* m_navigator = nullptr;
    /// What addAmountBox() and addBottomWidget() made: a caption (or null)
    /// and its widget, in order.
    QList<std::pair<QLabel*, QWidget*>> m_bottomBoxes;
};
