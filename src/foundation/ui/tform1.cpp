/*
 * Builds the main frame around an MDI work area, with login as a separate later step: runLogin()
 * sets the caption and the operator label only after the dialog was accepted.
 */
#include "foundation/ui/tform1.h"

#include "foundation/data_module.h"
#include "foundation/ui/tdl.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>

Tform1::Tform1(TDM_CS& dataModule, QWidget* parent)
    : QMainWindow(parent), m_dm(dataModule), m_edition(program::edition(dataModule.context().settings))
{
    setObjectName(QStringLiteral("Tform1"));
    QApplication::setApplicationDisplayName(program::title(m_edition));
    m_workArea = new QMdiArea(this);
    m_workArea->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(m_workArea);
}

bool Tform1::runLogin()
{
    {
        // The inner block destroys the dialog before the frame gets its caption; a cancelled login
        // leaves window and status bar unchanged.
        Tdl login(m_dm, program::title(m_edition), this);
        if (login.exec() != QDialog::Accepted)
            return false;
    }
    setWindowTitle(program::mainCaption(m_edition));
    auto* operatorPanel = new QLabel(QStringLiteral("操作员：") + m_dm.login().employeeName, this);
    operatorPanel->setObjectName(QStringLiteral("StatusBar_operator"));
    operatorPanel->setMinimumWidth(150);
    statusBar()->addWidget(operatorPanel);
    return true;
}
