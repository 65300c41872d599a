/*
 * Draws a report template as a stack of bands and lets the user edit it with mouse, keyboard and
 * dropped fields. The template and the selection belong to the TemplateEditor; the canvas turns
 * pixels into band millimetres, calls the editor and repaints on its signals. The geometry helpers
 * build on each other, from perMm() through bandCaption() and bandArea() to itemArea(), and both
 * painting and hit testing use them, so the two agree. A drag starts in mousePressEvent(), is
 * applied in mouseMoveEvent() and ends in mouseReleaseEvent(), with the state in the m_drag
 * members between them.
 */
#include "reports/ui/designer_canvas.h"

#include "reports/engine/report_fonts.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

// The data under this type is UTF-8 text in two parts separated by a line break, as dropEvent()
// reads it.
const char* const DesignerCanvas::FieldMimeType = "application/x-qinghe-report-field";

namespace {

constexpr double Top = 16;     // px above the first band
constexpr double Caption = 18; // px of a band's caption strip
constexpr double Side = 20;    // px left of the sheet
constexpr double HandleSize = 7;
// Distance in px from a band's lower border at which a press changes the height instead of
// selecting.
constexpr double EdgeGrip = 4;

} // namespace

DesignerCanvas::DesignerCanvas(TemplateEditor& editor, QWidget* parent)
    : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("DesignerCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // Without tracking, Qt reports moves only while a button is down, and the cursor could not
    // change over edges and handles.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x9a, 0x9a, 0x9a));
    setPalette(p);
    // Any edit may change the page or a band's height, so the widget takes its new size as well as
    // repainting.
    connect(&editor, &TemplateEditor::changed, this, [this] {
        updateGeometry();
        resize(sizeHint());
        update();
    });
    connect(&editor, &TemplateEditor::selectionChanged, this, qOverload<>(&QWidget::update));
}

void DesignerCanvas::setZoom(double zoom)
{
    // Both the geometry and the font size in paintItem() multiply by this value, so it must stay
    // above 0.
    m_zoom = std::clamp(zoom, 0.5, 4.0);
    updateGeometry();
    resize(sizeHint());
    update();
}

double DesignerCanvas::perMm() const
{
    // Pixels per millimetre: at 96 dpi and zoom 1 this is 96 / 25.4 = 3.78.
    return m_zoom * logicalDpiX() / 25.4;
}

// Item coordinates count from the left margin of the page, not from the edge of the sheet.
double DesignerCanvas::left() const
{
    return Side + m_editor.report().page.margins.left() * perMm();
}

QSize DesignerCanvas::sizeHint() const
{
    const ReportTemplate& r = m_editor.report();
    double height = Top;
    for (const ReportBand& b : r.bands)
        height += Caption + b.height * perMm();
    return QSize(int(2 * Side + r.page.size().width() * perMm()), int(height + Top));
}

// Adds up the captions and heights of the bands before this one, so changing one band's height
// moves all those below it. An index past the end gives the place below the last band.
QRectF DesignerCanvas::bandCaption(int band) const
{
    const ReportTemplate& r = m_editor.report();
    double y = Top;
    for (int i = 0; i < band && i < r.bands.size(); ++i)
        y += Caption + r.bands.at(i).height * perMm();
    return QRectF(Side, y, r.page.size().width() * perMm(), Caption);
}

QRectF DesignerCanvas::bandArea(int band) const
{
    const ReportTemplate& r = m_editor.report();
    if (band < 0 || band >= r.bands.size())
        return {};
    const QRectF caption = bandCaption(band);
    return QRectF(left(), caption.bottom(), r.page.printableSize().width() * perMm(),
                  r.bands.at(band).height * perMm());
}

// Millimetres in the band become widget pixels: at 4 px per mm, an item at x = 10 starts 40 px
// right of the band's left edge. A line may have a negative width or height, so callers that need
// a proper rectangle call normalized().
QRectF DesignerCanvas::itemArea(int band, int item) const
{
    const ReportTemplate& r = m_editor.report();
    if (band < 0 || band >= r.bands.size() || item < 0 || item >= r.bands.at(band).items.size())
        return {};
    const QRectF mm = r.bands.at(band).items.at(item).rect;
    const QRectF area = bandArea(band);
    const double k = perMm();
    return QRectF(area.left() + mm.x() * k, area.top() + mm.y() * k, mm.width() * k,
                  mm.height() * k);
}

// Only y counts, so a point beside the sheet still finds a band, and the caption belongs to the
// band below it. -1 means above the first or below the last band.
int DesignerCanvas::bandAt(QPointF point) const
{
    for (int b = 0; b < m_editor.report().bands.size(); ++b) {
        const QRectF caption = bandCaption(b);
        const QRectF area = bandArea(b);
        if (point.y() >= caption.top() && point.y() < area.bottom() + 0.5)
            return b;
    }
    return -1;
}

// The reverse of the conversion in itemArea(). A point on the caption gives a negative y, and one
// left of the margin a negative x; the drop code raises both to 0.
QPointF DesignerCanvas::toBand(int band, QPointF point) const
{
    const QRectF area = bandArea(band);
    return (point - area.topLeft()) / perMm();
}

QRectF DesignerCanvas::handle(const QRectF& area) const
{
    // For a line drawn backwards the plain right and bottom would be its start, so the rectangle
    // is put in order first.
    const QRectF r = area.normalized();
    return QRectF(r.right() - HandleSize / 2, r.bottom() - HandleSize / 2, HandleSize, HandleSize);
}

void DesignerCanvas::paintItem(QPainter& painter, const ReportItem& item, const QRectF& area,
                               bool selected) const
{
    const double k = perMm();
    QPen framePen(Qt::black);
    // At least one pixel, or thin lines would fade away at a small zoom.
    framePen.setWidthF(std::max(1.0, item.lineWidth * k));
    switch (item.kind) {
    case ItemKind::Line:
        painter.setPen(framePen);
        // A line runs from corner to corner of its rectangle, so a negative width or height makes
        // it lean the other way.
        painter.drawLine(area.topLeft(), area.bottomRight());
        break;
    case ItemKind::Rect:
        painter.setPen(framePen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(area);
        break;
    case ItemKind::Image:
        painter.fillRect(area, QColor(0xe8, 0xf0, 0xff));
        painter.setPen(QColor(0x55, 0x66, 0x99));
        painter.drawText(
            area, Qt::AlignCenter | Qt::TextWordWrap,
            QStringLiteral("图片\n%1").arg(item.file.isEmpty() ? item.text : item.file));
        break;
    case ItemKind::Barcode: {
        painter.fillRect(area, QColor(0xf4, 0xf4, 0xf4));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        const double bar = std::max(1.0, area.width() / 60);
        for (double x = area.left() + bar; x < area.right() - bar; x += bar * ((int(x) % 3) + 2))
            painter.drawRect(QRectF(x, area.top() + 2, bar, area.height() * 0.6));
        painter.setPen(Qt::black);
        painter.drawText(area.adjusted(0, area.height() * 0.6, 0, 0), Qt::AlignCenter, item.text);
        break;
    }
    case ItemKind::Text: {
        QFont font = reportFont(item.font);
        // Point sizes already follow the screen's dpi, so only the zoom is applied here, and text
        // grows in step with perMm().
        font.setPointSizeF(item.font.size * m_zoom);
        painter.setFont(font);
        painter.setPen(Qt::black);
        int flags = 0;
        flags |= item.align == HAlign::Left
                     ? Qt::AlignLeft
                     : (item.align == HAlign::Center ? Qt::AlignHCenter : Qt::AlignRight);
        flags |= item.valign == VAlign::Top
                     ? Qt::AlignTop
                     : (item.valign == VAlign::Middle ? Qt::AlignVCenter : Qt::AlignBottom);
        if (item.wordWrap)
            flags |= Qt::TextWordWrap;
        // The clip must be lifted again before the frame and the selection are drawn, as they
        // reach past it.
        painter.save();
        painter.setClipRect(area.adjusted(-1, -1, 1, 1));
        painter.drawText(area.adjusted(0.8 * k, 0.3 * k, -0.8 * k, -0.3 * k), flags, item.text);
        painter.restore();
        if (item.frame.any()) {
            painter.setPen(framePen);
            if (item.frame.left)
                painter.drawLine(area.topLeft(), area.bottomLeft());
            if (item.frame.top)
                painter.drawLine(area.topLeft(), area.topRight());
            if (item.frame.right)
                painter.drawLine(area.topRight(), area.bottomRight());
            if (item.frame.bottom)
                painter.drawLine(area.bottomLeft(), area.bottomRight());
        } else {
            // A text without any frame line gets a dotted outline on the canvas, so that its
            // extent can be seen.
            painter.setPen(QPen(QColor(0xbb, 0xbb, 0xbb), 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(area);
        }
        break;
    }
    }
    if (selected) {
        painter.setPen(QPen(QColor(0x1e, 0x6f, 0xd9), 1.5, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(area.normalized().adjusted(-1, -1, 1, 1));
        painter.fillRect(handle(area), QColor(0x1e, 0x6f, 0xd9));
    }
}

void DesignerCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const ReportTemplate& r = m_editor.report();
    const double k = perMm();
    const TemplateEditor::Selection sel = m_editor.selection();
    // The sheet is as wide as the page, but its height follows the widget, that is, the sum of all
    // bands, not the length of the paper.
    const QRectF sheet(Side, Top, r.page.size().width() * k, height() - 2 * Top);
    painter.fillRect(sheet, Qt::white);
    for (int b = 0; b < r.bands.size(); ++b) {
        const ReportBand& band = r.bands.at(b);
        const QRectF caption = bandCaption(b);
        // A band is highlighted only when it is selected itself, not when one of its items is.
        const bool bandSelected = sel.band == b && sel.item < 0;
        painter.fillRect(caption,
                         bandSelected ? QColor(0xc9, 0xdd, 0xf8) : QColor(0xe6, 0xe6, 0xe6));
        painter.setPen(QColor(0x44, 0x44, 0x44));
        QFont captionFont = font();
        captionFont.setPointSizeF(9);
        painter.setFont(captionFont);
        QString title = reportnames::bandCaption(band.type);
        if (band.type == BandType::MasterData)
            title += band.dataset.isEmpty() ? QStringLiteral("（打印一次）")
                                            : QStringLiteral("：") + band.dataset;
        painter.drawText(caption.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
        const QRectF area = bandArea(b);
        painter.setPen(QPen(QColor(0xcc, 0xcc, 0xcc), 1, Qt::DashLine));
        painter.drawLine(QPointF(sheet.left(), area.bottom()),
                         QPointF(sheet.right(), area.bottom()));
        painter.drawLine(QPointF(area.left(), area.top()), QPointF(area.left(), area.bottom()));
        painter.drawLine(QPointF(area.right(), area.top()), QPointF(area.right(), area.bottom()));
        // Later items are painted over earlier ones; mousePressEvent() searches from the end to
        // match.
        for (int i = 0; i < band.items.size(); ++i)
            paintItem(painter, band.items.at(i), itemArea(b, i), sel.band == b && sel.item == i);
    }
}

// Targets are tried in a fixed order: the handle of the selected item, a band's lower edge, the
// items, then the band itself. Each press that starts a drag calls beginChange(), which
// mouseReleaseEvent() closes with endChange(), so the two must stay paired.
void DesignerCanvas::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF p = event->position();
    const TemplateEditor::Selection sel = m_editor.selection();
    m_pressAt = p;
    m_drag = Drag::None;
    // Tested before bandAt(), because the handle sticks out of its item and may lie over another
    // band or item. The 2 px on each side make it easier to hit.
    if (sel.item >= 0 && handle(itemArea(sel.band, sel.item)).adjusted(-2, -2, 2, 2).contains(p)) {
        m_drag = Drag::Resize;
        m_dragBand = sel.band;
        m_dragItem = sel.item;
        m_startRect = m_editor.report().bands.at(sel.band).items.at(sel.item).rect;
        m_editor.beginChange();
        return;
    }
    const int band = bandAt(p);
    if (band < 0) {
        // A press outside all bands clears the selection.
        m_editor.select(-1);
        return;
    }
    const QRectF area = bandArea(band);
    // A band of height 0 can still be pulled open, by the lower edge of its caption.
    if (std::abs(p.y() - area.bottom()) <= EdgeGrip) {
        m_drag = Drag::BandHeight;
        m_dragBand = band;
        m_startHeight = m_editor.report().bands.at(band).height;
        m_editor.select(band);
        m_editor.beginChange();
        return;
    }
    const QList<ReportItem>& items = m_editor.report().bands.at(band).items;
    // From the last item to the first, so that of overlapping items the one on top is picked.
    for (int i = int(items.size()) - 1; i >= 0; --i) {
        QRectF hit = itemArea(band, i).normalized();
        // A level or upright line has a rectangle without area, which could not be hit without
        // this margin.
        if (items.at(i).kind == ItemKind::Line)
            hit.adjust(-3, -3, 3, 3);
        if (hit.contains(p)) {
            m_editor.select(band, i);
            m_drag = Drag::Move;
            m_dragBand = band;
            m_dragItem = i;
            m_startRect = items.at(i).rect;
            m_editor.beginChange();
            return;
        }
    }
    m_editor.select(band);
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    // With no drag running, only the cursor changes, to show what a press at this point would do.
    if (m_drag == Drag::None) {
        const int band = bandAt(p);
        const bool onEdge = band >= 0 && std::abs(p.y() - bandArea(band).bottom()) <= EdgeGrip;
        const TemplateEditor::Selection sel = m_editor.selection();
        const bool onHandle = sel.item >= 0 && handle(itemArea(sel.band, sel.item)).contains(p);
        setCursor(onEdge ? Qt::SizeVerCursor : (onHandle ? Qt::SizeFDiagCursor : Qt::ArrowCursor));
        return;
    }
    // Measured from the press, not from the last move. Each step is worked out anew from the start
    // values, so rounding does not add up during a long drag.
    const QPointF delta = (p - m_pressAt) / perMm();
    switch (m_drag) {
    case Drag::Move:
        // moveItem() takes an offset, so the wanted place is turned into the distance from the
        // present one: start 10, delta 3 and now at 12 give an offset of 1.
        if (m_editor.report().bands.at(m_dragBand).items.at(m_dragItem).kind == ItemKind::Line)
            m_editor.moveItem(
                m_dragBand, m_dragItem,
                m_startRect.topLeft() + delta -
                    m_editor.report().bands.at(m_dragBand).items.at(m_dragItem).rect.topLeft());
        else
            m_editor.setItemRect(m_dragBand, m_dragItem, m_startRect.translated(delta));
        break;
    case Drag::Resize: {
        QRectF r = m_startRect;
        r.setBottomRight(r.bottomRight() + delta);
        if (m_editor.report().bands.at(m_dragBand).items.at(m_dragItem).kind == ItemKind::Line) {
            ReportItem line = m_editor.report().bands.at(m_dragBand).items.at(m_dragItem);
            // Lengths are rounded to half millimetres, 12.3 to 12.5. Zero and negative values are
            // kept, so a line can be made level or turned round its start.
            line.rect = QRectF(
                r.topLeft(), QSizeF(std::round(r.width() * 2) / 2, std::round(r.height() * 2) / 2));
            m_editor.updateItem(m_dragBand, m_dragItem, line);
        } else {
            m_editor.setItemRect(m_dragBand, m_dragItem, r);
        }
        break;
    }
    case Drag::BandHeight:
        // Dragging down gives a positive delta and a taller band.
        m_editor.setBandHeight(m_dragBand, m_startHeight + delta.y());
        break;
    case Drag::None:
        break;
    }
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_drag == Drag::Move) {
        // Dropped over another band: the item goes there.
        const int target = bandAt(event->position());
        if (target >= 0 && target != m_dragBand) {
            // Where the item was grabbed, measured from its corner, so it does not jump to the
            // pointer. An item at (10, 2) pressed at (14, 3) has a grab of (4, 1); dropped at (30,
            // 6) of the new band, it lands at (26, 5).
            const QPointF grab = toBand(m_dragBand, m_pressAt) - m_startRect.topLeft();
            const QPointF topLeft = toBand(target, event->position()) - grab;
            m_editor.moveItemToBand(
                m_dragBand, m_dragItem, target,
                QPointF(std::max(0.0, topLeft.x()), std::max(0.0, topLeft.y())));
        }
    }
    // Comes after the move to another band, so that this still belongs to the same change as the
    // drag.
    if (m_drag != Drag::None)
        m_editor.endChange();
    m_drag = Drag::None;
}

void DesignerCanvas::keyPressEvent(QKeyEvent* event)
{
    const TemplateEditor::Selection sel = m_editor.selection();
    const ReportItem* item = m_editor.selectedItem();
    // Ctrl makes the step 5 mm instead of the editor's grid; it works together with Shift.
    const double step = (event->modifiers() & Qt::ControlModifier) ? 5 : TemplateEditor::Grid;
    QPointF delta;
    switch (event->key()) {
    case Qt::Key_Left:
        delta = {-step, 0};
        break;
    case Qt::Key_Right:
        delta = {step, 0};
        break;
    case Qt::Key_Up:
        delta = {0, -step};
        break;
    case Qt::Key_Down:
        delta = {0, step};
        break;
    case Qt::Key_Delete:
        // A selected item goes first; the band is removed only when it is selected without an
        // item.
        if (item)
            m_editor.removeItem(sel.band, sel.item);
        else if (sel.band >= 0)
            m_editor.removeBand(sel.band);
        return;
    default:
        // Other keys go on to the base class, so that Qt can pass them to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    // Arrow keys have no effect when only a band, or nothing, is selected.
    if (!item)
        return;
    // With Shift the top left corner stays and the size changes: Right and Down enlarge, Left and
    // Up shrink.
    if (event->modifiers() & Qt::ShiftModifier) {
        QRectF r = item->rect;
        r.setSize(r.size() + QSizeF(delta.x(), delta.y()));
        m_editor.setItemRect(sel.band, sel.item, r);
    } else {
        m_editor.moveItem(sel.band, sel.item, delta);
    }
}

void DesignerCanvas::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends move and drop events only after the enter event is accepted, so the band is checked
    // later, in dragMoveEvent().
    if (event->mimeData()->hasFormat(QString::fromLatin1(FieldMimeType)))
        event->acceptProposedAction();
}

void DesignerCanvas::dragMoveEvent(QDragMoveEvent* event)
{
    // Decided anew at each position: a field may be dropped on a band but not on the grey area
    // above or below them.
    if (event->mimeData()->hasFormat(QString::fromLatin1(FieldMimeType)) &&
        bandAt(event->position()) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignerCanvas::dropEvent(QDropEvent* event)
{
    const int band = bandAt(event->position());
    if (band < 0)
        return;
    const QStringList parts =
        QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(FieldMimeType))).split(u'\n');
    const QPointF at = toBand(band, event->position());
    // The canvas adds nothing itself; whoever receives the signal creates the item. value() gives
    // an empty string when a part is absent, and a drop on the caption is placed at the top of the
    // band.
    emit fieldDropped(band, parts.value(0), parts.value(1),
                      QPointF(std::max(0.0, at.x()), std::max(0.0, at.y())));
    event->acceptProposedAction();
}
