#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "reports/engine/report_data.h"
#include "reports/template_settings.h"

#include <QDialog>

class QTableWidget;
class QToolButton;
class TDM_CS;

/// "打印格式设置": the GG_DJ rows of the caller's template codes with their
/// names and files, the file chooser, the designer and "保存". Created once
/// at start-up and shown modally by every "设计" button.
class TGG_DJ : public QDialog
{
    Q_OBJECT
public:
    explicit TGG_DJ(TDM_CS& dataModule, QWidget* parent = nullptr);

    /// Shows the rows of the codes modally; the data (the caller's datasets
    /// and variables) fill the designer's field list and preview.
    int showFor(const QStringList& codes, const ReportData& designData = {});
    /// Loads the rows without showing the window.
    void open(const QStringList& codes, const ReportData& designData = {});

    TemplateSettings& settings() { return m_settings; }
    QTableWidget* grid() const { return m_grid; }
    /// "设计" on the current row.
    void design();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillGrid();

    WidgetUserDialogs m_dialogs;
    TemplateSettings m_settings;
    ReportData m_designData;
    QTableWidget* m_grid;
    bool m_filling = false;
};
