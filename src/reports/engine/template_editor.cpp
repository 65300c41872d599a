/*
 * Holds the template being edited and changes it in undoable steps. An edit stores the whole
 * template with snapshot(), writes, and then reports through touched(); the snapshot must come
 * before the write, or undo would bring back the new state. The selection is a pair of indexes
 * rather than pointers, checked against the template when it is set and when it is read. Edits
 * between beginChange() and endChange() share one undo step.
 */
#include "reports/engine/template_editor.h"

#include "reports/engine/template_file.h"

#include <QFileInfo>
#include <cmath>

namespace {

constexpr int UndoDepth = 100;

double snapped(double v)
{
    return std::round(v / TemplateEditor::Grid) * TemplateEditor::Grid;
}

int bandOrder(BandType type)
{
    return static_cast<int>(reportnames::bandTypes().indexOf(type));
}

} // namespace

TemplateEditor::TemplateEditor(QObject* parent) : QObject(parent) {}

ReportTemplate TemplateEditor::blankTemplate(const QString& title)
{
    ReportTemplate report;
    report.title = title;
    // The default A4 page leaves 210 − 10 − 10 = 190 mm for both items. The braces below follow
    // the field order of the structs, so reordering those fields would change what is set here.
    const double width = report.page.printableSize().width();
    ReportBand header{BandType::ReportTitle, 16, {}, {}};
    ReportItem caption;
    caption.rect = QRectF(0, 2, width, 10);
    caption.text = title;
    caption.font = FontSpec{QStringLiteral("黑体"), 16, true};
    caption.align = HAlign::Center;
    header.items.append(caption);
    ReportBand footer{BandType::PageFooter, 8, {}, {}};
    ReportItem page;
    page.rect = QRectF(0, 1, width, 6);
    page.text = QStringLiteral("第[PAGE#]页 共[TOTALPAGES#]页");
    page.font.size = 9;
    page.align = HAlign::Center;
    footer.items.append(page);
    report.bands = {header, ReportBand{BandType::MasterData, 7, {}, {}}, footer};
    return report;
}

void TemplateEditor::open(const QString& path)
{
    ReportTemplate report;
    try {
        report = templatefile::load(path);
    } catch (const TemplateError& e) {
        // A missing file starts a new template titled after the file name up to its last dot:
        // "a.b.xml" gives "a.b". Other errors leave before setTemplate(), so the template open
        // until then stays as it was.
        if (e.kind() != TemplateError::Kind::Missing)
            throw;
        report = blankTemplate(QFileInfo(path).completeBaseName());
    }
    setTemplate(report, path);
}

void TemplateEditor::setTemplate(const ReportTemplate& report, const QString& path)
{
    m_report = report;
    m_path = path;
    m_modified = false;
    // The history belongs to the previous template; if kept, an undo would put that one under the
    // new path.
    m_undo.clear();
    m_redo.clear();
    m_selection = {};
    emit changed();
    emit selectionChanged();
}

void TemplateEditor::save()
{
    templatefile::save(m_report, m_path);
    m_modified = false;
    emit changed();
}

void TemplateEditor::select(int band, int item)
{
    Selection s{band, item};
    // A band out of range clears the selection; an item out of range falls back to the band
    // itself, which item -1 stands for.
    if (band < 0 || band >= m_report.bands.size())
        s = {};
    else if (item < -1 || item >= m_report.bands.at(band).items.size())
        s.item = -1;
    // Without a signal for an unchanged selection, a view that selects in answer to
    // selectionChanged() does not go round in circles.
    if (s == m_selection)
        return;
    m_selection = s;
    emit selectionChanged();
}

const ReportBand* TemplateEditor::selectedBand() const
{
    if (m_selection.band < 0 || m_selection.band >= m_report.bands.size())
        return nullptr;
    return &m_report.bands.at(m_selection.band);
}

const ReportItem* TemplateEditor::selectedItem() const
{
    const ReportBand* band = selectedBand();
    if (!band || m_selection.item < 0 || m_selection.item >= band->items.size())
        return nullptr;
    return &band->items.at(m_selection.item);
}

void TemplateEditor::beginChange()
{
    if (m_changeDepth++ == 0)
        m_changeSnapshotTaken = false;
}

void TemplateEditor::endChange()
{
    if (m_changeDepth > 0)
        --m_changeDepth;
}

// Whole copies are cheap, because Qt's lists share their data until one side writes. In a group,
// nested or not, the first call stores the state and later ones do nothing. Beyond UndoDepth the
// oldest step is dropped. A new edit clears redo, whose states no longer follow from the current
// one.
void TemplateEditor::snapshot()
{
    if (m_changeDepth > 0) {
        if (m_changeSnapshotTaken)
            return;
        m_changeSnapshotTaken = true;
    }
    m_undo.append(m_report);
    if (m_undo.size() > UndoDepth)
        m_undo.removeFirst();
    m_redo.clear();
}

void TemplateEditor::touched()
{
    m_modified = true;
    emit changed();
}

// Indexing the non-const lists detaches them from the undo copies, so a write does not reach back
// into the history if the pointer was fetched after snapshot().
ReportItem* TemplateEditor::item(int band, int index)
{
    if (band < 0 || band >= m_report.bands.size())
        return nullptr;
    QList<ReportItem>& items = m_report.bands[band].items;
    if (index < 0 || index >= items.size())
        return nullptr;
    return &items[index];
}

QRectF TemplateEditor::kept(const ReportBand& band, const ReportItem& item, QRectF rect) const
{
    if (item.kind == ItemKind::Line) // a line's rectangle is its two ends
        return rect;
    const double width = m_report.page.printableSize().width();
    // Size comes before position, as the room left for the corner depends on the final size: with
    // values on the grid, an item 30 mm wide pushed to 180 on a 190 mm page goes back to 160.
    rect.setWidth(std::clamp(snapped(rect.width()), Grid, width));
    rect.setHeight(std::clamp(snapped(rect.height()), Grid, std::max(Grid, band.height)));
    rect.moveLeft(std::clamp(snapped(rect.left()), 0.0, width - rect.width()));
    rect.moveTop(std::clamp(snapped(rect.top()), 0.0, std::max(0.0, band.height - rect.height())));
    return rect;
}

void TemplateEditor::setTitle(const QString& title)
{
    if (title == m_report.title)
        return;
    snapshot();
    m_report.title = title;
    touched();
}

void TemplateEditor::setPage(const PageSetup& page)
{
    if (page == m_report.page)
        return;
    snapshot();
    m_report.page = page;
    touched();
}

void TemplateEditor::updateBand(int band, const ReportBand& value)
{
    if (band < 0 || band >= m_report.bands.size() || m_report.bands.at(band) == value)
        return;
    snapshot();
    m_report.bands[band] = value;
    touched();
}

void TemplateEditor::setBandHeight(int band, double height)
{
    if (band < 0 || band >= m_report.bands.size())
        return;
    ReportBand b = m_report.bands.at(band);
    // Never below what its items need.
    double least = Grid;
    // A line running upwards has its bottom above its top, so the lower of its two ends counts.
    for (const ReportItem& i : b.items)
        least = std::max(least, std::max(i.rect.top(), i.rect.bottom()));
    // A request for 5 with an item ending at 12.3 gives 12.3: holding the item goes before the
    // grid.
    b.height = std::max(snapped(height), least);
    updateBand(band, b);
}

void TemplateEditor::updateItem(int band, int index, const ReportItem& value)
{
    ReportItem* target = item(band, index);
    if (!target || *target == value)
        return;
    snapshot(); // shares the lists with the copy it keeps: write through a fresh pointer
    *item(band, index) = value;
    touched();
}

void TemplateEditor::moveItem(int band, int index, QPointF delta)
{
    ReportItem* target = item(band, index);
    if (!target)
        return;
    // A line moves by a snapped step, which keeps its length and slope but does not hold it inside
    // the band. Other items have their new place snapped and limited by kept().
    const QRectF moved =
        target->kind == ItemKind::Line
            ? target->rect.translated(snapped(delta.x()), snapped(delta.y()))
            : kept(m_report.bands.at(band), *target, target->rect.translated(delta));
    if (moved == target->rect)
        return;
    snapshot();
    item(band, index)->rect = moved;
    touched();
}

void TemplateEditor::setItemRect(int band, int index, const QRectF& rect)
{
    ReportItem* target = item(band, index);
    if (!target)
        return;
    const QRectF r = kept(m_report.bands.at(band), *target, rect);
    if (r == target->rect)
        return;
    snapshot();
    item(band, index)->rect = r;
    touched();
}

void TemplateEditor::moveItemToBand(int band, int index, int toBand, QPointF topLeft)
{
    ReportItem* source = item(band, index);
    if (!source || toBand < 0 || toBand >= m_report.bands.size())
        return;
    if (toBand == band) {
        moveItem(band, index, topLeft - source->rect.topLeft());
        return;
    }
    snapshot();
    ReportItem moved = *source;
    m_report.bands[band].items.removeAt(index);
    ReportBand& target = m_report.bands[toBand];
    moved.rect.moveTopLeft(topLeft);
    // The band grows before the item is fitted, since kept() would otherwise cut a 20 mm item down
    // to an 8 mm band.
    if (moved.rect.height() > target.height)
        target.height = snapped(moved.rect.height());
    moved.rect = kept(target, moved, moved.rect);
    target.items.append(moved);
    // Set before touched(), so that a listener to changed() already finds the item in its new
    // place.
    m_selection = {toBand, int(target.items.size()) - 1};
    touched();
    emit selectionChanged();
}

int TemplateEditor::addItem(int band, const ReportItem& value)
{
    if (band < 0 || band >= m_report.bands.size())
        return -1;
    snapshot();
    ReportBand& target = m_report.bands[band];
    ReportItem added = value;
    if (added.kind != ItemKind::Line) {
        if (added.rect.height() > target.height)
            target.height = snapped(added.rect.height());
        added.rect = kept(target, added, added.rect);
    }
    target.items.append(added);
    const int index = int(target.items.size()) - 1;
    m_selection = {band, index};
    touched();
    emit selectionChanged();
    return index;
}

int TemplateEditor::insertField(int band, const QString& expression, const QString& label,
                                std::optional<QPointF> at)
{
    if (band < 0 || band >= m_report.bands.size())
        return -1;
    const ReportBand& target = m_report.bands.at(band);
    ReportItem field;
    field.kind = ItemKind::Text;
    field.text = label.isEmpty() ? QStringLiteral("[%1]").arg(expression)
                                 : QStringLiteral("%1：[%2]").arg(label, expression);
    const double width = m_report.page.printableSize().width();
    field.rect = QRectF(0, 0, std::min(label.isEmpty() ? 30.0 : 50.0, width),
                        std::min(6.0, std::max(Grid, target.height)));
    if (at) {
        field.rect.moveTopLeft(*at);
    } else {
        // The first place, row by row, where it covers nothing.
        bool placed = false;
        // Only rows that fit are tried: a 6 mm field in an 8 mm band gets the row at 0 but not the
        // one at 6, as 6 + 6 > 8. The maximum allows one row even in a thinner band.
        for (double y = 0;
             !placed && y + field.rect.height() <= std::max(target.height, field.rect.height());
             y += field.rect.height())
            for (double x = 0; !placed && x + field.rect.width() <= width + 0.001; x += Grid * 10) {
                const QRectF candidate(x, y, field.rect.width(), field.rect.height());
                bool free = true;
                // Lines and rectangles do not block a place, so a field may sit inside a frame. An
                // overlap of up to 0.01 mm counts as touching.
                for (const ReportItem& other : target.items)
                    if (other.kind != ItemKind::Line && other.kind != ItemKind::Rect &&
                        candidate.intersected(other.rect).width() > 0.01 &&
                        candidate.intersected(other.rect).height() > 0.01)
                        free = false;
                if (free) {
                    field.rect = candidate;
                    placed = true;
                }
            }
        if (!placed) // a full band grows by a row for it
            field.rect.moveTopLeft(QPointF(0, target.height));
    }
    beginChange(); // growing the band and adding the field undo together
    // The band must grow before addItem(), which would otherwise push the field back up into the
    // old height. Below a full 8 mm band, a 6 mm field ends at 14.
    if (field.rect.bottom() > target.height) {
        snapshot();
        m_report.bands[band].height = snapped(field.rect.bottom());
    }
    const int index = addItem(band, field);
    endChange();
    return index;
}

void TemplateEditor::removeItem(int band, int index)
{
    if (!item(band, index))
        return;
    snapshot();
    m_report.bands[band].items.removeAt(index);
    // Items behind the removed one move up an index, so the selection returns to the band instead
    // of slipping to a neighbour.
    if (m_selection.band == band)
        m_selection = {band, -1};
    touched();
    emit selectionChanged();
}

int TemplateEditor::addBand(BandType type, const QString& dataset)
{
    snapshot();
    ReportBand band{type, type == BandType::ReportTitle ? 20.0 : 8.0, dataset, {}};
    int at = int(m_report.bands.size());
    // The new band goes before the first one of a later type, and so behind those of its own. With
    // title, master data and page footer, a column header (order 2) stops at master data (order 3)
    // and lands at 1.
    for (int i = 0; i < m_report.bands.size(); ++i)
        if (bandOrder(m_report.bands.at(i).type) > bandOrder(type)) {
            at = i;
            break;
        }
    m_report.bands.insert(at, band);
    m_selection = {at, -1};
    touched();
    emit selectionChanged();
    return at;
}

void TemplateEditor::removeBand(int band)
{
    if (band < 0 || band >= m_report.bands.size())
        return;
    snapshot();
    m_report.bands.removeAt(band);
    m_selection = {};
    touched();
    emit selectionChanged();
}

void TemplateEditor::undo()
{
    if (m_undo.isEmpty())
        return;
    m_redo.append(m_report);
    m_report = m_undo.takeLast();
    // The restored template may have fewer bands or items, so the old indexes are checked against
    // it before changed() goes out.
    select(m_selection.band, m_selection.item);
    touched();
}

void TemplateEditor::redo()
{
    if (m_redo.isEmpty())
        return;
    // No trimming is needed: redo holds only states that undo took off, so both lists together
    // stay within UndoDepth.
    m_undo.append(m_report);
    m_report = m_redo.takeLast();
    select(m_selection.band, m_selection.item);
    touched();
}
