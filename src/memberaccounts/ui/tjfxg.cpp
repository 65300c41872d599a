/*
 * Shows a member's three points figures next to boxes for their new values and passes the changes
 * to a PointsAdjustment. openIn reuses the window its caller keeps or creates one, connects the
 * caller's receiver, and has openFor load the member and show the figures. New values are handed
 * over when a box is left and once more by takeTyped before confirming; a refused text is replaced
 * by the value the adjustment holds. The window deletes itself on closing, which clears the
 * caller's QPointer.
 */
#include "memberaccounts/ui/tjfxg.h"

#include "foundation/ui/window_host.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The loops cast the index of these arrays to PointsAdjustment::Figure, so both must keep the
// order of that enumeration. The names also build the object names: index 0 gives "Edit_zjf" for
// the old value and "Edit_x_zjf" for the new one.
const char* const FigureNames[] = {"zjf", "dxjf", "syjf"};
const char* const FigureLabels[] = {"总积分：", "兑现积分：", "剩余积分："};

} // namespace

TJFXG::TJFXG(TDM_CS& dataModule, WindowHost& mainWindow)
    : QDialog(mainWindow.hostWidget()), m_main(mainWindow), m_dialogs(this),
      m_adjustment(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("TJFXG"));
    setWindowTitle(QStringLiteral("积分修改"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    // Each close frees the window, so the next openIn finds a null pointer and builds a fresh one.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("日期："), this), 0, 0);
    m_date = box(QStringLiteral("Edit_rq"), true);
    head->addWidget(m_date, 0, 1, 1, 2);
    head->addWidget(new QLabel(QStringLiteral("客户："), this), 1, 0);
    m_code = box(QStringLiteral("Edit_khbm"), true);
    m_code->setMaximumWidth(90);
    m_name = box(QStringLiteral("Edit_khmc"), true);
    head->addWidget(m_code, 1, 1);
    head->addWidget(m_name, 1, 2);
    for (int f = 0; f < 3; ++f) {
        head->addWidget(new QLabel(QString::fromUtf8(FigureLabels[f]), this), 2 + f, 0);
        m_before[f] = box(QStringLiteral("Edit_%1").arg(QLatin1String(FigureNames[f])), true);
        head->addWidget(m_before[f], 2 + f, 1, 1, 2);
    }

    auto* newValues = new QGroupBox(QStringLiteral("修改为："), this);
    newValues->setObjectName(QStringLiteral("GroupBox_xg"));
    auto* grid = new QGridLayout(newValues);
    for (int f = 0; f < 3; ++f) {
        grid->addWidget(new QLabel(QString::fromUtf8(FigureLabels[f]), newValues), f, 0);
        m_after[f] = box(QStringLiteral("Edit_x_%1").arg(QLatin1String(FigureNames[f])), false);
        m_after[f]->setParent(newValues);
        grid->addWidget(m_after[f], f, 1);
        const auto figure = PointsAdjustment::Figure(f);
        // A false from setAfter means the text was not accepted, and the box returns to the value
        // the adjustment still holds.
        connect(m_after[f], &QLineEdit::editingFinished, this, [this, figure] {
            if (!m_adjustment.setAfter(figure, m_after[figure]->text()))
                m_after[figure]->setText(m_adjustment.after(figure).toString());
        });
    }

    auto* clear = new QPushButton(QStringLiteral("清空积分"), this);
    clear->setObjectName(QStringLiteral("Button_qk"));
    m_confirm = new QPushButton(QStringLiteral("确 定"), this);
    m_confirm->setObjectName(QStringLiteral("Button_qd"));
    auto* exit = new QPushButton(QStringLiteral("退 出"), this);
    exit->setObjectName(QStringLiteral("Button_tc"));
    // Otherwise QDialog could press one of these buttons on an Enter typed in a text box;
    // keyPressEvent decides what Enter does here.
    for (QPushButton* b : {clear, m_confirm, exit})
        b->setAutoDefault(false);
    // Enter walks the new figures and then reaches "确 定"; "清空积分" is
    // last, so a run of Enters never clears the points.
    setTabOrder(m_after[PointsAdjustment::Remaining], m_confirm);
    setTabOrder(m_confirm, exit);
    setTabOrder(exit, clear);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addWidget(exit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(newValues);
    layout->addLayout(buttons);
    resize(340, 330);

    connect(clear, &QPushButton::clicked, this, [this] {
        m_adjustment.clearPoints();
        showFigures();
    });
    connect(m_confirm, &QPushButton::clicked, this, &TJFXG::confirm);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    // The signal is passed on as the window's own, so openIn can drop and replace outside
    // receivers without touching this inner connection.
    connect(&m_adjustment, &PointsAdjustment::adjusted, this, &TJFXG::adjusted);
}

QLineEdit* TJFXG::box(const QString& name, bool readOnly)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setReadOnly(readOnly);
    // Keeps the read-only boxes out of the focus chain, so Enter does not stop at them.
    if (readOnly)
        edit->setFocusPolicy(Qt::ClickFocus);
    return edit;
}

// Also serves a window that is already open: it is loaded with the new member and brought to the
// front where it stands.
bool TJFXG::openFor(const QString& memberCode)
{
    if (!m_adjustment.open(memberCode)) {
        // A window that was not shown will get no close to free it, so it is deleted here. One
        // already on screen stays open.
        if (!isVisible())
            deleteLater();
        return false;
    }
    showFigures();
    if (!isVisible()) {
        show();
        // Centred only when it is being shown. On a free area of 1920 × 1040 at the origin the
        // centre is (959, 519); a 340 × 330 window has its own centre at (169, 164), so it moves
        // to (790, 355).
        if (const QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
    raise();
    activateWindow();
    // The first new figure, not "确 定": an Enter goes from field to field and
    // never confirms by itself.
    m_after[PointsAdjustment::Total]->setFocus();
    m_after[PointsAdjustment::Total]->selectAll();
    return true;
}

TJFXG* TJFXG::openIn(QPointer<TJFXG>& window, TDM_CS& dataModule, WindowHost& host,
                     const QString& memberCode, QObject* receiver,
                     std::function<void(const QString&)> adjusted)
{
    if (!window)
        window = new TJFXG(dataModule, host);
    // One member list at a time reloads after a change.
    disconnect(window.data(), &TJFXG::adjusted, nullptr, nullptr);
    // The receiver is the connection's context, so the callback is dropped when the receiver is
    // destroyed.
    if (receiver && adjusted)
        connect(window.data(), &TJFXG::adjusted, receiver, std::move(adjusted));
    TJFXG* opened = window.data();
    // A null result tells the caller that the member could not be opened.
    return opened->openFor(memberCode) ? opened : nullptr;
}

// Overwrites the new-value boxes too, so typed text not yet taken is lost. setText does not fire
// editingFinished, so these writes do not go back to the adjustment.
void TJFXG::showFigures()
{
    m_date->setText(m_adjustment.date().toString(QStringLiteral("yyyy-MM-dd")));
    m_code->setText(m_adjustment.memberCode());
    m_name->setText(m_adjustment.memberName());
    for (int f = 0; f < 3; ++f) {
        const auto figure = PointsAdjustment::Figure(f);
        m_before[f]->setText(m_adjustment.before(figure).toString());
        m_after[f]->setText(m_adjustment.after(figure).toString());
    }
}

// Stops at the first refused figure and puts the focus there. If the second is refused, the first
// has already been taken and the third has not been read.
bool TJFXG::takeTyped()
{
    for (int f = 0; f < 3; ++f) {
        const auto figure = PointsAdjustment::Figure(f);
        if (!m_adjustment.setAfter(figure, m_after[f]->text())) {
            m_after[f]->setText(m_adjustment.after(figure).toString());
            m_after[f]->setFocus();
            return false;
        }
    }
    return true;
}

void TJFXG::confirm()
{
    if (!takeTyped())
        return;
    // A false result leaves the window open with its figures, so the user can change them and try
    // again.
    if (m_adjustment.confirm())
        close();
}

void TJFXG::keyPressEvent(QKeyEvent* event)
{
    // Both modifiers are required: Ctrl with the 0 of the main key row does not run the query.
    if (event->key() == Qt::Key_0 && (event->modifiers() & Qt::ControlModifier) &&
        (event->modifiers() & Qt::KeypadModifier)) {
        m_main.runCommand(QStringLiteral("receiptVoucherQuery"));
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        close(); // frees the window, as "退 出" does
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter presses the button that has the focus; from a text box it moves on to the next
        // field.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        else
            focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
