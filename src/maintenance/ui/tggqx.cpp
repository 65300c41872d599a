/*
 * Shows one employee's rights as check boxes and writes the changed ones back through
 * PermissionEditor. The editor holds the ticks; the widgets are a copy, filled by showTicks() and
 * read back by takeTicks(). Choosing an employee runs select() and then showTicks(), saving runs
 * takeTicks() and then the editor's save(). Widgets and ticks are matched by position alone, so
 * both must keep the same order.
 */
#include "maintenance/ui/tggqx.h"

#include "foundation/command_table.h"
#include "foundation/data_module.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Used twice: for the widget itself and, at the first showing, for the MDI frame around it.
const QSize kSize(761, 379);
} // namespace

TGGQX::TGGQX(TDM_CS& dataModule, QWidget* parent)
    : QWidget(parent), m_dialogs(this), m_editor(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("TGGQX"));
    setWindowTitle(QStringLiteral("权限设置"));

    auto* toolbar = new QHBoxLayout;
    auto* save = new QToolButton(this);
    save->setObjectName(QStringLiteral("ToolButton_bc"));
    save->setText(QStringLiteral("保存[&S]"));
    auto* exit = new QToolButton(this);
    exit->setObjectName(QStringLiteral("ToolButton_tc"));
    exit->setText(QStringLiteral("退出[&E]"));
    for (QToolButton* b : {save, exit}) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumSize(80, 28);
        toolbar->addWidget(b);
    }
    toolbar->addSpacing(24);
    toolbar->addWidget(new QLabel(QStringLiteral("员工："), this));
    m_employee = new QComboBox(this);
    m_employee->setObjectName(QStringLiteral("ComboBox_yg"));
    m_employee->setEditable(true);
    // A typed name must not become a new entry in the list of employees.
    m_employee->setInsertPolicy(QComboBox::NoInsert);
    m_employee->setMinimumWidth(160);
    m_employee->lineEdit()->setPlaceholderText(QStringLiteral("请选择员工"));
    toolbar->addWidget(m_employee);
    toolbar->addStretch();

    auto* lists = new QHBoxLayout;
    // Menus count from 1 while m_lists counts from 0, so menu 1 sits in slot 0. The array has four
    // slots, so guardedMenus must not exceed 4.
    for (int menu = 1; menu <= commands::guardedMenus; ++menu) {
        auto* group = new QGroupBox(commands::menuTitle(menu), this);
        auto* box = new QVBoxLayout(group);
        auto* list = new QListWidget(group);
        list->setObjectName(QStringLiteral("CheckListBox%1").arg(menu));
        for (const QString& line : PermissionEditor::menuLines(menu)) {
            auto* item = new QListWidgetItem(line, list);
            // Not selectable, only tickable: a row has no other use than its check box.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            // Needed even though it is unticked, as an item without a check state is drawn without
            // a box.
            item->setCheckState(Qt::Unchecked);
        }
        box->addWidget(list);
        lists->addWidget(group);
        m_lists[menu - 1] = list;
    }

    auto* others = new QGroupBox(QStringLiteral("其他权限"), this);
    others->setObjectName(QStringLiteral("GroupBox_qtqx"));
    auto* grid = new QVBoxLayout(others);
    const QStringList captions = PermissionEditor::rightCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        auto* box = new QCheckBox(captions[i], others);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        grid->addWidget(box);
        // The position in m_rights is the position in the editor's rightTicks(), so the captions'
        // order decides which right a box stands for.
        m_rights << box;
    }
    grid->addStretch();
    lists->addWidget(others);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addLayout(lists, 1);
    resize(kSize);

    connect(save, &QToolButton::clicked, this, &TGGQX::save);
    connect(exit, &QToolButton::clicked, this, &QWidget::close);

    // Creation: every employee, the logged-in one chosen.
    if (m_editor.loadEmployees())
        m_employee->addItems(m_editor.employees());
    // Adding items selects the first one, so the selection is dropped before the login's name is
    // written into the edit field. In an editable combo box that name shows even if the list lacks
    // it.
    m_employee->setCurrentIndex(-1);
    m_employee->setCurrentText(dataModule.login().employeeName);
    // This signal follows user choices only. Setting the text above therefore loads no rights; the
    // first showEvent() does that.
    connect(m_employee, &QComboBox::textActivated, this, &TGGQX::choose);
}

void TGGQX::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // First showing only. Loading again at a later one would replace ticks not yet saved.
    if (!m_shown) {
        m_shown = true;
        // The size is the frame's in the work area, not the contents' wish.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            frame->resize(kSize);
        choose(m_employee->currentText());
    }
}

// Loads the rights of the named employee. If the store fails, the error is shown and the boxes are
// still redrawn, so they match whatever ticks the editor then holds.
void TGGQX::choose(const QString& name)
{
    try {
        m_editor.select(name);
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
    }
    showTicks();
}

void TGGQX::showTicks()
{
    for (int menu = 1; menu <= commands::guardedMenus; ++menu) {
        const QList<bool>& ticks = m_editor.menuTicks(menu);
        // value() yields false past the end of the list, so rows without a stored tick appear
        // unticked.
        for (int row = 0; row < m_lists[menu - 1]->count(); ++row)
            m_lists[menu - 1]->item(row)->setCheckState(ticks.value(row) ? Qt::Checked
                                                                         : Qt::Unchecked);
    }
    for (int i = 0; i < m_rights.size(); ++i)
        m_rights[i]->setChecked(m_editor.rightTicks().value(i));
}

// Copies the boxes into the editor's own lists through references. Unlike showTicks() it indexes
// directly, so each list must already hold an entry for every row.
void TGGQX::takeTicks()
{
    for (int menu = 1; menu <= commands::guardedMenus; ++menu) {
        QList<bool>& ticks = m_editor.menuTicks(menu);
        for (int row = 0; row < m_lists[menu - 1]->count(); ++row)
            ticks[row] = m_lists[menu - 1]->item(row)->checkState() == Qt::Checked;
    }
    for (int i = 0; i < m_rights.size(); ++i)
        m_editor.rightTicks()[i] = m_rights[i]->isChecked();
}

void TGGQX::save()
{
    // Has to come first, because the editor saves its own ticks and knows nothing of the widgets.
    // After a successful save the boxes are redrawn from the editor; after a failed one they keep
    // the user's choice.
    takeTicks();
    if (m_editor.save())
        showTicks();
}
