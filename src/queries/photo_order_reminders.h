#pragma once

#include "queries/document_query.h"

#include <QObject>

class TDM_CS;
class UserDialogs;

/// The shooting and pickup reminders: the photo order query with its bars
/// hidden and held at the reminder's values, over the coming N days from
/// today. N is kept in Default.ini [XSD] PSTX / QXTX. It drives a query made
/// with member(kind).
class PhotoOrderReminder : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Shooting, Pickup };

    PhotoOrderReminder(TDM_CS& dataModule, UserDialogs& dialogs, Kind kind, DocumentQuery& query,
                       QObject* parent = nullptr);

    static QueryMember member(Kind kind);
    /// The text after the day box.
    static QString unitText(Kind kind);

    Kind kind() const { return m_kind; }
    DocumentQuery& query() { return m_query; }

    /// The day box's text when the window is made.
    QString storedDays() const;
    /// Every change of the day box is written back.
    void daysChanged(const QString& text);

    /// On showing: the dates to today, the cost right, then "查询".
    bool showing(const QString& daysText);
    /// "查询": today through today + N − 1. A day box that is no whole
    /// number says so and runs nothing.
    bool search(const QString& daysText);

private:
    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    Kind m_kind;
    DocumentQuery& m_query;
};

/// The progress query "完成进度查询": the stage flags of one photo order,
/// looked up by its exact number.
class ProgressQuery : public QObject
{
    Q_OBJECT
public:
    /// Drives a query made with member().
    explicit ProgressQuery(DocumentQuery& query, QObject* parent = nullptr);

    static QueryMember member();
    DocumentQuery& query() { return m_query; }

    /// The order of that number, with its member's phone; none for an empty
    /// or unknown number.
    bool lookUp(const QString& number);

private:
    DocumentQuery& m_query;
};
