/*
 * Keeps a grid in step with the rows held by a TemplateSettings object. Names and files typed into
 * cells go to the settings through the grid's itemChanged signal, and the settings' rowsChanged
 * signal brings the grid back in line through fillGrid(). The m_filling flag stops the second
 * direction from triggering the first. Loading, saving, choosing a file and permission to close
 * are left to the settings, while design() hands a file path and the data kept by open() to the
 * report designer.
 */
#include "reports/ui/tgg_dj.h"

#include "reports/ui/report_designer_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The values serve as grid column numbers and as positions in fillGrid()'s list of code, name and
// file, so both orders have to change together.
enum Column { CodeColumn, NameColumn, FileColumn };

/// The "位置" cell's editor: the file name with an ellipsis button.
class FileCellDelegate : public QStyledItemDelegate
{
public:
    FileCellDelegate(std::function<void(int)> choose, QObject* parent)
        : QStyledItemDelegate(parent), m_choose(std::move(choose))
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        auto* editor = new QWidget(parent);
        editor->setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(editor);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* line = new QLineEdit(editor);
        line->setObjectName(QStringLiteral("Edit_DZ"));
        line->setFrame(false);
        auto* ellipsis = new QToolButton(editor);
        ellipsis->setObjectName(QStringLiteral("Button_chooseFile"));
        ellipsis->setText(QStringLiteral("..."));
        layout->addWidget(line, 1);
        layout->addWidget(ellipsis);
        // The view gives the keyboard focus to the widget returned here; the proxy passes it on to
        // the line edit, so typing lands in the text.
        editor->setFocusProxy(line);
        // The row is copied because a model index is meant for immediate use, while the click
        // comes later.
        const int row = index.row();
        connect(ellipsis, &QToolButton::clicked, editor, [this, row] { m_choose(row); });
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* line = editor->findChild<QLineEdit*>())
            line->setText(index.data().toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        if (auto* line = editor->findChild<QLineEdit*>())
            model->setData(index, line->text());
    }

private:
    std::function<void(int)> m_choose;
};

QToolButton* toolButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setObjectName(name);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(64, 30);
    b->setAutoRaise(true);
    return b;
}

} // namespace

// Members are built in the order the header declares them, so m_dialogs already exists when
// m_settings receives it.
TGG_DJ::TGG_DJ(TDM_CS& dataModule, QWidget* parent)
    : QDialog(parent), m_dialogs(this), m_settings(dataModule, m_dialogs, this),
      m_grid(new QTableWidget(this))
{
    setObjectName(QStringLiteral("TGG_DJ"));
    setWindowTitle(QStringLiteral("打印格式设置"));
    resize(560, 320);

    QToolButton* exit = toolButton(QStringLiteral("退出"), QStringLiteral("ToolButton_tc"), this);
    QToolButton* design = toolButton(QStringLiteral("设计"), QStringLiteral("ToolButton_sj"), this);
    QToolButton* save = toolButton(QStringLiteral("保存"), QStringLiteral("ToolButton_bc"), this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(exit);
    bar->addWidget(design);
    bar->addWidget(save);
    bar->addStretch();

    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setColumnCount(3);
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("位置")});
    m_grid->setColumnHidden(CodeColumn, true);
    m_grid->horizontalHeader()->setSectionResizeMode(FileColumn, QHeaderView::Stretch);
    m_grid->setColumnWidth(NameColumn, 200);
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // With all triggers on, a cell opens its editor as soon as it becomes current, so there is
    // often unfinished typing when a button is pressed.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->setItemDelegateForColumn(
        FileColumn, new FileCellDelegate([this](int row) { m_settings.chooseFile(row); }, this));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);

    connect(exit, &QToolButton::clicked, this, &QWidget::close);
    connect(design, &QToolButton::clicked, this, &TGG_DJ::design);
    connect(save, &QToolButton::clicked, this, [this] {
        // Leaving the cell takes what is being typed in it.
        const int row = m_grid->currentRow();
        const int column = m_grid->currentColumn();
        m_grid->setCurrentIndex(QModelIndex());
        m_settings.save();
        // Becoming current again reopens the cell's editor. With no current cell both numbers were
        // -1, and the grid stays without one.
        m_grid->setCurrentCell(row, column);
    });
    connect(&m_settings, &TemplateSettings::rowsChanged, this, &TGG_DJ::fillGrid);
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // itemChanged also fires for texts and flags set by fillGrid(); without this check those
        // would be written back to the settings as if typed.
        if (m_filling)
            return;
        if (item->column() == NameColumn)
            m_settings.setName(item->row(), item->text());
        else if (item->column() == FileColumn)
            m_settings.setFile(item->row(), item->text().trimmed());
    });
}

void TGG_DJ::open(const QStringList& codes, const ReportData& designData)
{
    // Stored before the rows load, and used later by design() for whichever row is current then.
    m_designData = designData;
    m_settings.open(codes);
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(0, NameColumn);
}

int TGG_DJ::showFor(const QStringList& codes, const ReportData& designData)
{
    open(codes, designData);
    return exec();
}

// Reuses existing items and sets a text only where it differs, so a refill touches just the cells
// that changed.
void TGG_DJ::fillGrid()
{
    m_filling = true;
    const QList<TemplateSettings::Row>& rows = m_settings.rows();
    // Read before the row count changes, because removing rows can move the current cell.
    const int current = m_grid->currentRow();
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const PrintTemplateRow& row = rows.at(r).current;
        const QStringList values{row.code, row.name, row.file};
        for (int c = 0; c < values.size(); ++c) {
            QTableWidgetItem* item = m_grid->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                m_grid->setItem(r, c, item);
            }
            if (item->text() != values.at(c))
                item->setText(values.at(c));
            if (c == CodeColumn)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        }
    }
    // The old row is restored only if it still exists: row 4 is dropped when three rows remain.
    if (current >= 0 && current < m_grid->rowCount())
        m_grid->setCurrentCell(current, m_grid->currentColumn());
    m_filling = false;
}

void TGG_DJ::design()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    const QString path = m_settings.designFile(row);
    ReportDesignerWindow::design(path, m_designData, m_dialogs, this);
}

// Escape arrives here, while the window's close button and "退出" arrive in closeEvent(), so both
// have to ask the settings.
void TGG_DJ::reject()
{
    if (m_settings.canClose())
        QDialog::reject();
}

void TGG_DJ::closeEvent(QCloseEvent* event)
{
    // The base handler is not called, since it would go through reject() and ask a second time.
    // Accepting hides the window, which ends exec().
    if (m_settings.canClose())
        event->accept();
    else
        event->ignore();
}

void TGG_DJ::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on to the next control.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    // Other keys keep the dialog's usual handling, including Escape, which leads to reject().
    QDialog::keyPressEvent(event);
}
