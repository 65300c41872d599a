/*
 * Ties a fixed set of entry boxes to an IncomeExpenseDocument that the window owns, with two
 * subclasses that differ only in the kind they pass on. Input travels through the take methods and
 * the box signals to the document, and showDocument brings the document's state back.
 */
#pragma once

#include "cash/income_expense_document.h"
#include "foundation/ui/widget_user_dialogs.h"

#include <QWidget>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class WindowHost;

/// The other income and expense windows: one row, a fixed 550 × 325 child
/// window; the logic is IncomeExpenseDocument's.
class IncomeExpenseWindow : public QWidget
{
    Q_OBJECT
public:
    IncomeExpenseWindow(WindowHost& host, IncomeExpenseDocument::Kind kind,
                        QWidget* parent = nullptr);

    IncomeExpenseDocument& document() { return m_document; }
    /// Writes a number into the number box, which loads it (query windows).
    void openNumber(const QString& number);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showDocument();
    void takeItem();
    void takeAmount();
    // True when the key was used up, so that the caller stops handling it.
    bool shortcutKey(QKeyEvent* key);

    WindowHost& m_host;
    // Must stay declared before m_document: members are built in this order, and the document
    // receives m_dialogs in its constructor.
    WidgetUserDialogs m_dialogs;
    IncomeExpenseDocument m_document;
    // True while showDocument fills the boxes; the handlers for number, date and remark then do
    // nothing.
    bool m_showing = false;
    bool m_placed = false;

    // The boxes are children of the window, so Qt deletes them with it.
    QLineEdit* m_number = nullptr;
    QDateEdit* m_date = nullptr;
    QLineEdit* m_item = nullptr;
    QToolButton* m_itemButton = nullptr;
    QLineEdit* m_amount = nullptr;
    QPlainTextEdit* m_remark = nullptr;
};

/// "其它收入单".
class TSRD : public IncomeExpenseWindow
{
    Q_OBJECT
public:
    explicit TSRD(WindowHost& host, QWidget* parent = nullptr)
        : IncomeExpenseWindow(host, IncomeExpenseDocument::Kind::Income, parent)
    {
    }
};

/// "费用支出单".
class TZCD : public IncomeExpenseWindow
{
    Q_OBJECT
public:
    explicit TZCD(WindowHost& host, QWidget* parent = nullptr)
        : IncomeExpenseWindow(host, IncomeExpenseDocument::Kind::Expense, parent)
    {
    }
};
