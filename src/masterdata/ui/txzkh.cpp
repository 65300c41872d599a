/*
 * Lets a caller pick one member in a modal dialog with a filter box. choose() opens the list for
 * the caller's tag and search text and runs the modal loop; double click, the button and the keys
 * lead to chooseCurrent(), which hands the row to the picker and closes. m_delivered carries the
 * outcome back to choose(), and done() resets the picker and the filter for the next caller.
 */
#include "masterdata/ui/txzkh.h"

#include "foundation/ui/data_grid.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

Txzkh::Txzkh(TDM_CS& dataModule, QWidget* parent)
    : QDialog(parent), m_dialogs(this), m_picker(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("Txzkh"));
    setWindowTitle(QStringLiteral("客户选择"));
    // Shown from dialogs that stay on top themselves (the quick add dialog).
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setModal(true);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("过滤："), this));
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("Edit_gl"));
    m_filter->setMaximumWidth(200);
    top->addWidget(m_filter);
    top->addStretch();
    auto* choose = new QPushButton(QStringLiteral("保存[&S]"), this);
    choose->setObjectName(QStringLiteral("BitBtn_bc"));
    auto* exit = new QPushButton(QStringLiteral("退出[&E]"), this);
    exit->setObjectName(QStringLiteral("BitBtn_tc"));
    for (QPushButton* b : {choose, exit}) {
        // An auto-default button would take Enter for itself; here Enter has to choose the current
        // row.
        b->setAutoDefault(false);
        top->addWidget(b);
    }

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->bind(&m_picker.shown());
    m_grid->routeMessagesTo(m_dialogs);
    m_grid->setEnterMovesToNextCell(false);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    resize(708, 465);

    connect(m_filter, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_picker.setFilterText(text); });
    connect(m_grid, &DataGrid::rowActivated, this, [this] { chooseCurrent(); });
    connect(choose, &QPushButton::clicked, this, &Txzkh::chooseCurrent);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    m_filter->installEventFilter(this);
    m_grid->installEventFilter(this);
}

bool Txzkh::choose(const QString& callerTag, const QString& searchText)
{
    // The dialog is reused, so the result of the previous call must not survive a cancel.
    m_delivered = false;
    m_picker.setCallerTag(callerTag);
    m_picker.open(searchText);
    {
        const QSignalBlocker quiet(m_filter); // the picker has the text already
        m_filter->setText(searchText.trimmed());
    }
    const QRect around =
        parentWidget() ? parentWidget()->window()->frameGeometry() : screen()->availableGeometry();
    move(around.center() - rect().center());
    m_grid->setFocus();
    exec();
    return m_delivered;
}

// Works in source rows, which the filter does not renumber. If source row 7 is current but
// filtered out and the first shown row is source row 3, row 3 is chosen. With nothing shown the
// dialog stays open.
void Txzkh::chooseCurrent()
{
    RowFilterModel& shown = m_picker.shown();
    int row = m_grid->currentSourceRow();
    if (shown.shownRowOf(row) < 0)
        row = shown.rowCount() > 0 ? shown.sourceRowOf(0) : -1;
    if (row < 0)
        return;
    m_delivered = m_picker.choose(row);
    accept();
}

void Txzkh::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        chooseCurrent();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool Txzkh::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (key->key() == Qt::Key_Plus || (enter && watched == m_filter)) {
            chooseCurrent();
            return true;
        }
        if (watched == m_filter && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            // From the search text straight into the list.
            m_grid->setFocus();
            // The same key press moves the selection as well, so no second press is needed. It
            // passes through this filter again, now for the grid, and is let through.
            QCoreApplication::sendEvent(m_grid, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// accept(), reject() and the window's close button all end here. The filter is cleared with its
// signal blocked, so the closed picker is not filtered again.
void Txzkh::done(int result)
{
    m_picker.closed();
    const QSignalBlocker quiet(m_filter);
    m_filter->clear();
    QDialog::done(result);
}
