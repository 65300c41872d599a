/*
 * Hands a chosen scope to the account set initialization and keeps the statements that come back
 * in a hidden list. Each of the two action buttons leads to runScope, which differs only in the
 * scope it passes. The initialization gets the window's own m_dialogs with every run, so its
 * questions and messages go through the window that started it.
 */
#include "maintenance/ui/tcsh.h"

#include "maintenance/ui/statement_list_view.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

Tcsh::Tcsh(TDM_CS& dataModule, QWidget* parent)
    : QDialog(parent), m_dialogs(this), m_initialization(dataModule)
{
    setObjectName(QStringLiteral("Tcsh"));
    setWindowTitle(QStringLiteral("帐套初始化"));

    auto* warning = new QLabel(QStringLiteral("初始化前请先备份好，以免数据丢失！"), this);
    warning->setObjectName(QStringLiteral("Label1"));
    QFont font = warning->font();
    font.setBold(true);
    warning->setFont(font);
    warning->setStyleSheet(QStringLiteral("color: red"));

    auto makeButton = [this](const char* caption, const char* name) {
        auto* button = new QPushButton(QString::fromUtf8(caption), this);
        button->setObjectName(QString::fromLatin1(name));
        // A push button inside a QDialog is auto-default unless told otherwise, and Enter would
        // then press it. Switched off here, so a stray Enter starts neither of the two erasing
        // runs.
        button->setAutoDefault(false);
        return button;
    };
    QPushButton* documents = makeButton("初 始 化 业 务 单 据", "BitBtn_ywdj");
    QPushButton* everything = makeButton("初始化所有数据（包括业务单据和基础资料）", "BitBtn_all");
    QPushButton* exit = makeButton("退 出", "BitBtn_tc");

    m_results = new QListWidget(this);
    m_results->setObjectName(QStringLiteral("CheckListBox1"));
    m_results->setMinimumHeight(220);
    m_results->hide(); // the statements are the window's own business, never shown

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(warning);
    layout->addWidget(documents);
    layout->addWidget(everything);
    layout->addWidget(exit);
    layout->addWidget(m_results);

    connect(documents, &QPushButton::clicked, this,
            [this] { runScope(AccountSetInitialization::Scope::Documents); });
    connect(everything, &QPushButton::clicked, this,
            [this] { runScope(AccountSetInitialization::Scope::Everything); });
    connect(exit, &QPushButton::clicked, this, &QDialog::close);
}

void Tcsh::runScope(AccountSetInitialization::Scope scope)
{
    // The run hands back the statements to list. When there are none, m_results keeps what an
    // earlier run left in it.
    const QList<ListedStatement> done = m_initialization.run(scope, m_dialogs);
    if (done.isEmpty())
        return;
    showStatements(m_results, done);
}
