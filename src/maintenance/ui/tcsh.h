#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "maintenance/initialization.h"

#include <QDialog>

class QListWidget;
class TDM_CS;

/// "帐套初始化": two buttons that empty the documents, or the documents
/// and the master lists, after a confirmation and the offer of a backup.
/// The ticked list of the statements stays hidden, before a run and after.
class Tcsh : public QDialog
{
    Q_OBJECT
public:
    explicit Tcsh(TDM_CS& dataModule, QWidget* parent = nullptr);

private:
    void runScope(AccountSetInitialization::Scope scope);

    WidgetUserDialogs m_dialogs;
    AccountSetInitialization m_initialization;
    QListWidget* m_results;
};
