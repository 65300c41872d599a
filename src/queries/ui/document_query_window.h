#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "queries/document_query.h"

#include <QWidget>

class DataGrid;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class WindowHost;

/// A window of the document query family (Tbbrkd, Tbbxsd …): the toolbar,
/// the condition bar with the dates and the member's boxes, the filter bar,
/// and the grid with its footer. Every rule is DocumentQuery's.
class DocumentQueryWindow : public QWidget
{
    Q_OBJECT
public:
    DocumentQueryWindow(WindowHost& host, const QueryMember& member, DocumentOpener opener,
                        QWidget* parent = nullptr);

    DocumentQuery& query() { return m_query; }
    DataGrid* grid() const { return m_grid; }

protected:
    /// Before the first query of a showing: the dates to today and the cost right.
    virtual void showing();
    /// "汇总[&H]".
    virtual void runQuery();

    UserDialogs& dialogs() { return m_dialogs; }
    /// The window's bars, for the variants that hide or add some.
    QWidget* toolbar() const { return m_toolbar; }
    QWidget* conditionBar() const { return m_conditions; }
    QWidget* filterBar() const { return m_filters; }
    /// Puts a bar of a variant under the toolbar.
    void insertBar(QWidget* bar);
    QToolButton* toolButton(const char* name, const QString& text);
    /// The date boxes follow the query's dates.
    void showDates();

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    WindowHost& m_host;

private:
    void build();

    WidgetUserDialogs m_dialogs;
    DocumentQuery m_query;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_toolbar = nullptr;
    QWidget* m_conditions = nullptr;
    QWidget* m_filters = nullptr;
    QComboBox* m_basis = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QLineEdit* m_filterText = nullptr;
    DataGrid* m_grid = nullptr;
    bool m_placed = false;
};
