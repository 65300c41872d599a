#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "maintenance/table_exchange.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QProgressBar;
class TDM_CS;

/// "数据导入导出": every table of the system table list to or from one
/// file per table in a folder, as workbooks or table dumps.
class Tdrdc : public QDialog
{
    Q_OBJECT
public:
    explicit Tdrdc(TDM_CS& dataModule, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void start();

    WidgetUserDialogs m_dialogs;
    TableExchange m_exchange;
    QLineEdit* m_folder;
    QComboBox* m_mode;
    QComboBox* m_type;
    QProgressBar* m_progress;
};
