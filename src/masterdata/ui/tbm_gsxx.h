/*
 * Declares a form over the values of one CompanyInfo, which it owns together with the dialogs that
 * object uses. The boxes are found again through a list that pairs each with its field.
 */
#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "masterdata/company_info.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QToolButton;
class TDM_CS;
class WindowHost;

/// "公司信息": the company row and the store-wide defaults. Closing it shows
/// the company again in the main window; Ctrl+F12 opens the data analysis
/// tool.
class TBM_GSXX : public QWidget
{
    Q_OBJECT
public:
    TBM_GSXX(TDM_CS& dataModule, WindowHost& mainWindow, QWidget* parent = nullptr);

    CompanyInfo& info() { return m_info; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* box(const char* name, QString CompanyValues::*field);
    void display();
    void leave(QLineEdit* box);
    void chooseSupplier();
    void chooseCustomer();
    void save();
    void openDataAnalysis();

    WindowHost& m_main;
    WidgetUserDialogs m_dialogs;
    // Must stay below m_dialogs: members are built in the order declared, and the constructor
    // passes m_dialogs to this one.
    CompanyInfo m_info;
    // Filled by box() and walked by display().
    QList<QPair<QLineEdit*, QString CompanyValues::*>> m_boxes;
    QLineEdit* m_supplier = nullptr;
    QLineEdit* m_customer = nullptr;
    QLineEdit* m_pointsRule = nullptr;
    QLineEdit* m_pickupDays = nullptr;
    QPushButton* m_customerButton = nullptr;
    // Set once the frame has been given its size.
    bool m_sized = false;
};
