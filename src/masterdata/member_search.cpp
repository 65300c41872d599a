/*
 * Finds members by a piece of text in any of five BM_KH columns, using one escaped LIKE pattern
 * bound once per column.
 */
#include "masterdata/member_search.h"

#include "foundation/store.h"

#include <QSqlQuery>

QList<QSqlRecord> findMembersContaining(Store& store, const QString& text)
{
    // The typed text is matched as it is: its own % and _ are no wildcards.
    QString escaped;
    for (const QChar c : text) {
        // The backslash is escaped too, being the escape character itself: "5%_a" becomes
        // "5\%\_a".
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    // An empty text gives "%%", which matches any value that is not NULL.
    const QString like = u'%' + escaped + u'%';
    QSqlQuery q = store.exec(
        QStringLiteral("SELECT * FROM BM_KH WHERE BM LIKE ? ESCAPE '\\' OR KH LIKE ? ESCAPE '\\' "
                       "OR MC LIKE ? ESCAPE '\\' OR JP LIKE ? ESCAPE '\\' OR DH LIKE ? ESCAPE '\\' "
                       "ORDER BY BM"),
        {like, like, like, like, like});
    QList<QSqlRecord> members;
    while (q.next())
        members << q.record();
    return members;
}
