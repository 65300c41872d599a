#pragma once

#include "queries/photo_order_reminders.h"
#include "queries/ui/document_query_window.h"

#include <memory>

class QLineEdit;

/// "拍摄提醒" (TbbxsdPSTX) and "取件提醒" (TbbxsdQXTX): the photo order query
/// with its condition and filter bars hidden, and the range bar "显示最近" N
/// days with "查询".
class TbbxsdReminder : public DocumentQueryWindow
{
    Q_OBJECT
public:
    TbbxsdReminder(WindowHost& host, PhotoOrderReminder::Kind kind, DocumentOpener opener,
                   QWidget* parent = nullptr);

    PhotoOrderReminder& reminder() { return *m_reminder; }

protected:
    void showing() override;

private:
    std::unique_ptr<PhotoOrderReminder> m_reminder;
    QLineEdit* m_days = nullptr;
};

/// The progress query "照相取件单查询" (TbbxsdJD): one bar with the order
/// number, "汇总[&H]" and "退出[&E]".
class TbbxsdJD : public DocumentQueryWindow
{
    Q_OBJECT
public:
    TbbxsdJD(WindowHost& host, DocumentOpener opener, QWidget* parent = nullptr);

    ProgressQuery& progress() { return *m_progress; }

protected:
    void showing() override;
    void runQuery() override;

private:
    std::unique_ptr<ProgressQuery> m_progress;
    QLineEdit* m_number = nullptr;
};
