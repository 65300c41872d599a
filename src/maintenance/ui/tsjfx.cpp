/*
 * Takes text from an upper box, has DataAnalysis run it and appends the results to a read-only
 * lower box. The results come back by signal: appended adds text at the end, outputCleared empties
 * the box. Enter is caught in two places, in the event filter for the input box and in
 * keyPressEvent() for the rest of the dialog. Both use isEnter() and end in run().
 */
#include "maintenance/ui/tsjfx.h"

#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTextCursor>
#include <QVBoxLayout>

TSJFX::TSJFX(TDM_CS& dataModule, QWidget* parent)
    : QDialog(parent), m_dialogs(this), m_analysis(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("TSJFX"));
    setWindowTitle(QStringLiteral("数据分析工具"));
    // The other windows stay usable while the tool is open.
    setModal(false);

    // The results line up in columns only in a fixed-width face.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    m_input = new QPlainTextEdit(splitter);
    m_input->setObjectName(QStringLiteral("Memo1"));
    m_input->setFont(fixed);
    m_output = new QPlainTextEdit(splitter);
    m_output->setObjectName(QStringLiteral("Memo2"));
    m_output->setFont(fixed);
    m_output->setReadOnly(true);
    // Wrapping would break long result lines and with them the columns.
    m_output->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_output->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_output->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    splitter->addWidget(m_input);
    splitter->addWidget(m_output);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    // Neither box can be dragged down to nothing.
    splitter->setChildrenCollapsible(false);

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Keeps Enter for run(); an auto-default button would take it as a click on itself.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* open = button("Button_dk", QStringLiteral("打 开"));
    QPushButton* save = button("Button_bc", QStringLiteral("保 存"));
    QPushButton* clear = button("Button_sc", QStringLiteral("删 除"));
    QPushButton* execute = button("Button_zx", QStringLiteral("执 行"));
    QPushButton* exit = button("Button_tc", QStringLiteral("退 出"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {open, save, clear, execute})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(exit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    connect(open, &QPushButton::clicked, this, &TSJFX::openFile);
    connect(save, &QPushButton::clicked, this, &TSJFX::saveFile);
    connect(clear, &QPushButton::clicked, this, &TSJFX::clearBox);
    connect(execute, &QPushButton::clicked, this, &TSJFX::run);
    connect(exit, &QPushButton::clicked, this, &QDialog::close);
    connect(&m_analysis, &DataAnalysis::appended, this, [this](const QString& text) {
        // Writes through a separate cursor at the document's end, so the place where the user last
        // clicked does not matter. The text goes in exactly as sent, whereas appendPlainText()
        // would start a new paragraph for each piece.
        QTextCursor end(m_output->document());
        end.movePosition(QTextCursor::End);
        end.insertText(text);
        // Follows the output, keeping the newest lines in view.
        m_output->verticalScrollBar()->setValue(m_output->verticalScrollBar()->maximum());
    });
    connect(&m_analysis, &DataAnalysis::outputCleared, m_output, &QPlainTextEdit::clear);

    // A text box handles Enter itself, so the dialog's keyPressEvent() would not see it from the
    // input.
    m_input->installEventFilter(this);
    resize(760, 520);
}

// Also serves when the tool is already open behind another window: it comes to the front and the
// input is ready for typing.
void TSJFX::showTool()
{
    show();
    raise();
    activateWindow();
    m_input->setFocus();
}

bool TSJFX::isEnter(const QKeyEvent* event)
{
    // The Enter key of the number pad carries the keypad modifier, which is masked out. Shift,
    // Ctrl or Alt remain after the mask and make the answer false.
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool TSJFX::eventFilter(QObject* watched, QEvent* event)
{
    // Enter runs instead of breaking the line (Shift+Enter still breaks it).
    if (watched == m_input && event->type() == QEvent::KeyPress &&
        isEnter(static_cast<QKeyEvent*>(event))) {
        run();
        // Swallows the key, or the box would also insert a line break.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TSJFX::keyPressEvent(QKeyEvent* event)
{
    // Reached when the focused widget ignores the key, as a button does once auto-default is off.
    // Enter on a button thus runs the text instead of clicking.
    if (isEnter(event)) {
        run();
        return;
    }
    QDialog::keyPressEvent(event); // Escape closes
}

void TSJFX::run()
{
    // The whole text goes to the analysis, whatever part of it is selected.
    m_analysis.run(m_input->toPlainText());
}

void TSJFX::openFile()
{
    // Without a text in return the input stays as it is.
    if (const auto text = m_analysis.openFile())
        m_input->setPlainText(*text);
}

void TSJFX::saveFile()
{
    // Saves the input box, not the results.
    m_analysis.saveFile(m_input->toPlainText());
}

void TSJFX::clearBox()
{
    // A click gives the button the focus, so clicking clears the results.
    if (m_input->hasFocus())
        m_input->clear();
    else
        m_analysis.clearOutput();
}
