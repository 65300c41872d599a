#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "queries/shift_cash_up.h"

#include <QHash>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLineEdit;
class WindowHost;

/// "交班结账": the end-of-shift cash-up of one employee. The figures, the
/// record and the print are ShiftCashUp's.
class Tjbjz : public QWidget
{
    Q_OBJECT
public:
    Tjbjz(TDM_CS& dataModule, WindowHost& host, QWidget* parent = nullptr);

    ShiftCashUp& cashUp() { return m_cashUp; }
    QComboBox* employeeBox() const { return m_employee; }
    QDateEdit* fromDate() const { return m_from; }
    QDateEdit* toDate() const { return m_to; }
    /// The box of a payment method's amount (the methods besides cash).
    QLineEdit* methodBox(const QString& method) const { return m_methods.value(method); }
    /// The box of a part of the expected cash, by its GG_JB column.
    QLineEdit* partBox(const QString& column) const { return m_parts.value(column); }
    QLineEdit* expectedBox() const { return m_expected; }
    QLineEdit* totalBox() const { return m_total; }
    QLineEdit* countedBox() const { return m_counted; }
    QLineEdit* differenceBox() const { return m_difference; }

    /// "计算", "保存交班", "打印".
    void compute();
    void save();
    void print();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void employeeChosen();
    void countTyped();
    void clearFigures();

    WindowHost& m_host;
    WidgetUserDialogs m_dialogs;
    ShiftCashUp m_cashUp;
    QComboBox* m_employee = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QHash<QString, QLineEdit*> m_methods;
    QHash<QString, QLineEdit*> m_parts;
    QLineEdit* m_expected = nullptr;
    QLineEdit* m_total = nullptr;
    QLineEdit* m_counted = nullptr;
    QLineEdit* m_difference = nullptr;
    bool m_placed = false;
};
