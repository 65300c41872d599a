#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "reports/engine/report_data.h"
#include "reports/engine/template_check.h"
#include "reports/engine/template_editor.h"

#include <QDialog>

class DesignerCanvas;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QWidget;
class ReportPageView;

/// The report designer: the page with its bands, a field list of what the
/// calling window prints, the properties of the selected item, band or
/// page, undo, a preview with the caller's data (or made-up rows) and save.
class ReportDesignerWindow : public QDialog
{
    Q_OBJECT
public:
    /// Opens the template file (a new one when it does not exist yet);
    /// throws TemplateError for a file that cannot be used. The data fill
    /// the field list and the preview; without any, made-up rows are used.
    ReportDesignerWindow(const QString& path, const ReportData& data, QWidget* parent = nullptr);

    /// Opens the designer modally; a template that cannot be used is
    /// reported and nothing opens. False when it did not open.
    static bool design(const QString& path, const ReportData& data, UserDialogs& dialogs,
                       QWidget* parent);

    TemplateEditor& editor() { return m_editor; }
    DesignerCanvas* canvas() const { return m_canvas; }
    /// Saves to the template's file; reports a failure.
    bool save();
    /// Re-prepares the preview now.
    void refreshPreview();
    /// The fields the list offers (the caller's, or the template's own and
    /// the schema's columns of its datasets).
    const FieldCatalog& catalog() const { return m_catalog; }
    /// Inserts a field of the list into the selected band (or the band it
    /// suits) as a labelled text.
    void insertField(const QString& expression, const QString& label);

    /// With unsaved changes asks "当前还没有保存，是否现在保存？"; true when
    /// the window may close.
    bool confirmClose();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildCatalog();
    QWidget* buildFieldList();
    QWidget* buildProperties();
    void showProperties();
    void applyItem();
    void applyBand();
    void applyPage();
    void addItem(ItemKind kind);
    void check();
    int bandFor(const QString& expression) const;

    TemplateEditor m_editor;
    ReportData m_data;
    bool m_sampleData = false;
    FieldCatalog m_catalog;
    WidgetUserDialogs m_dialogs;
    DesignerCanvas* m_canvas = nullptr;
    QTabWidget* m_tabs = nullptr;
    ReportPageView* m_preview = nullptr;
    QTimer* m_previewTimer = nullptr;
    QTreeWidget* m_fields = nullptr;
    QListWidget* m_problems = nullptr;
    bool m_populating = false;

    // Properties: one form per kind of selection.
    QWidget* m_itemForm = nullptr;
    QWidget* m_bandForm = nullptr;
    QWidget* m_pageForm = nullptr;
    QLabel* m_itemKind = nullptr;
    QLineEdit* m_text = nullptr;
    QComboBox* m_format = nullptr;
    QDoubleSpinBox* m_x = nullptr;
    QDoubleSpinBox* m_y = nullptr;
    QDoubleSpinBox* m_width = nullptr;
    QDoubleSpinBox* m_height = nullptr;
    QComboBox* m_fontFamily = nullptr;
    QDoubleSpinBox* m_fontSize = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_italic = nullptr;
    QCheckBox* m_underline = nullptr;
    QComboBox* m_align = nullptr;
    QComboBox* m_valign = nullptr;
    QCheckBox* m_wrap = nullptr;
    QCheckBox* m_grow = nullptr;
    QCheckBox* m_stretch = nullptr;
    QCheckBox* m_frameLeft = nullptr;
    QCheckBox* m_frameTop = nullptr;
    QCheckBox* m_frameRight = nullptr;
    QCheckBox* m_frameBottom = nullptr;
    QDoubleSpinBox* m_lineWidth = nullptr;
    QComboBox* m_symbology = nullptr;
    QCheckBox* m_showBarcodeText = nullptr;
    QLineEdit* m_file = nullptr;
    QLabel* m_bandKind = nullptr;
    QDoubleSpinBox* m_bandHeight = nullptr;
    QComboBox* m_bandDataset = nullptr;
    QLineEdit* m_title = nullptr;
    QComboBox* m_paper = nullptr;
    QComboBox* m_orientation = nullptr;
    QDoubleSpinBox* m_paperWidth = nullptr;
    QDoubleSpinBox* m_paperHeight = nullptr;
    QDoubleSpinBox* m_marginLeft = nullptr;
    QDoubleSpinBox* m_marginTop = nullptr;
    QDoubleSpinBox* m_marginRight = nullptr;
    QDoubleSpinBox* m_marginBottom = nullptr;
};
