/*
 * Lets the user edit grid cells, with the widget chosen from the column's spec. createEditor makes
 * the widget, setEditorData fills it from the model's EditRole value, and setModelData writes the
 * result back. The last two know the editor only by its widget class, so a new kind of editor
 * needs a branch in all three. Check-box cells get no widget: their clicks and keys reach the
 * model through editorEvent.
 */
#include "foundation/ui/data_grid_delegate.h"

#include <QAction>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "foundation/decimal.h"
#include "foundation/row_filter_model.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {
// Doubles as the lowest date of the box and its mark for "no date", so value() reports this day as
// empty.
const QDate noDate(1900, 1, 1);
}

DateCellEditor::DateCellEditor(QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setMinimumDate(noDate);
    // QDateEdit shows this text in place of the minimum date, which makes noDate look blank. It is
    // a space because an empty text would turn the feature off.
    setSpecialValueText(QStringLiteral(" "));
}

void DateCellEditor::setValue(const QDate& date, const QDate& whenEmpty)
{
    // An empty cell starts the box on a day to pick from, but stays empty
    // unless another day is chosen.
    m_start = date.isValid() ? QDate() : whenEmpty;
    // m_start is set only for an empty cell. Opened empty on 2024-05-10 and left alone, the box
    // gives no date; a cell that already held 2024-05-10 leaves m_start invalid and keeps its
    // date.
    setDate(date.isValid() ? date : whenEmpty);
}

QDate DateCellEditor::value() const
{
    const QDate d = date();
    return d == noDate || d == m_start ? QDate() : d;
}

void DateCellEditor::keyPressEvent(QKeyEvent* event)
{
    // Taken before QDateEdit sees the key, which would otherwise delete only within the text of
    // the date.
    if (event->key() == Qt::Key_Delete) {
        setDate(noDate);
        return;
    }
    QDateEdit::keyPressEvent(event);
}

DataGridDelegate::DataGridDelegate(RowFilterModel* shown, QObject* parent)
    : QStyledItemDelegate(parent), m_shown(shown)
{
}

const GridColumn& DataGridDelegate::columnOf(const QModelIndex& index) const
{
    // The column number goes to the RowTableModel unchanged, so this relies on the filter leaving
    // columns in place.
    return m_shown->rows()->column(index.column());
}

namespace {
// The "..." of a picker button, drawn so that no icon theme is needed.
QIcon ellipsisIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0x40, 0x40));
    // The dots are centred at x = 3.5, 8 and 12.5, evenly about the middle of the 16-pixel pixmap.
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(3.5 + i * 4.5, 11.5), 1.4, 1.4);
    return QIcon(pixmap);
}
} // namespace

QWidget* DataGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const
{
    const GridColumn& c = columnOf(index);
    switch (c.effectiveEditor()) {
    case CellEditor::DropDown: {
        auto* box = new QComboBox(parent);
        box->addItems(c.choices);
        box->setEditable(!c.choicesOnly);
        box->setFrame(false);
        return box;
    }
    case CellEditor::Date:
        return new DateCellEditor(parent);
    case CellEditor::CheckBox:
        // Without an editor widget the cell can change only through editorEvent.
        return nullptr;
    case CellEditor::Default:
        break;
    }
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    // A length of 0 means no limit here; passed on to setMaxLength it would block all typing.
    if (c.type == CellType::Text && c.length > 0)
        edit->setMaxLength(c.length);
    if (c.ellipsis) {
        QAction* more = edit->addAction(ellipsisIcon(), QLineEdit::TrailingPosition);
        more->setObjectName(QStringLiteral("EllipsisButton"));
        more->setToolTip(QStringLiteral("选择"));
        // A persistent index follows its cell when rows are inserted or removed while the editor
        // is open; a plain one could go stale.
        const QPersistentModelIndex at(index);
        connect(more, &QAction::triggered, this, [this, at] { Q_EMIT ellipsisClicked(at); });
    }
    if (c.isNumeric())
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

void DataGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        const int at = box->findText(value.toString());
        // A value missing from the list becomes free text in an editable box. In a fixed list it
        // leaves index -1, which setModelData takes as "nothing chosen", so opening and closing
        // the editor does not overwrite the value.
        if (at >= 0)
            box->setCurrentIndex(at);
        else if (box->isEditable())
            box->setEditText(value.toString());
        else
            box->setCurrentIndex(-1);
        return;
    }
    if (auto* date = qobject_cast<DateCellEditor*>(editor)) {
        date->setValue(value.toDate(), QDate::currentDate());
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // Numbers are edited as plain digits, not in their display format.
        if (value.metaType() == QMetaType::fromType<Decimal>())
            edit->setText(value.value<Decimal>().toString());
        else
            edit->setText(value.toString());
        edit->selectAll();
    }
}

void DataGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        if (!box->isEditable() && box->currentIndex() < 0)
            return; // nothing chosen: the value stays
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    if (auto* date = qobject_cast<DateCellEditor*>(editor)) {
        const QDate chosen = date->value();
        // No date is written as an invalid QVariant, not as a QVariant holding an invalid QDate.
        model->setData(index, chosen.isValid() ? QVariant(chosen) : QVariant(), Qt::EditRole);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // The model checks the text (numbers, length) and says why it refuses it.
        model->setData(index, edit->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

bool DataGridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                   const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Cells that are disabled or not checkable keep the standard handling.
    if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto toggle = [&] {
        // Any state other than Checked, a partial one included, turns into Checked. The result of
        // setData is returned, so a change the model refuses does not count as handled.
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    };
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The toggle waits for the release, and a release outside the cell changes nothing.
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
            return false;
        return toggle();
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A left press is reported as handled without changing the value, since the release does
        // the toggling.
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Select)
            return toggle();
        return false;
    }
    default:
        return false;
    }
}
