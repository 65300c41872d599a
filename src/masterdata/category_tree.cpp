/*
 * Reads the product categories and builds the LIKE pattern that selects products by category code
 * prefix.
 */
#include "masterdata/category_tree.h"

#include "foundation/store.h"

QList<ProductCategory> CategoryTree::read(Store& store)
{
    QList<ProductCategory> categories;
    QSqlQuery q = store.exec(QStringLiteral("SELECT BM, MC, JFGZ FROM BM_SPLB ORDER BY BM"));
    while (q.next())
        categories << ProductCategory{q.value(0).toString(), q.value(1).toString(),
                                      q.value(2).toString()};
    return categories;
}

QString CategoryTree::categoryPattern(const std::optional<QString>& code)
{
    // Code "01" gives "01%", which also matches "0102"; nullopt gives a bare "%", which any
    // non-null LB matches.
    return likeEscaped(code.value_or(QString())) + u'%';
}

QString likeEscaped(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // The backslash needs escaping too, being the escape character itself: "5%_a" becomes
        // "5\%\_a".
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}
