/*
 * Offers a folder, a direction and a file type, and runs the table exchange with them. The
 * constructor fills the folder box from the saved setting and clears the exchange's marks; start()
 * turns the combo positions into the exchange's enums, and closeEvent() stores the folder again.
 * Progress travels back through a small adapter that drives the dialog's bar. The path is shown
 * with native separators and converted to forward slashes only for the run.
 */
#include "maintenance/ui/tdrdc.h"

#include "foundation/progress.h"
#include "foundation/store.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Lets the exchange report to a QProgressBar through the Progress interface. It only borrows the
// bar and lives on the stack for one call of start().
class BarProgress : public Progress
{
public:
    explicit BarProgress(QProgressBar* bar) : m_bar(bar) {}
    void setMinimum(int minimum) override { m_bar->setMinimum(minimum); }
    void setMaximum(int maximum) override { m_bar->setMaximum(maximum); }
    void setPosition(int position) override
    {
        m_bar->setValue(position);
        // Paints at once instead of waiting for the event loop, which does not get control back
        // until the click handler start() has returned.
        m_bar->repaint();
    }

private:
    QProgressBar* m_bar;
};

} // namespace

Tdrdc::Tdrdc(TDM_CS& dataModule, QWidget* parent)
    : QDialog(parent), m_dialogs(this), m_exchange(dataModule)
{
    setObjectName(QStringLiteral("Tdrdc"));
    setWindowTitle(QStringLiteral("数据导入导出"));

    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("Edit_lj"));
    m_folder->setMaxLength(255);
    m_folder->setText(QDir::toNativeSeparators(m_exchange.folderSetting()));
    auto* choose = new QToolButton(this);
    choose->setObjectName(QStringLiteral("SpeedButton1"));
    choose->setText(QStringLiteral("…"));
    choose->setToolTip(QStringLiteral("选择文件夹"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(choose);

    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("RadioGroup1"));
    // The order is tied to the modes array in start(), which is indexed by the position chosen
    // here. Reordering one without the other would turn an export into an import.
    m_mode->addItems(
        {QStringLiteral("导入添加"), QStringLiteral("导入替换"), QStringLiteral("导出")});
    // Position 2 is the export, so pressing the start button without choosing anything imports
    // nothing.
    m_mode->setCurrentIndex(2);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("RadioGroup2"));
    m_type->addItems({QStringLiteral("Excel"), QStringLiteral("Dat")});
    // Position 1 is Dat; start() tests for position 0 and takes everything else as Dat.
    m_type->setCurrentIndex(1);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("文件存放位置："), folderRow);
    form->addRow(QStringLiteral("导入导出选择"), m_mode);
    form->addRow(QStringLiteral("文件类型"), m_type);

    auto* startButton = new QPushButton(QStringLiteral("开始"), this);
    startButton->setObjectName(QStringLiteral("BitBtn_ks"));
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    exit->setObjectName(QStringLiteral("BitBtn_tc"));
    startButton->setAutoDefault(false);
    exit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(startButton);
    buttons->addWidget(exit);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    // A range of 0 to 1 at value 0 draws an empty bar. With 0 to 0 Qt would show the moving busy
    // indicator before anything runs.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(m_progress);

    connect(choose, &QToolButton::clicked, this, [this] {
        const QString folder =
            m_dialogs.chooseFolder(QStringLiteral("选择文件夹"), m_folder->text());
        // An empty answer leaves the path in the box as it was.
        if (!folder.isEmpty())
            m_folder->setText(QDir::toNativeSeparators(folder));
    });
    connect(startButton, &QPushButton::clicked, this, &Tdrdc::start);
    connect(exit, &QPushButton::clicked, this, &QDialog::close);

    // A store failure is reported but not passed on, so the dialog still opens.
    try {
        m_exchange.clearMarks();
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
    }
    // At least 420 wide, to leave room for a path: a hint of 380 becomes 420, one of 500 stays
    // 500.
    resize(qMax(sizeHint().width(), 420), sizeHint().height());
}

void Tdrdc::start()
{
    static const TableExchange::Mode modes[] = {TableExchange::Mode::ImportAppend,
                                                TableExchange::Mode::ImportReplace,
                                                TableExchange::Mode::Export};
    // Must outlive the run, which reports through it; as a local it is gone once start() returns.
    BarProgress progress(m_progress);
    m_exchange.run(modes[m_mode->currentIndex()],
                   m_type->currentIndex() == 0 ? TableExchange::FileType::Excel
                                               : TableExchange::FileType::Dat,
                   QDir::fromNativeSeparators(m_folder->text().trimmed()), m_dialogs, progress);
}

void Tdrdc::closeEvent(QCloseEvent* event)
{
    // Stores the path as typed, with native separators and without outer blanks, whether or not a
    // run took place. The exit button gets here too, since it calls close().
    m_exchange.saveFolderSetting(m_folder->text().trimmed());
    QDialog::closeEvent(event);
}
