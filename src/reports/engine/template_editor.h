#pragma once

#include "reports/engine/report_template.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

/// The designer's model: the template being edited, its file, the
/// selection and the undo history. Every change goes through it, so the
/// designer window only draws and forwards the mouse and keys.
class TemplateEditor : public QObject
{
    Q_OBJECT
public:
    struct Selection
    {
        int band = -1;
        int item = -1;
        bool operator==(const Selection&) const = default;
    };

    /// The smallest step of moves and sizes, mm.
    static constexpr double Grid = 0.5;

    explicit TemplateEditor(QObject* parent = nullptr);

    /// Opens the file; a file that does not exist yet starts a new template
    /// that is saved there. Throws TemplateError for a file that cannot be used.
    void open(const QString& path);
    void setTemplate(const ReportTemplate& report, const QString& path);
    /// A new template with a title, a header, data rows and a page footer.
    static ReportTemplate blankTemplate(const QString& title);

    const ReportTemplate& report() const { return m_report; }
    const QString& path() const { return m_path; }
    bool isModified() const { return m_modified; }
    /// Throws TemplateError.
    void save();

    Selection selection() const { return m_selection; }
    void select(int band, int item = -1);
    const ReportBand* selectedBand() const;
    const ReportItem* selectedItem() const;

    // Edits. Each is one undo step, unless it falls between beginChange()
    // and endChange() (a mouse drag), which make one step of all of them.
    void beginChange();
    void endChange();

    void setTitle(const QString& title);
    void setPage(const PageSetup& page);
    void updateBand(int band, const ReportBand& value);
    void setBandHeight(int band, double height);
    void updateItem(int band, int item, const ReportItem& value);
    /// Moves by whole grid steps, kept inside the band and the printable width.
    void moveItem(int band, int item, QPointF delta);
    void setItemRect(int band, int item, const QRectF& rect);
    /// Moves the item into another band at that place; it stays selected.
    void moveItemToBand(int band, int item, int toBand, QPointF topLeft);
    /// Adds and selects the item; returns its index.
    int addItem(int band, const ReportItem& item);
    /// A text item reading the expression ("XSD_ZB.KHMC", "PAGE#"),
    /// labelled when a label is given ("客户：[XSD_ZB.KHMC]"), at the point
    /// or, without one, at the first free place of the band.
    int insertField(int band, const QString& expression, const QString& label = {},
                    std::optional<QPointF> at = std::nullopt);
    void removeItem(int band, int item);
    /// Adds a band in its usual place among the others; returns its index.
    int addBand(BandType type, const QString& dataset = {});
    void removeBand(int band);

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    void undo();
    void redo();

signals:
    /// After every edit, undo, redo and load.
    void changed();
    void selectionChanged();

private:
    void snapshot();
    void touched();
    ReportItem* item(int band, int index);
    QRectF kept(const ReportBand& band, const ReportItem& item, QRectF rect) const;

    ReportTemplate m_report;
    QString m_path;
    bool m_modified = false;
    Selection m_selection;
    QList<ReportTemplate> m_undo;
    QList<ReportTemplate> m_redo;
    int m_changeDepth = 0;
    bool m_changeSnapshotTaken = false;
};
