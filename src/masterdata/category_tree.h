#pragma once

#include <QList>
#include <QString>
#include <optional>

class Store;

/// One product category as the category tree shows it.
struct ProductCategory
{
    QString code;
    QString name;
    QString pointsRule; ///< JFGZ: yuan of spend per point

    /// The node's text: code, a full stop and the name ("01.摄影套系").
    QString caption() const { return code + u'.' + name; }
};

/// The category tree of the product windows: a root "商品类别" standing for
/// every category, and under it one node per category in code order. A
/// selection is a category code, or nullopt for the root.
class CategoryTree
{
public:
    static QString rootCaption() { return QStringLiteral("商品类别"); }

    /// Every category in code order; throws StoreError.
    static QList<ProductCategory> read(Store& store);

    /// The LIKE pattern of the products a node lists: those whose `LB`
    /// begins with its code (every product with a category, for the root).
    /// Used with ESCAPE '\'.
    static QString categoryPattern(const std::optional<QString>& code);
};

/// Text for a LIKE pattern with its wildcards taken literally (ESCAPE '\').
QString likeEscaped(const QString& text);
