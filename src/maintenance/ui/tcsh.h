#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "maintenance/initialization.h"

#include <QDialog>

class QListWidget;
class TDM_CS;

/// "帐套初始化": two buttons that empty the documents, or the documents
/// and the master lists, after a confirmation and the offer of a backup.
/// After a run the list shows each statement with its tick, a failed one
/// with the store's reason.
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
