/*
 * Runs the report designer as a modal window around one TemplateEditor, which holds the template,
 * the selection and the undo steps. The canvas, the field list, the toolbar and the property forms
 * all change the template through that editor. Its signals come back to refresh the title, the
 * forms and, after a short wait, the preview. A flag keeps that refresh from being taken for user
 * input. The template must be open and the field catalog built before the panels are made, because
 * they are filled from both.
 */
#include "reports/ui/report_designer_window.h"

#include "foundation/schema.h"
#include "reports/engine/report_layout.h"
#include "reports/engine/sample_data.h"
#include "reports/engine/template_file.h"
#include "reports/ui/designer_canvas.h"
#include "reports/ui/report_page_view.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Both roles sit on column 0 of a field item. Group nodes carry neither, and an empty expression
// is how the drag, double-click and button code tells that there is nothing to insert.
constexpr int ExpressionRole = Qt::UserRole;
constexpr int LabelRole = Qt::UserRole + 1;

/// The field list hands the canvas what it drags.
class FieldTree : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    // Offers just the canvas's own format, so the tree does not advertise Qt's generic item data
    // for its drags.
    QStringList mimeTypes() const override
    {
        return {QString::fromLatin1(DesignerCanvas::FieldMimeType)};
    }
    // Packs the first dragged item as UTF-8, expression and label parted by a newline. For a group
    // node the result is null, and the view then starts no drag at all. The caller takes ownership
    // of the returned object.
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override
    {
        if (items.isEmpty() || items.first()->data(0, ExpressionRole).toString().isEmpty())
            return nullptr;
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(DesignerCanvas::FieldMimeType),
                      (items.first()->data(0, ExpressionRole).toString() + u'\n' +
                       items.first()->data(0, LabelRole).toString())
                          .toUtf8());
        return data;
    }
};

// Makes the number boxes of all three property forms, with one decimal place. The range matters
// beyond typing: a value outside it is clamped when shown, and the next apply would write the
// clamped value back to the template.
QDoubleSpinBox* spin(double min, double max, double step, const QString& suffix, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(min, max);
    box->setSingleStep(step);
    box->setDecimals(1);
    box->setSuffix(suffix);
    // Without this, typing 125 would report 1, 12 and 125 in turn, and each would be applied to
    // the template. Now valueChanged waits until Enter is pressed or the box loses the focus; the
    // arrows still report at once.
    box->setKeyboardTracking(false);
    return box;
}

// Strips colons from the end of a label, full-width or ASCII, however many there are: "单号："
// becomes "单号". Colons inside the label stay.
QString plainLabel(QString label)
{
    while (label.endsWith(u'：') || label.endsWith(u':'))
        label.chop(1);
    return label;
}

} // namespace

ReportDesignerWindow::ReportDesignerWindow(const QString& path, const ReportData& data,
                                           QWidget* parent)
    : QDialog(parent, Qt::Window), m_data(data), m_dialogs(this)
{
    setObjectName(QStringLiteral("ReportDesignerWindow"));
    // Throws TemplateError when the template cannot be opened; design() catches it. It comes first
    // because the catalog, the canvas and the forms all read the opened template.
    m_editor.open(path);
    // A report opened without any datasets has nothing real to show, so refreshPreview makes up
    // sample rows for it.
    m_sampleData = data.datasetNames().isEmpty();
    // Has to run before buildFieldList and buildProperties, which list the catalog's datasets once
    // and do not follow later changes.
    buildCatalog();
    resize(1280, 860);

    m_canvas = new DesignerCanvas(m_editor, this);
    auto* canvasScroll = new QScrollArea(this);
    // The scroll area is not set to resize its widget, so the canvas keeps its own size and scroll
    // bars appear when the page is larger than the view.
    canvasScroll->setWidget(m_canvas);
    canvasScroll->setBackgroundRole(QPalette::Dark);
    m_canvas->resize(m_canvas->sizeHint());

    m_preview = new ReportPageView(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("TabWidget_view"));
    // The order of the tabs is relied on below: index 1 is the preview, and the preview is worked
    // out just while that tab is shown.
    m_tabs->addTab(canvasScroll, QStringLiteral("设计"));
    m_tabs->addTab(m_preview, QStringLiteral("预览"));

    m_problems = new QListWidget(this);
    m_problems->setObjectName(QStringLiteral("ListWidget_problems"));
    m_problems->setMaximumHeight(90);
    // Hidden until check() has something to say, so the page gets the full height at first.
    m_problems->hide();

    auto* centre = new QWidget(this);
    auto* centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->addWidget(m_tabs, 1);
    centreLayout->addWidget(m_problems);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(buildFieldList());
    splitter->addWidget(centre);
    splitter->addWidget(buildProperties());
    // Extra width goes to the middle part; the field list and the properties keep theirs when the
    // window grows.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({230, 760, 290});

    auto* toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* saveAction = toolbar->addAction(QStringLiteral("保存[&S]"), this, [this] { save(); });
    saveAction->setObjectName(QStringLiteral("Action_save"));
    saveAction->setShortcut(QKeySequence::Save);
    QAction* undo = toolbar->addAction(QStringLiteral("撤销"), &m_editor, &TemplateEditor::undo);
    undo->setObjectName(QStringLiteral("Action_undo"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = toolbar->addAction(QStringLiteral("重做"), &m_editor, &TemplateEditor::redo);
    redo->setObjectName(QStringLiteral("Action_redo"));
    redo->setShortcut(QKeySequence::Redo);
    toolbar->addSeparator();
    const std::pair<ItemKind, const char*> adds[] = {{ItemKind::Text, "Action_addText"},
                                                     {ItemKind::Line, "Action_addLine"},
                                                     {ItemKind::Rect, "Action_addRect"},
                                                     {ItemKind::Image, "Action_addImage"},
                                                     {ItemKind::Barcode, "Action_addBarcode"}};
    // The init-capture kind = kind copies the value into the lambda, since a structured binding
    // cannot be captured by plain name in every C++ standard. The lambda outlives the loop, so a
    // copy is needed.
    for (const auto& [kind, name] : adds) {
        QAction* a = toolbar->addAction(QStringLiteral("添加") + reportnames::itemKindCaption(kind),
                                        this, [this, kind = kind] { addItem(kind); });
        a->setObjectName(QString::fromLatin1(name));
    }
    auto* bandMenu = new QMenu(this);
    for (BandType type : reportnames::bandTypes())
        bandMenu->addAction(reportnames::bandCaption(type), this, [this, type] {
            // A new master data band starts on the template's main dataset; other bands get an
            // empty name, in keeping with applyBand, which clears the dataset of every band that
            // is not master data.
            m_editor.addBand(type, type == BandType::MasterData ? m_editor.report().mainDataset()
                                                                : QString());
        });
    auto* bandButton = new QToolButton(this);
    bandButton->setText(QStringLiteral("添加栏"));
    bandButton->setPopupMode(QToolButton::InstantPopup);
    bandButton->setMenu(bandMenu);
    toolbar->addWidget(bandButton);
    QAction* remove = toolbar->addAction(QStringLiteral("删除"), this, [this] {
        const auto sel = m_editor.selection();
        // A selected item also has its band in the selection, so the item must be tested first;
        // the other way round, deleting an item would take its whole band. With nothing selected
        // nothing happens.
        if (sel.item >= 0)
            m_editor.removeItem(sel.band, sel.item);
        else if (sel.band >= 0)
            m_editor.removeBand(sel.band);
    });
    remove->setObjectName(QStringLiteral("Action_delete"));
    toolbar->addSeparator();
    // Dropping the selection is all it takes: without an item or band, showProperties turns to the
    // page form.
    toolbar->addAction(QStringLiteral("页面设置"), this, [this] { m_editor.select(-1); });
    toolbar->addAction(QStringLiteral("检查"), this, &ReportDesignerWindow::check);
    auto* zoom = new QComboBox(this);
    for (int percent : {75, 100, 125, 150, 200})
        zoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    // Index 2 is 125 %, the same as the canvas's starting zoom of 1.25. It is set before the
    // signal is connected, so no zoom change is sent while the window is built. Adding a smaller
    // step to the list means moving this index too.
    zoom->setCurrentIndex(2);
    connect(zoom, &QComboBox::currentIndexChanged, this,
            [this, zoom] { m_canvas->setZoom(zoom->currentData().toDouble()); });
    toolbar->addWidget(zoom);
    toolbar->addSeparator();
    toolbar->addAction(QStringLiteral("关闭[&E]"), this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(toolbar);
    layout->addWidget(splitter, 1);

    m_previewTimer = new QTimer(this);
    // Each change starts the timer again, so a run of changes gives one preview, 250 ms after the
    // last. Changes at 0, 100 and 200 ms lead to a single refresh at about 450 ms.
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(250);
    connect(m_previewTimer, &QTimer::timeout, this, &ReportDesignerWindow::refreshPreview);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            refreshPreview();
    });
    // Captures the two actions by value: the pointers are locals of the constructor, while the
    // copy of this lambda held by the connection lives on. The actions themselves belong to the
    // toolbar.
    auto updateTitle = [this, undo, redo] {
        setWindowTitle(QStringLiteral("报表设计 - %1%2")
                           .arg(QFileInfo(m_editor.path()).fileName(),
                                m_editor.isModified() ? QStringLiteral(" *") : QString()));
        undo->setEnabled(m_editor.canUndo());
        redo->setEnabled(m_editor.canRedo());
    };
    // Every edit comes through here, whether from the canvas, the forms, or undo and redo, so none
    // of them has to refresh the window by itself. Off the preview tab no preview is made;
    // switching to that tab makes a fresh one.
    connect(&m_editor, &TemplateEditor::changed, this, [this, updateTitle] {
        updateTitle();
        showProperties();
        if (m_tabs->currentIndex() == 1)
            m_previewTimer->start();
    });
    connect(&m_editor, &TemplateEditor::selectionChanged, this,
            &ReportDesignerWindow::showProperties);
    connect(m_canvas, &DesignerCanvas::fieldDropped, this,
            [this](int band, const QString& expression, const QString& label, QPointF at) {
                // A master data band is printed once per row, so a label inserted with the field
                // would be repeated on each row. There the field goes in without its label, as
                // insertField below does too.
                const bool walked = m_editor.report().bands.at(band).type == BandType::MasterData;
                m_editor.insertField(band, expression, walked ? QString() : plainLabel(label), at);
            });
    // The template was opened before the signals were connected, so title, action states and forms
    // are filled by hand this first time.
    updateTitle();
    showProperties();
}

// Opens the designer and returns once it is closed. True means the template could be opened, not
// that anything was saved. When opening fails the window was never fully built, so its own dialogs
// cannot be used and the caller's show the message.
bool ReportDesignerWindow::design(const QString& path, const ReportData& data, UserDialogs& dialogs,
                                  QWidget* parent)
{
    try {
        ReportDesignerWindow window(path, data, parent);
        window.exec();
        return true;
    } catch (const TemplateError& e) {
        dialogs.message(e.message(), QStringLiteral("提示"), UserDialogs::Icon::Warning);
        return false;
    }
}

// Collects what can be inserted: first what the data supplies, then the datasets and variables the
// template names but the data lacks. With no data at all, the list therefore still offers
// everything the template uses. It runs once, while the window is built, so names typed into the
// template later are not added.
void ReportDesignerWindow::buildCatalog()
{
    m_catalog = FieldCatalog::fromData(m_data);
    const TemplateReferences refs = templateReferences(m_editor.report());
    QStringList wanted = refs.datasets;
    if (!wanted.contains(QStringLiteral("BM_GSXX"), Qt::CaseInsensitive))
        wanted << QStringLiteral("BM_GSXX"); // the studio's own details are always there to print
    for (const QString& name : wanted) {
        // What the data already supplied goes first and is not mixed with columns from the schema.
        if (m_catalog.hasField({name, {}}))
            continue;
        FieldCatalog::Dataset dataset{name, {}};
        // Tables the schema knows bring all their columns with labels; for others the pointer is
        // null and the list holds just the columns the template refers to.
        if (const TableDef* table = schema::table(name))
            for (const ColumnDef& c : table->columns)
                dataset.columns.append({c.name, c.label, {}, true});
        // Adds the columns the template uses that the schema does not list. Names are compared
        // without regard to case, so a field written dh does not appear beside DH. A reference
        // without a column name adds nothing.
        for (const FieldRef& f : refs.fields)
            if (f.dataset.compare(name, Qt::CaseInsensitive) == 0) {
                bool known = false;
                for (const auto& c : dataset.columns)
                    known = known || c.name.compare(f.column, Qt::CaseInsensitive) == 0;
                if (!known && !f.column.isEmpty())
                    dataset.columns.append({f.column, {}, {}, true});
            }
        m_catalog.datasets.append(dataset);
    }
    for (const QString& v : refs.variables)
        if (!m_catalog.hasVariable(v))
            m_catalog.variables << v;
}

// Builds the left panel from the catalog: one group per dataset, then the variables, then the
// built-in values. A field can be inserted by double-click, by the button or by dragging; the
// first two go through insertField, while a drop arrives as the canvas's fieldDropped signal with
// the exact band and place.
QWidget* ReportDesignerWindow::buildFieldList()
{
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("字段（双击或拖到页面上插入）"), panel));
    m_fields = new FieldTree(panel);
    m_fields->setObjectName(QStringLiteral("TreeWidget_fields"));
    m_fields->setHeaderHidden(true);
    m_fields->setDragEnabled(true);
    // Fields can leave the tree but nothing can be dropped into it, so its order stays that of the
    // catalog.
    m_fields->setDragDropMode(QAbstractItemView::DragOnly);
    // Every insertable entry is made here, so each has both roles set. The group nodes are created
    // directly and stay without them.
    auto add = [](QTreeWidgetItem* parent, const QString& caption, const QString& expression,
                  const QString& label) {
        auto* item = new QTreeWidgetItem(parent, {caption});
        item->setData(0, ExpressionRole, expression);
        item->setData(0, LabelRole, label);
        return item;
    };
    for (const FieldCatalog::Dataset& d : m_catalog.datasets) {
        // The schema is asked again just for the description; a dataset it does not know is headed
        // by its bare name.
        const TableDef* table = schema::table(d.name);
        auto* node = new QTreeWidgetItem(
            m_fields,
            {table ? QStringLiteral("%1（%2）").arg(table->description, d.name) : d.name});
        for (const ReportDataset::Column& c : d.columns) {
            // A column DH labelled "单号：" in BM_GSXX shows as "单号  DH", inserts BM_GSXX.DH and
            // passes on the label 单号. Without a label the column name serves for both.
            const QString label = plainLabel(c.label);
            add(node, label.isEmpty() ? c.name : QStringLiteral("%1  %2").arg(label, c.name),
                d.name + u'.' + c.name, label.isEmpty() ? c.name : label);
        }
    }
    if (!m_catalog.variables.isEmpty()) {
        auto* node = new QTreeWidgetItem(m_fields, {QStringLiteral("变量")});
        for (const QString& v : m_catalog.variables)
            add(node, v, v, v);
    }
    auto* system = new QTreeWidgetItem(m_fields, {QStringLiteral("系统")});
    add(system, QStringLiteral("页码  PAGE#"), QStringLiteral("PAGE#"), QStringLiteral("页码"));
    add(system, QStringLiteral("总页数  TOTALPAGES#"), QStringLiteral("TOTALPAGES#"),
        QStringLiteral("总页数"));
    add(system, QStringLiteral("打印日期  DATE"), QStringLiteral("DATE"),
        QStringLiteral("打印日期"));
    add(system, QStringLiteral("打印时间  TIME"), QStringLiteral("TIME"),
        QStringLiteral("打印时间"));
    // The caption says 行号 but the label passed on is 序号, the wording for a column heading on the
    // printed page.
    add(system, QStringLiteral("行号  LINE#"), QStringLiteral("LINE#"), QStringLiteral("序号"));
    // Opens the top-level groups so their fields are visible at once.
    m_fields->expandToDepth(0);
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString expression = item->data(0, ExpressionRole).toString();
        if (!expression.isEmpty())
            insertField(expression, item->data(0, LabelRole).toString());
    });
    auto* insert = new QPushButton(QStringLiteral("插入字段"), panel);
    insert->setObjectName(QStringLiteral("Button_insertField"));
    connect(insert, &QPushButton::clicked, this, [this] {
        // There is no current item until something has been picked, and it may be a group heading;
        // in both cases the button does nothing.
        if (QTreeWidgetItem* item = m_fields->currentItem())
            if (!item->data(0, ExpressionRole).toString().isEmpty())
                insertField(item->data(0, ExpressionRole).toString(),
                            item->data(0, LabelRole).toString());
    });
    layout->addWidget(m_fields, 1);
    layout->addWidget(insert);
    return panel;
}

// Picks a band for a field when none is selected. A dataset field goes to the first master data
// band that walks its dataset, and a name with # such as PAGE# to the page footer. When no such
// band exists, or for other expressions, it falls to the report title, then to the first band. -1
// means the template has no bands, and the callers then add one.
int ReportDesignerWindow::bandFor(const QString& expression) const
{
    const ReportTemplate& r = m_editor.report();
    const QString dataset = expression.section(u'.', 0, 0);
    if (expression.contains(u'.'))
        for (int b = 0; b < r.bands.size(); ++b)
            if (r.bands.at(b).type == BandType::MasterData &&
                r.bands.at(b).dataset.compare(dataset, Qt::CaseInsensitive) == 0)
                return b;
    if (expression.contains(u'#'))
        for (int b = 0; b < r.bands.size(); ++b)
            if (r.bands.at(b).type == BandType::PageFooter)
                return b;
    for (int b = 0; b < r.bands.size(); ++b)
        if (r.bands.at(b).type == BandType::ReportTitle)
            return b;
    return r.bands.isEmpty() ? -1 : 0;
}

// Inserts without a position, for the double-click and the button. The user's selected band wins
// over the guess of bandFor, and a template without bands gets a title band first, so band is a
// real index by the time it is used.
void ReportDesignerWindow::insertField(const QString& expression, const QString& label)
{
    int band = m_editor.selection().band;
    if (band < 0)
        band = bandFor(expression);
    if (band < 0)
        band = m_editor.addBand(BandType::ReportTitle);
    const bool walked = m_editor.report().bands.at(band).type == BandType::MasterData;
    m_editor.insertField(band, expression, walked ? QString() : plainLabel(label));
    // The click left the focus in the field list; giving it to the canvas lets the arrow keys and
    // Delete work on the page again.
    m_canvas->setFocus();
}

// Builds the three forms and wires each to its own apply method. No value is set here;
// showProperties fills the forms from the editor. Any control added needs a line in both places,
// otherwise it shows a stale value or its input is lost.
QWidget* ReportDesignerWindow::buildProperties()
{
    auto* stack = new QStackedWidget(this);
    // showProperties finds the stack by this name, as no member points to it. With another name it
    // would return early and the forms would stay empty.
    stack->setObjectName(QStringLiteral("StackedWidget_properties"));

    m_itemForm = new QWidget(stack);
    auto* item = new QFormLayout(m_itemForm);
    m_itemKind = new QLabel(m_itemForm);
    item->addRow(QStringLiteral("项目："), m_itemKind);
    m_text = new QLineEdit(m_itemForm);
    m_text->setObjectName(QStringLiteral("Edit_text"));
    m_text->setToolTip(
        QStringLiteral("文字中用 [数据集.字段] 插入字段，如 [BM_GSXX.DH]；[PAGE#] 为页码"));
    item->addRow(QStringLiteral("内容："), m_text);
    m_format = new QComboBox(m_itemForm);
    m_format->setObjectName(QStringLiteral("ComboBox_format"));
    // The list holds just common patterns; others can be typed. The empty first entry stands for
    // no format.
    m_format->setEditable(true);
    m_format->addItems({QString(), QStringLiteral("0.00"), QStringLiteral("#0.00"),
                        QStringLiteral("#,##0.00"), QStringLiteral("0.##"),
                        QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy年M月d日"),
                        QStringLiteral("hh:mm")});
    item->addRow(QStringLiteral("显示格式："), m_format);
    m_x = spin(-100, 1000, 0.5, QStringLiteral(" mm"), m_itemForm);
    m_y = spin(-100, 1000, 0.5, QStringLiteral(" mm"), m_itemForm);
    // Width and height may be negative here, unlike a paper size, so that such a rectangle from a
    // template is shown as it is and not clamped.
    m_width = spin(-1000, 1000, 0.5, QStringLiteral(" mm"), m_itemForm);
    m_height = spin(-1000, 1000, 0.5, QStringLiteral(" mm"), m_itemForm);
    m_x->setObjectName(QStringLiteral("Spin_x"));
    m_y->setObjectName(QStringLiteral("Spin_y"));
    m_width->setObjectName(QStringLiteral("Spin_width"));
    m_height->setObjectName(QStringLiteral("Spin_height"));
    item->addRow(QStringLiteral("左："), m_x);
    item->addRow(QStringLiteral("上："), m_y);
    item->addRow(QStringLiteral("宽："), m_width);
    item->addRow(QStringLiteral("高："), m_height);
    m_fontFamily = new QComboBox(m_itemForm);
    m_fontFamily->setEditable(true);
    m_fontFamily->addItems({QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"),
                            QStringLiteral("仿宋"), QStringLiteral("隶书"),
                            QStringLiteral("微软雅黑")});
    item->addRow(QStringLiteral("字体："), m_fontFamily);
    m_fontSize = spin(4, 72, 0.5, QStringLiteral(" 磅"), m_itemForm);
    item->addRow(QStringLiteral("字号："), m_fontSize);
    auto* styles = new QHBoxLayout;
    m_bold = new QCheckBox(QStringLiteral("粗体"), m_itemForm);
    m_italic = new QCheckBox(QStringLiteral("斜体"), m_itemForm);
    m_underline = new QCheckBox(QStringLiteral("下划线"), m_itemForm);
    for (QCheckBox* b : {m_bold, m_italic, m_underline})
        styles->addWidget(b);
    item->addRow(QString(), styles);
    m_align = new QComboBox(m_itemForm);
    // The entries must stand in the order of the HAlign values, as the index is cast to the enum
    // and back. The same holds for the vertical alignment, the barcode type and the paper list
    // below.
    m_align->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    item->addRow(QStringLiteral("水平："), m_align);
    m_valign = new QComboBox(m_itemForm);
    m_valign->addItems({QStringLiteral("靠上"), QStringLiteral("居中"), QStringLiteral("靠下")});
    item->addRow(QStringLiteral("垂直："), m_valign);
    m_wrap = new QCheckBox(QStringLiteral("自动换行"), m_itemForm);
    m_grow = new QCheckBox(QStringLiteral("文字多时栏自动加高"), m_itemForm);
    m_stretch = new QCheckBox(QStringLiteral("随栏加高"), m_itemForm);
    item->addRow(QString(), m_wrap);
    item->addRow(QString(), m_grow);
    item->addRow(QString(), m_stretch);
    auto* frames = new QHBoxLayout;
    m_frameLeft = new QCheckBox(QStringLiteral("左"), m_itemForm);
    m_frameTop = new QCheckBox(QStringLiteral("上"), m_itemForm);
    m_frameRight = new QCheckBox(QStringLiteral("右"), m_itemForm);
    m_frameBottom = new QCheckBox(QStringLiteral("下"), m_itemForm);
    for (QCheckBox* b : {m_frameLeft, m_frameTop, m_frameRight, m_frameBottom})
        frames->addWidget(b);
    item->addRow(QStringLiteral("边框："), frames);
    m_lineWidth = spin(0, 5, 0.1, QStringLiteral(" mm"), m_itemForm);
    item->addRow(QStringLiteral("线宽："), m_lineWidth);
    m_symbology = new QComboBox(m_itemForm);
    m_symbology->addItems(
        {QStringLiteral("Code 128"), QStringLiteral("EAN-13"), QStringLiteral("二维码")});
    item->addRow(QStringLiteral("条码类型："), m_symbology);
    m_showBarcodeText = new QCheckBox(QStringLiteral("条码下显示文字"), m_itemForm);
    item->addRow(QString(), m_showBarcodeText);
    m_file = new QLineEdit(m_itemForm);
    m_file->setPlaceholderText(QStringLiteral("如 log.jpg，放在程序文件夹中"));
    item->addRow(QStringLiteral("图片文件："), m_file);

    // Whichever control changes, applyItem reads the whole form, so all of them can share one
    // slot.
    for (QDoubleSpinBox* box : {m_x, m_y, m_width, m_height, m_fontSize, m_lineWidth})
        connect(box, &QDoubleSpinBox::valueChanged, this, &ReportDesignerWindow::applyItem);
    for (QCheckBox* box : {m_bold, m_italic, m_underline, m_wrap, m_grow, m_stretch, m_frameLeft,
                           m_frameTop, m_frameRight, m_frameBottom, m_showBarcodeText})
        connect(box, &QCheckBox::toggled, this, &ReportDesignerWindow::applyItem);
    for (QComboBox* box : {m_align, m_valign, m_symbology})
        connect(box, &QComboBox::currentIndexChanged, this, &ReportDesignerWindow::applyItem);
    // These two take typed text as well as list entries, and typed text may match no index, so the
    // text is what is watched.
    for (QComboBox* box : {m_format, m_fontFamily})
        connect(box, &QComboBox::currentTextChanged, this, &ReportDesignerWindow::applyItem);
    // Free text is applied on Enter or when the field loses the focus, so a sentence does not
    // become one change per letter.
    for (QLineEdit* edit : {m_text, m_file})
        connect(edit, &QLineEdit::editingFinished, this, &ReportDesignerWindow::applyItem);

    m_bandForm = new QWidget(stack);
    auto* band = new QFormLayout(m_bandForm);
    m_bandKind = new QLabel(m_bandForm);
    band->addRow(QStringLiteral("栏："), m_bandKind);
    m_bandHeight = spin(1, 1000, 0.5, QStringLiteral(" mm"), m_bandForm);
    m_bandHeight->setObjectName(QStringLiteral("Spin_bandHeight"));
    band->addRow(QStringLiteral("高度："), m_bandHeight);
    // Editable, so that a dataset outside the catalog can be named too. The empty first entry
    // stands for no dataset, which prints the band once.
    m_bandDataset = new QComboBox(m_bandForm);
    m_bandDataset->setEditable(true);
    m_bandDataset->addItem(QString());
    for (const FieldCatalog::Dataset& d : m_catalog.datasets)
        m_bandDataset->addItem(d.name);
    band->addRow(QStringLiteral("数据集："), m_bandDataset);
    band->addRow(new QLabel(
        QStringLiteral("主数据栏按数据集的每一行打印一次；不选数据集时只打印一次。"), m_bandForm));
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, &ReportDesignerWindow::applyBand);
    connect(m_bandDataset, &QComboBox::currentTextChanged, this, &ReportDesignerWindow::applyBand);

    m_pageForm = new QWidget(stack);
    auto* page = new QFormLayout(m_pageForm);
    m_title = new QLineEdit(m_pageForm);
    m_title->setObjectName(QStringLiteral("Edit_title"));
    page->addRow(QStringLiteral("报表名称："), m_title);
    m_paper = new QComboBox(m_pageForm);
    m_paper->addItems({QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("B5"),
                       QStringLiteral("A3"), QStringLiteral("自定义（小票）")});
    page->addRow(QStringLiteral("纸张："), m_paper);
    m_orientation = new QComboBox(m_pageForm);
    // Index 1 is landscape; both showProperties and applyPage count on it.
    m_orientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    page->addRow(QStringLiteral("方向："), m_orientation);
    m_paperWidth = spin(20, 2000, 1, QStringLiteral(" mm"), m_pageForm);
    m_paperHeight = spin(20, 5000, 1, QStringLiteral(" mm"), m_pageForm);
    page->addRow(QStringLiteral("自定义宽："), m_paperWidth);
    page->addRow(QStringLiteral("自定义高："), m_paperHeight);
    m_marginLeft = spin(0, 100, 1, QStringLiteral(" mm"), m_pageForm);
    m_marginTop = spin(0, 100, 1, QStringLiteral(" mm"), m_pageForm);
    m_marginRight = spin(0, 100, 1, QStringLiteral(" mm"), m_pageForm);
    m_marginBottom = spin(0, 100, 1, QStringLiteral(" mm"), m_pageForm);
    page->addRow(QStringLiteral("左边距："), m_marginLeft);
    page->addRow(QStringLiteral("上边距："), m_marginTop);
    page->addRow(QStringLiteral("右边距："), m_marginRight);
    page->addRow(QStringLiteral("下边距："), m_marginBottom);
    page->addRow(new QLabel(
        QStringLiteral("点选页面上的项目可修改它；拖动移动，拖右下角改大小，方向键微调。"),
        m_pageForm));
    // As with the item's text, the title is applied when editing ends, not letter by letter.
    connect(m_title, &QLineEdit::editingFinished, this, &ReportDesignerWindow::applyPage);
    for (QComboBox* box : {m_paper, m_orientation})
        connect(box, &QComboBox::currentIndexChanged, this, &ReportDesignerWindow::applyPage);
    for (QDoubleSpinBox* box :
         {m_paperWidth, m_paperHeight, m_marginLeft, m_marginTop, m_marginRight, m_marginBottom})
        connect(box, &QDoubleSpinBox::valueChanged, this, &ReportDesignerWindow::applyPage);

    // This order gives the stack its indices: 0 item, 1 band, 2 page, which showProperties uses as
    // plain numbers. Each form sits in a scroll area because the item form can be taller than the
    // window.
    for (QWidget* form : {m_itemForm, m_bandForm, m_pageForm}) {
        auto* scroll = new QScrollArea(stack);
        scroll->setWidgetResizable(true);
        scroll->setWidget(form);
        stack->addWidget(scroll);
    }
    return stack;
}

// Fills the form that suits the selection: an item if there is one, else the band, else the page.
// It runs after every change and every new selection, so the forms follow dragging on the canvas
// and undo as well as their own input.
void ReportDesignerWindow::showProperties()
{
    auto* stack = findChild<QStackedWidget*>(QStringLiteral("StackedWidget_properties"));
    if (!stack)
        return;
    // Setting a control fires the same signals as the user does. While this flag is up the apply
    // methods return at once; without it, the first value set would write a half-filled form back
    // over the template. It must be lowered on every way out, so any early return belongs above
    // this line.
    m_populating = true;
    const TemplateEditor::Selection sel = m_editor.selection();
    // A selected item comes with a selected band, so the item has to be asked for first.
    if (const ReportItem* item = m_editor.selectedItem()) {
        stack->setCurrentIndex(0);
        m_itemKind->setText(reportnames::itemKindCaption(item->kind) + QStringLiteral("（") +
                            reportnames::bandCaption(m_editor.report().bands.at(sel.band).type) +
                            QStringLiteral("）"));
        // Rewriting the field would move the cursor and drop what is being typed, so it is left
        // alone while it has the focus. The title below is treated the same way.
        if (!m_text->hasFocus())
            m_text->setText(item->text);
        m_format->setCurrentText(item->format);
        m_x->setValue(item->rect.x());
        m_y->setValue(item->rect.y());
        m_width->setValue(item->rect.width());
        m_height->setValue(item->rect.height());
        m_fontFamily->setCurrentText(item->font.family);
        m_fontSize->setValue(item->font.size);
        m_bold->setChecked(item->font.bold);
        m_italic->setChecked(item->font.italic);
        m_underline->setChecked(item->font.underline);
        m_align->setCurrentIndex(int(item->align));
        m_valign->setCurrentIndex(int(item->valign));
        m_wrap->setChecked(item->wordWrap);
        m_grow->setChecked(item->canGrow);
        m_stretch->setChecked(item->stretch);
        m_frameLeft->setChecked(item->frame.left);
        m_frameTop->setChecked(item->frame.top);
        m_frameRight->setChecked(item->frame.right);
        m_frameBottom->setChecked(item->frame.bottom);
        m_lineWidth->setValue(item->lineWidth);
        m_symbology->setCurrentIndex(int(item->barcode));
        m_showBarcodeText->setChecked(item->showBarcodeText);
        m_file->setText(item->file);
        // Barcodes can carry text under the bars, so they share the font and format controls with
        // text items. Alignment, wrapping and growing are left to text items alone.
        const bool text = item->kind == ItemKind::Text || item->kind == ItemKind::Barcode;
        for (QWidget* w : {static_cast<QWidget*>(m_fontFamily), static_cast<QWidget*>(m_fontSize),
                           static_cast<QWidget*>(m_bold), static_cast<QWidget*>(m_italic),
                           static_cast<QWidget*>(m_underline), static_cast<QWidget*>(m_format)})
            w->setEnabled(text);
        for (QWidget* w : {static_cast<QWidget*>(m_align), static_cast<QWidget*>(m_valign),
                           static_cast<QWidget*>(m_wrap), static_cast<QWidget*>(m_grow)})
            w->setEnabled(item->kind == ItemKind::Text);
        m_symbology->setEnabled(item->kind == ItemKind::Barcode);
        m_showBarcodeText->setEnabled(item->kind == ItemKind::Barcode);
        m_file->setEnabled(item->kind == ItemKind::Image);
        // Lines and rectangles have no content to edit.
        m_text->setEnabled(item->kind != ItemKind::Line && item->kind != ItemKind::Rect);
    } else if (const ReportBand* band = m_editor.selectedBand()) {
        stack->setCurrentIndex(1);
        m_bandKind->setText(reportnames::bandCaption(band->type));
        m_bandHeight->setValue(band->height);
        m_bandDataset->setCurrentText(band->dataset);
        // Just a master data band walks a dataset; for the others applyBand stores an empty name.
        m_bandDataset->setEnabled(band->type == BandType::MasterData);
    } else {
        stack->setCurrentIndex(2);
        const ReportTemplate& r = m_editor.report();
        if (!m_title->hasFocus())
            m_title->setText(r.title);
        m_paper->setCurrentIndex(int(r.page.paper));
        m_orientation->setCurrentIndex(r.page.orientation == PageOrientation::Landscape ? 1 : 0);
        m_paperWidth->setValue(r.page.customSize.width());
        m_paperHeight->setValue(r.page.customSize.height());
        // The two sizes count for custom paper alone, but they are still shown and kept when
        // another paper is chosen.
        m_paperWidth->setEnabled(r.page.paper == PaperSize::Custom);
        m_paperHeight->setEnabled(r.page.paper == PaperSize::Custom);
        m_marginLeft->setValue(r.page.margins.left());
        m_marginTop->setValue(r.page.margins.top());
        m_marginRight->setValue(r.page.margins.right());
        m_marginBottom->setValue(r.page.margins.bottom());
    }
    m_populating = false;
}

// Writes the whole item form to the selected item. The resulting change signal calls
// showProperties, whose flag stops the signals of the controls from leading back here.
void ReportDesignerWindow::applyItem()
{
    const ReportItem* current = m_editor.selectedItem();
    if (m_populating || !current)
        return;
    // Starting from a copy keeps what the form does not offer, such as the item's kind, and leaves
    // the editor's own item untouched until updateItem is called.
    ReportItem item = *current;
    item.text = m_text->text();
    item.format = m_format->currentText().trimmed();
    item.rect = QRectF(m_x->value(), m_y->value(), m_width->value(), m_height->value());
    // An emptied font box keeps the former family, so an item is not left without one while a new
    // name is being typed.
    item.font.family = m_fontFamily->currentText().trimmed().isEmpty()
                           ? item.font.family
                           : m_fontFamily->currentText().trimmed();
    item.font.size = m_fontSize->value();
    item.font.bold = m_bold->isChecked();
    item.font.italic = m_italic->isChecked();
    item.font.underline = m_underline->isChecked();
    item.align = HAlign(m_align->currentIndex());
    item.valign = VAlign(m_valign->currentIndex());
    item.wordWrap = m_wrap->isChecked();
    item.canGrow = m_grow->isChecked();
    item.stretch = m_stretch->isChecked();
    item.frame = {m_frameLeft->isChecked(), m_frameTop->isChecked(), m_frameRight->isChecked(),
                  m_frameBottom->isChecked()};
    item.lineWidth = m_lineWidth->value();
    item.barcode = BarcodeType(m_symbology->currentIndex());
    item.showBarcodeText = m_showBarcodeText->isChecked();
    item.file = m_file->text().trimmed();
    const auto sel = m_editor.selection();
    m_editor.updateItem(sel.band, sel.item, item);
}

// Writes the band form to the selected band. An item's band counts as selected too, so the method
// also returns when an item is selected; the band form is not the one on show then.
void ReportDesignerWindow::applyBand()
{
    const ReportBand* current = m_editor.selectedBand();
    if (m_populating || !current || m_editor.selectedItem())
        return;
    const int index = m_editor.selection().band;
    if (std::abs(m_bandHeight->value() - current->height) > 0.01) {
        m_editor.setBandHeight(index, m_bandHeight->value());
        return;
    }
    ReportBand band = *current;
    // Whatever the box holds, a band that is not master data ends up without a dataset.
    band.dataset =
        band.type == BandType::MasterData ? m_bandDataset->currentText().trimmed() : QString();
    m_editor.updateBand(index, band);
}

// Writes the title and the page setup together. beginChange and endChange enclose both and must
// stay paired, which is why a refused page setup skips just setPage and does not return early.
void ReportDesignerWindow::applyPage()
{
    if (m_populating)
        return;
    m_editor.beginChange();
    m_editor.setTitle(m_title->text());
    // Taken from the current setup and then overwritten field by field, so anything the form does
    // not show is kept.
    PageSetup page = m_editor.report().page;
    page.paper = PaperSize(m_paper->currentIndex());
    page.orientation =
        m_orientation->currentIndex() == 1 ? PageOrientation::Landscape : PageOrientation::Portrait;
    page.customSize = QSizeF(m_paperWidth->value(), m_paperHeight->value());
    page.margins = QMarginsF(m_marginLeft->value(), m_marginTop->value(), m_marginRight->value(),
                             m_marginBottom->value());
    // Margins and paper that leave less than 10 in either direction are not stored, so the layout
    // keeps some room to work in. The title set above still stands.
    if (page.printableSize().width() >= 10 && page.printableSize().height() >= 10)
        m_editor.setPage(page);
    m_editor.endChange();
}

// Adds a new item of the given kind to the selected band, else to the title band or the first one,
// and to a newly made title band if there is none. The starting sizes are in mm and meant to be
// changed; every kind starts at the left edge.
void ReportDesignerWindow::addItem(ItemKind kind)
{
    int band = m_editor.selection().band;
    if (band < 0)
        band = bandFor(QString());
    if (band < 0)
        band = m_editor.addBand(BandType::ReportTitle);
    ReportItem item;
    item.kind = kind;
    switch (kind) {
    case ItemKind::Text:
        item.rect = QRectF(0, 0, 40, 6);
        item.text = QStringLiteral("文字");
        break;
    case ItemKind::Line:
        // Height 0 makes the line horizontal; it lies 1 mm down, clear of the band's upper edge.
        item.rect = QRectF(0, 1, 60, 0);
        break;
    case ItemKind::Rect:
        item.rect = QRectF(0, 0, 40, 10);
        break;
    case ItemKind::Image:
        item.rect = QRectF(0, 0, 25, 25);
        item.file = QStringLiteral("log.jpg");
        break;
    case ItemKind::Barcode:
        item.rect = QRectF(0, 0, 45, 15);
        // Proposes the ID of the head table that belongs to the main dataset: XSD_MX gives
        // [XSD_ZB.ID]. A name without _MX is used as it is, and with no main dataset XSD_ZB is
        // taken. The QString copy is there because replace() changes the string it is called on.
        item.text = QStringLiteral("[%1.ID]").arg(
            m_editor.report().mainDataset().isEmpty()
                ? QStringLiteral("XSD_ZB")
                : QString(m_editor.report().mainDataset())
                      .replace(QLatin1String("_MX"), QLatin1String("_ZB")));
        break;
    }
    m_editor.addItem(band, item);
    m_canvas->setFocus();
}

// Checks the template as it stands now, saved or not, against the catalog made when the window
// opened. The list is emptied first, so it never mixes the findings of two checks.
void ReportDesignerWindow::check()
{
    const QList<TemplateProblem> problems = checkTemplate(m_editor.report(), &m_catalog);
    m_problems->clear();
    if (problems.isEmpty()) {
        m_problems->addItem(QStringLiteral("没有发现问题。"));
    } else {
        for (const TemplateProblem& p : problems) {
            auto* row = new QListWidgetItem(p.message, m_problems);
            row->setData(Qt::UserRole, p.band);
            row->setData(Qt::UserRole + 1, p.item);
        }
    }
    connect(
        m_problems, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* row) {
            m_editor.select(row->data(Qt::UserRole).toInt(), row->data(Qt::UserRole + 1).toInt());
        },
        Qt::UniqueConnection);
    // Shown even when nothing was found, so the user sees that the check has run.
    m_problems->show();
}

// Lays out the current template anew, unsaved changes included. Sample data is made afresh each
// time from the template, so a field added a moment ago is covered as well; real data is used
// unchanged.
void ReportDesignerWindow::refreshPreview()
{
    const ReportData data = m_sampleData ? sampleReportData(m_editor.report()) : m_data;
    try {
        // The page limit keeps a template that runs on and on from blocking the window; going over
        // it ends in ReportTooLong.
        m_preview->setReport(prepareReport(m_editor.report(), data, MaxTemplatePages));
    } catch (const ReportTooLong& e) {
        // The old pages are cleared before the message, so that no outdated preview is taken for
        // the current template.
        m_preview->setReport(PreparedReport{});
        m_dialogs.message(e.message(), QStringLiteral("提示"), UserDialogs::Icon::Warning);
    }
}

// Reports a failure to the user itself, so callers just need the result. confirmClose passes it
// on, which keeps the window open when the template could not be written.
bool ReportDesignerWindow::save()
{
    try {
        m_editor.save();
        return true;
    } catch (const TemplateError& e) {
        m_dialogs.message(e.message(), QStringLiteral("提示"), UserDialogs::Icon::Warning);
        return false;
    }
}

// True means the window may close: nothing was changed, the changes were saved, or the user gave
// them up. Cancel and a failed save both give false, so edits are not lost by either.
bool ReportDesignerWindow::confirmClose()
{
    if (!m_editor.isModified())
        return true;
    switch (m_dialogs.ask(QStringLiteral("当前还没有保存，是否现在保存？"), QStringLiteral("提示"),
                          UserDialogs::Buttons::YesNoCancel, UserDialogs::Icon::Question)) {
    case UserDialogs::Answer::Yes:
        return save();
    case UserDialogs::Answer::No:
        return true;
    default:
        return false;
    }
}

// Handles the title bar's close button and the toolbar's close action. It does not call
// QDialog::closeEvent, because that goes through reject() and would ask the question a second
// time.
void ReportDesignerWindow::closeEvent(QCloseEvent* event)
{
    if (confirmClose())
        event->accept();
    else
        event->ignore();
}

// Escape reaches a dialog here and not through closeEvent, so the question about unsaved changes
// has to be asked in this place as well.
void ReportDesignerWindow::reject()
{
    if (confirmClose())
        QDialog::reject();
}
