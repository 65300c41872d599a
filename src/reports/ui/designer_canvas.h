#pragma once

#include "reports/engine/template_editor.h"

#include <QWidget>

/// The designer's page: the bands one under another, each with a caption,
/// their items drawn as they are written. Click to select, drag to move,
/// drag the corner to resize, drag a band's lower edge to change its
/// height; arrow keys move by half a millimetre (Shift resizes, Ctrl takes
/// bigger steps); Delete removes; fields can be dropped from the field list.
class DesignerCanvas : public QWidget
{
    Q_OBJECT
public:
    /// What a field list drags: "expression\nlabel".
    static const char* const FieldMimeType;

    explicit DesignerCanvas(TemplateEditor& editor, QWidget* parent = nullptr);

    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    QSize sizeHint() const override;

    /// Where a band and its caption are drawn, in pixels.
    QRectF bandArea(int band) const;
    QRectF bandCaption(int band) const;
    /// An item's rectangle on the canvas, in pixels.
    QRectF itemArea(int band, int item) const;
    /// The band under a point, or -1.
    int bandAt(QPointF point) const;
    /// A canvas point as mm inside the band.
    QPointF toBand(int band, QPointF point) const;

signals:
    void fieldDropped(int band, const QString& expression, const QString& label, QPointF at);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };

    double perMm() const;
    double left() const;
    void paintItem(QPainter& painter, const ReportItem& item, const QRectF& area,
                   bool selected) const;
    QRectF handle(const QRectF& area) const;

    TemplateEditor& m_editor;
    double m_zoom = 1.25;
    Drag m_drag = Drag::None;
    QPointF m_pressAt;
    QRectF m_startRect;
    double m_startHeight = 0;
    int m_dragBand = -1;
    int m_dragItem = -1;
};
