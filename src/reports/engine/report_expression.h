#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <stdexcept>

/// A reference to a dataset's column, "[XSD_ZB.KHMC]".
struct FieldRef
{
    QString dataset;
    QString column;
    bool operator==(const FieldRef&) const = default;
};

enum class SpecialValue { Page, TotalPages, Date, Time, Line };
enum class Aggregate { Sum, Count, Avg, Min, Max };

/// What an expression can see while it is evaluated.
class ExpressionScope
{
public:
    virtual ~ExpressionScope() = default;
    /// The column of the dataset's current row; an invalid QVariant when
    /// there is no such dataset, column or row.
    virtual QVariant field(const FieldRef& ref) const = 0;
    virtual QVariant variable(const QString& name) const = 0;
    virtual QVariant special(SpecialValue which) const = 0;
    /// Over all rows of the dataset; COUNT with an empty column counts rows.
    virtual QVariant aggregate(Aggregate fn, const FieldRef& ref) const = 0;
};

class ExpressionError : public std::runtime_error
{
public:
    explicit ExpressionError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

/// The small fixed language of template texts; nothing in it is executed.
///
///   references   DATASET.COLUMN, VARIABLE, PAGE#, TOTALPAGES#, DATE, TIME, LINE#
///   literals     12.5, "text"
///   operators    + - * / (numbers), & (joins texts), = <> < > <= >=
///   functions    SUM(D.C) AVG(D.C) MIN(D.C) MAX(D.C) COUNT(D) COUNT(D.C),
///                IF(condition, then, else), FORMAT(value, "0.00")
///
/// Arithmetic is exact (Decimal); names ignore letter case.
class Expression
{
public:
    struct Node;

    Expression();
    ~Expression();
    Expression(const Expression&);
    Expression& operator=(const Expression&);
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;

    /// Throws ExpressionError.
    static Expression parse(QStringView text);
    QVariant evaluate(const ExpressionScope& scope) const;

    /// Every column and variable the expression reads.
    QList<FieldRef> fields() const;
    QStringList variables() const;
    bool uses(SpecialValue which) const;

private:
    std::shared_ptr<const Node> m_root;
};

/// A text with embedded expressions: "第[PAGE#]页", "合计：[SUM(XSD_MX.JE)|0.00]".
/// "[[" stands for a literal "[".
class TextTemplate
{
public:
    /// Throws ExpressionError naming the faulty part.
    static TextTemplate parse(const QString& text);

    /// The text with every expression replaced by its value, shown with the
    /// expression's own "|format" or else `defaultFormat`.
    QString evaluate(const ExpressionScope& scope, const QString& defaultFormat = {}) const;

    bool isConstant() const
    {
        return m_parts.size() <= 1 && (m_parts.isEmpty() || !m_parts.first().isExpression);
    }
    bool isEmpty() const { return m_parts.isEmpty(); }
    QList<FieldRef> fields() const;
    QStringList variables() const;
    bool uses(SpecialValue which) const;

private:
    struct Part
    {
        bool isExpression = false;
        QString literal;
        Expression expression;
        QString format;
    };
    QList<Part> m_parts;
};
