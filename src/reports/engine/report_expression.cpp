/*
 * Turns the formulas in report texts into trees and evaluates them. TextTemplate::parse splits a
 * text into literal pieces and bracketed expressions; for each of those, Expression::parse runs a
 * Parser, whose advance() cuts one token at a time while the precedence methods build Node trees.
 * Evaluation walks a tree and asks an ExpressionScope for fields, variables, special values and
 * aggregates, so the tree holds no report data itself. Syntax faults throw ExpressionError while
 * parsing, whereas arithmetic that cannot be done gives a null value. A tree can also be searched
 * for the names it needs without evaluating it.
 */
#include "reports/engine/report_expression.h"

#include "foundation/decimal.h"
#include "reports/engine/value_format.h"

#include <algorithm>
#include <vector>

// One operation of the tree; op decides which members count. Literal uses literal, Variable uses
// name, Special uses special, Field uses field, and Aggregate uses aggregate with field. The other
// operations work on args: one for Negate, three for If, two for the rest. Nodes are shared as
// pointers to const, so a finished tree does not change.
struct Expression::Node
{
    enum class Op {
        Literal,
        Field,
        Variable,
        Special,
        Negate,
        Add,
        Sub,
        Mul,
        Div,
        Concat,
        Eq,
        Ne,
        Lt,
        Gt,
        Le,
        Ge,
        Aggregate,
        If,
        Format
    };
    Op op = Op::Literal;
    QVariant literal;
    FieldRef field;
    QString name;
    SpecialValue special = SpecialValue::Page;
    Aggregate aggregate = Aggregate::Sum;
    std::vector<std::shared_ptr<const Node>> args;
    int depth = 1; ///< of the tree below and including this node
};

namespace {

using NodePtr = std::shared_ptr<const Expression::Node>;
using Node = Expression::Node;
using Op = Expression::Node::Op;

enum class Tok {
    End,
    Number,
    String,
    Name,
    LParen,
    RParen,
    Comma,
    Dot,
    Plus,
    Minus,
    Star,
    Slash,
    Amp,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge
};

// text is the source spelling, except that a String token carries its content without the quotes
// and End has none. Error messages quote it.
struct Token
{
    Tok kind = Tok::End;
    QString text;
};

// Parsing, evaluating and freeing an expression recurse along its tree, so
// a template file cannot bring one deeper or longer than these.
constexpr int MaxDepth = 64;
// Counted in UTF-16 units for one expression, not for the whole text around it; exactly 2000 still
// passes.
constexpr qsizetype MaxLength = 2000;

// Letters of any script count, so Chinese dataset and field names need no quoting.
bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}
// "#" belongs to a name so that PAGE# and LINE# arrive as single tokens.
bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#';
}

// Recursive descent parser with one token of lookahead: m_tok is the next token not yet consumed.
// Binding goes from loosest to tightest through comparison, concat, additive, term, unary and
// primary, each calling the next one for its operands. The parser only views the text, so the text
// must outlive it; the nodes keep their own copies.
class Parser
{
public:
    explicit Parser(QStringView text) : m_text(text)
    {
        if (m_text.size() > MaxLength)
            throw ExpressionError(QStringLiteral("表达式太长（超过 %1 个字符）").arg(MaxLength));
        // Loads the first token, since the parsing methods expect m_tok to be filled when they
        // start.
        advance();
    }

    NodePtr parseAll()
    {
        if (m_tok.kind == Tok::End)
            throw ExpressionError(QStringLiteral("表达式是空的"));
        NodePtr n = comparison();
        // A complete expression followed by anything else is a fault: in "1 2" the tree for 1 is
        // ready, but the token 2 is left over.
        if (m_tok.kind != Tok::End)
            throw ExpressionError(
                QStringLiteral("表达式“%1”中“%2”处无法识别").arg(m_text.toString(), m_tok.text));
        return n;
    }

private:
    void advance()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
        // The fresh token is of kind End, so running out of text needs no further step, and
        // further calls keep giving End.
        m_tok = Token{};
        if (m_pos >= m_text.size())
            return;
        const QChar c = m_text.at(m_pos);
        const qsizetype start = m_pos;
        if (c.isDigit()) {
            // Takes any run of digits and dots, even "1.2.3"; whether it is a number is decided by
            // Decimal::parse in primary(). A number must begin with a digit, so ".5" starts with a
            // Dot token and is rejected.
            while (m_pos < m_text.size() &&
                   (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == u'.'))
                ++m_pos;
            m_tok = {Tok::Number, m_text.mid(start, m_pos - start).toString()};
            return;
        }
        if (c == u'"' || c == u'\'') {
            ++m_pos;
            QString s;
            // Only the quote that opened the text closes it, so "it's" in double quotes is one
            // token. There is no escape character.
            while (m_pos < m_text.size() && m_text.at(m_pos) != c)
                s += m_text.at(m_pos++);
            if (m_pos >= m_text.size())
                throw ExpressionError(
                    QStringLiteral("表达式“%1”中的文字缺少结束的引号").arg(m_text.toString()));
            ++m_pos;
            m_tok = {Tok::String, s};
            return;
        }
        if (isNameStart(c)) {
            while (m_pos < m_text.size() && isNamePart(m_text.at(m_pos)))
                ++m_pos;
            m_tok = {Tok::Name, m_text.mid(start, m_pos - start).toString()};
            return;
        }
        ++m_pos;
        // At the end of the text this is the null character, which matches no second half of a
        // two-character operator.
        const QChar next = m_pos < m_text.size() ? m_text.at(m_pos) : QChar();
        switch (c.unicode()) {
        case '(':
            m_tok.kind = Tok::LParen;
            break;
        case ')':
            m_tok.kind = Tok::RParen;
            break;
        case ',':
            m_tok.kind = Tok::Comma;
            break;
        case '.':
            m_tok.kind = Tok::Dot;
            break;
        case '+':
            m_tok.kind = Tok::Plus;
            break;
        case '-':
            m_tok.kind = Tok::Minus;
            break;
        case '*':
            m_tok.kind = Tok::Star;
            break;
        case '/':
            m_tok.kind = Tok::Slash;
            break;
        case '&':
            m_tok.kind = Tok::Amp;
            break;
        case '=':
            m_tok.kind = Tok::Eq;
            break;
        case '<':
            if (next == u'>') {
                ++m_pos;
                m_tok.kind = Tok::Ne;
            } else if (next == u'=') {
                ++m_pos;
                m_tok.kind = Tok::Le;
            } else {
                m_tok.kind = Tok::Lt;
            }
            break;
        case '>':
            if (next == u'=') {
                ++m_pos;
                m_tok.kind = Tok::Ge;
            } else {
                m_tok.kind = Tok::Gt;
            }
            break;
        default:
            throw ExpressionError(
                QStringLiteral("表达式“%1”中有无法识别的字符“%2”").arg(m_text.toString(), c));
        }
        // Taken after a second character was consumed, so the text of "<=" is both characters.
        m_tok.text = m_text.mid(start, m_pos - start).toString();
    }

    // Builds an operator node and enforces the depth limit while the tree grows. A node is one
    // deeper than its deepest argument, so a chain counts too: 1+1 has depth 2, 64 added numbers
    // have depth 64, and a 65th throws. Leaves are made without this method and keep depth 1.
    NodePtr make(Op op, std::vector<NodePtr> args = {}) const
    {
        auto n = std::make_shared<Node>();
        n->op = op;
        for (const NodePtr& a : args)
            n->depth = std::max(n->depth, a->depth + 1);
        if (n->depth > MaxDepth)
            tooDeep();
        n->args = std::move(args);
        return n;
    }

    [[noreturn]] void tooDeep() const
    {
        throw ExpressionError(
            QStringLiteral("表达式嵌套太深或连接的项太多（最多 %1 层）").arg(MaxDepth));
    }

    // Counts the parser's own recursion (brackets, signs, arguments).
    struct Nesting
    {
        // Needed besides the depth check in make(), which runs only after the operands are parsed,
        // when the recursion has already happened. Brackets also leave no node behind. The
        // outermost comparison() counts as one, so 63 nested pairs of brackets pass and the 64th
        // throws.
        explicit Nesting(const Parser& p) : parser(p)
        {
            if (++parser.m_nesting > MaxDepth)
                parser.tooDeep();
        }
        // Not run when the constructor throws; the count then stays one too high, but the
        // exception ends the parse.
        ~Nesting() { --parser.m_nesting; }
        // Held as const, which is why m_nesting is mutable.
        const Parser& parser;
    };

    // Accepts at most one comparison operator: in "a=b=c" the second "=" stays unread and the
    // caller reports it. Brackets, as in "(a=b)=c", allow it.
    NodePtr comparison()
    {
        const Nesting nesting(*this);
        NodePtr left = concat();
        const std::pair<Tok, Op> ops[] = {{Tok::Eq, Op::Eq}, {Tok::Ne, Op::Ne}, {Tok::Lt, Op::Lt},
                                          {Tok::Gt, Op::Gt}, {Tok::Le, Op::Le}, {Tok::Ge, Op::Ge}};
        for (const auto& [tok, op] : ops)
            if (m_tok.kind == tok) {
                advance();
                return make(op, {left, concat()});
            }
        return left;
    }

    // "&" binds looser than "+", so "No. " & 1+2 joins the text with the sum 3.
    NodePtr concat()
    {
        NodePtr left = additive();
        while (m_tok.kind == Tok::Amp) {
            advance();
            left = make(Op::Concat, {left, additive()});
        }
        return left;
    }

    // The loop makes the chain lean left: 10-4-3 becomes Sub(Sub(10,4),3) = 3. Recursing for the
    // right side would give 10-(4-3) = 9.
    NodePtr additive()
    {
        NodePtr left = term();
        while (m_tok.kind == Tok::Plus || m_tok.kind == Tok::Minus) {
            const Op op = m_tok.kind == Tok::Plus ? Op::Add : Op::Sub;
            advance();
            left = make(op, {left, term()});
        }
        return left;
    }

    // Leans left like additive(), so 12/3*2 is (12/3)*2 = 8. Operands come from unary(), which
    // lets 2*-3 parse without brackets.
    NodePtr term()
    {
        NodePtr left = unary();
        while (m_tok.kind == Tok::Star || m_tok.kind == Tok::Slash) {
            const Op op = m_tok.kind == Tok::Star ? Op::Mul : Op::Div;
            advance();
            left = make(op, {left, unary()});
        }
        return left;
    }

    // Calls itself for the operand, so repeated signs work and each one counts towards the nesting
    // limit. There is no leading plus; primary() rejects it.
    NodePtr unary()
    {
        if (m_tok.kind == Tok::Minus) {
            const Nesting nesting(*this);
            advance();
            return make(Op::Negate, {unary()});
        }
        return primary();
    }

    // Checks for a required token and steps past it; what is the wording for the error message.
    void expect(Tok kind, const QString& what)
    {
        if (m_tok.kind != kind)
            throw ExpressionError(
                QStringLiteral("表达式“%1”中缺少%2").arg(m_text.toString(), what));
        advance();
    }

    // Reads a literal, a bracketed expression or something that starts with a name. For a name the
    // following token decides: "(" makes it a call, "." a field, and otherwise it is a special
    // word or a variable. DATE.X is therefore a field although DATE alone is the print date.
    NodePtr primary()
    {
        if (m_tok.kind == Tok::Number) {
            const auto value = Decimal::parse(m_tok.text);
            if (!value)
                throw ExpressionError(QStringLiteral("表达式“%1”中的数字“%2”无效")
                                          .arg(m_text.toString(), m_tok.text));
            auto n = std::make_shared<Node>();
            n->op = Op::Literal;
            // Stored as a Decimal, so constants take part in the arithmetic without passing
            // through a binary floating-point value.
            n->literal = QVariant::fromValue(*value);
            advance();
            return n;
        }
        if (m_tok.kind == Tok::String) {
            auto n = std::make_shared<Node>();
            n->op = Op::Literal;
            n->literal = m_tok.text;
            advance();
            return n;
        }
        if (m_tok.kind == Tok::LParen) {
            advance();
            // Starts again at the loosest level; the brackets survive only in the shape of the
            // tree.
            NodePtr inner = comparison();
            expect(Tok::RParen, QStringLiteral("右括号“)”"));
            return inner;
        }
        if (m_tok.kind != Tok::Name)
            throw ExpressionError(m_tok.kind == Tok::End
                                      ? QStringLiteral("表达式“%1”不完整").arg(m_text.toString())
                                      : QStringLiteral("表达式“%1”中“%2”处无法识别")
                                            .arg(m_text.toString(), m_tok.text));
        const QString name = m_tok.text;
        advance();
        if (m_tok.kind == Tok::LParen)
            return call(name);
        if (m_tok.kind == Tok::Dot) {
            advance();
            if (m_tok.kind != Tok::Name)
                throw ExpressionError(
                    QStringLiteral("表达式“%1”中“%2.”后面缺少字段名").arg(m_text.toString(), name));
            auto n = std::make_shared<Node>();
            n->op = Op::Field;
            // Takes exactly two names. In "A.B.C" the second dot is left over and reported as a
            // fault.
            n->field = {name, m_tok.text};
            advance();
            return n;
        }
        auto n = std::make_shared<Node>();
        const std::pair<const char*, SpecialValue> specials[] = {
            {"PAGE#", SpecialValue::Page},
            {"TOTALPAGES#", SpecialValue::TotalPages},
            {"DATE", SpecialValue::Date},
            {"TIME", SpecialValue::Time},
            {"LINE#", SpecialValue::Line}};
        // Special words are tried before variables and without regard to case, so a variable named
        // "Date" cannot be reached by its bare name.
        for (const auto& [word, which] : specials)
            if (name.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
                n->op = Op::Special;
                n->special = which;
                return n;
            }
        n->op = Op::Variable;
        n->name = name;
        return n;
    }

    // Reads "dataset.column" for an aggregate. With datasetAllowed, as for COUNT, the dataset
    // alone will do and column stays empty.
    FieldRef fieldArgument(const QString& function, bool datasetAllowed)
    {
        if (m_tok.kind != Tok::Name)
            throw ExpressionError(QStringLiteral("%1(…) 里应该写“数据集.字段”").arg(function));
        FieldRef ref{m_tok.text, {}};
        advance();
        if (m_tok.kind == Tok::Dot) {
            advance();
            if (m_tok.kind != Tok::Name)
                throw ExpressionError(QStringLiteral("%1(…) 里应该写“数据集.字段”").arg(function));
            ref.column = m_tok.text;
            advance();
        } else if (!datasetAllowed) {
            throw ExpressionError(QStringLiteral("%1(…) 里应该写“数据集.字段”").arg(function));
        }
        return ref;
    }

    // Handles a name followed by "(". Aggregates take a field name and not an expression, so
    // SUM(T.A*2) fails at the "*", where the closing bracket is expected. IF and FORMAT take full
    // expressions. An unknown function is reported only after its arguments have been read, so a
    // fault inside them is reported first.
    NodePtr call(const QString& name)
    {
        advance(); // "("
        const QString fn = name.toUpper();
        const std::pair<const char*, Aggregate> aggregates[] = {{"SUM", Aggregate::Sum},
                                                                {"COUNT", Aggregate::Count},
                                                                {"AVG", Aggregate::Avg},
                                                                {"MIN", Aggregate::Min},
                                                                {"MAX", Aggregate::Max}};
        for (const auto& [word, which] : aggregates) {
            if (fn != QLatin1String(word))
                continue;
            auto n = std::make_shared<Node>();
            n->op = Op::Aggregate;
            n->aggregate = which;
            // COUNT() keeps an empty field, and the scope decides what is counted; collect()
            // leaves such a field out.
            if (!(which == Aggregate::Count && m_tok.kind == Tok::RParen))
                n->field = fieldArgument(fn, which == Aggregate::Count);
            expect(Tok::RParen, QStringLiteral("右括号“)”"));
            return n;
        }
        std::vector<NodePtr> args;
        if (m_tok.kind != Tok::RParen) {
            args.push_back(comparison());
            while (m_tok.kind == Tok::Comma) {
                advance();
                args.push_back(comparison());
            }
        }
        expect(Tok::RParen, QStringLiteral("右括号“)”"));
        if (fn == QLatin1String("IF")) {
            if (args.size() != 3)
                throw ExpressionError(QStringLiteral("IF 需要三个参数：IF(条件, 是, 否)"));
            return make(Op::If, std::move(args));
        }
        if (fn == QLatin1String("FORMAT")) {
            if (args.size() != 2)
                throw ExpressionError(QStringLiteral("FORMAT 需要两个参数：FORMAT(值, \"0.00\")"));
            return make(Op::Format, std::move(args));
        }
        throw ExpressionError(QStringLiteral("没有函数 %1").arg(name));
    }

    QStringView m_text;
    qsizetype m_pos = 0;
    Token m_tok;
    mutable int m_nesting = 0;
};

// Decides the condition of IF. Null is false, and so are an empty text and the texts "F", "0" and
// "false". Numbers are false when zero; other values, such as dates, are true.
bool truthy(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    // Texts are settled here and never reach the number test, so the text "0.00" is true while the
    // number 0.00 is false.
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return !(s.isEmpty() || s == QLatin1String("F") || s == QLatin1String("0") ||
                 s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
    }
    if (const auto d = reportNumber(v))
        return !d->isZero();
    return true;
}

QString textOf(const QVariant& v)
{
    return formatReportValue(v);
}

// Returns a negative, zero or positive result, which the six comparison operators test against 0.
int compareValues(const QVariant& a, const QVariant& b)
{
    // Numbers compare as numbers; as soon as one side is not a number, as texts.
    const auto x = reportNumber(a);
    const auto y = reportNumber(b);
    // 9 is less than 10 here, whereas as texts "9" would come after "10".
    if (x && y)
        return *x < *y ? -1 : (*y < *x ? 1 : 0);
    // Compares the formatted texts, and upper and lower case differ.
    return QString::compare(textOf(a), textOf(b));
}

// Evaluates a tree from its root. Arguments are computed only when arg() is called, so an
// operation decides what it reads. The recursion is bounded by the depth limit kept by the parser.
QVariant evaluateNode(const Node& n, const ExpressionScope& scope)
{
    auto arg = [&](std::size_t i) { return evaluateNode(*n.args[i], scope); };
    auto arithmetic = [&](auto op) -> QVariant {
        // Both operands are evaluated before the try block, so it covers only the calculation; an
        // exception from the scope passes through to the caller.
        const auto x = reportNumber(arg(0));
        const auto y = reportNumber(arg(1));
        // A side that is not a number makes the whole result null; it is not counted as zero.
        if (!x || !y)
            return {};
        try {
            return QVariant::fromValue(op(*x, *y));
        } catch (const std::exception&) { // division by zero, overflow: prints empty
            return {};
        }
    };
    switch (n.op) {
    case Op::Literal:
        return n.literal;
    case Op::Field:
        return scope.field(n.field);
    case Op::Variable:
        return scope.variable(n.name);
    case Op::Special:
        return scope.special(n.special);
    case Op::Aggregate:
        return scope.aggregate(n.aggregate, n.field);
    case Op::Negate: {
        const auto x = reportNumber(arg(0));
        return x ? QVariant::fromValue(-*x) : QVariant();
    }
    case Op::Add:
        return arithmetic([](Decimal a, Decimal b) { return a + b; });
    case Op::Sub:
        return arithmetic([](Decimal a, Decimal b) { return a - b; });
    case Op::Mul:
        return arithmetic([](Decimal a, Decimal b) { return a * b; });
    case Op::Div:
        return arithmetic([](Decimal a, Decimal b) { return a / b; });
    case Op::Concat:
        return QString(textOf(arg(0)) + textOf(arg(1)));
    case Op::Eq:
        return compareValues(arg(0), arg(1)) == 0;
    case Op::Ne:
        return compareValues(arg(0), arg(1)) != 0;
    case Op::Lt:
        return compareValues(arg(0), arg(1)) < 0;
    case Op::Gt:
        return compareValues(arg(0), arg(1)) > 0;
    case Op::Le:
        return compareValues(arg(0), arg(1)) <= 0;
    case Op::Ge:
        return compareValues(arg(0), arg(1)) >= 0;
    case Op::If:
        // Only the chosen branch is evaluated, so IF(T.Q=0, 0, T.A/T.Q) does not divide when T.Q
        // is 0.
        return truthy(arg(0)) ? arg(1) : arg(2);
    case Op::Format:
        // The format is an expression too, so it can be computed, for instance by an IF.
        return formatReportValue(arg(0), textOf(arg(1)));
    }
    return {};
}

// One walk serves three questions: the caller passes a pointer for what it wants and null for the
// rest, and which matters only together with special. Both branches of an IF are visited, so the
// lists name everything an evaluation might read, not what a given one does read.
void collect(const Node& n, QList<FieldRef>* fields, QStringList* variables, bool* special,
             SpecialValue which)
{
    // COUNT(T) gives a reference with an empty column, which users of the list must expect.
    if (fields && (n.op == Op::Field || (n.op == Op::Aggregate && !n.field.dataset.isEmpty())))
        if (!fields->contains(n.field))
            fields->append(n.field);
    // Names differing only in case count as one variable, and the first spelling met is kept.
    if (variables && n.op == Op::Variable && !variables->contains(n.name, Qt::CaseInsensitive))
        variables->append(n.name);
    if (special && n.op == Op::Special && n.special == which)
        *special = true;
    for (const NodePtr& child : n.args)
        collect(*child, fields, variables, special, which);
}

} // namespace

// Defaulted here, where Node is a complete type. Copies share one tree, so copying an expression
// does not copy its nodes.
Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(const Expression&) = default;
Expression& Expression::operator=(const Expression&) = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

Expression Expression::parse(QStringView text)
{
    Expression e;
    // The parser lives only for this statement, within the lifetime of the viewed text. If it
    // throws, no expression is returned.
    e.m_root = Parser(text).parseAll();
    return e;
}

QVariant Expression::evaluate(const ExpressionScope& scope) const
{
    // An expression that was never parsed has no root and gives null.
    return m_root ? evaluateNode(*m_root, scope) : QVariant();
}

QList<FieldRef> Expression::fields() const
{
    QList<FieldRef> list;
    if (m_root)
        collect(*m_root, &list, nullptr, nullptr, SpecialValue::Page);
    return list;
}

QStringList Expression::variables() const
{
    QStringList list;
    if (m_root)
        collect(*m_root, nullptr, &list, nullptr, SpecialValue::Page);
    return list;
}

bool Expression::uses(SpecialValue which) const
{
    bool found = false;
    if (m_root)
        collect(*m_root, nullptr, nullptr, &found, which);
    return found;
}

// Splits "Sum: [SUM(L.A)|0.00] kg" into the literal "Sum: ", the expression SUM(L.A) with format
// "0.00", and the literal " kg". Literal characters gather in one buffer until an expression or
// the end of the text forces them out. A "]" outside an expression is ordinary text.
TextTemplate TextTemplate::parse(const QString& text)
{
    TextTemplate t;
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty()) {
            Part p;
            p.literal = literal;
            t.m_parts.append(std::move(p));
            literal.clear();
        }
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != u'[') {
            literal += c;
            ++i;
            continue;
        }
        // "[[" stands for a literal bracket, so "[[A]" prints as "[A]" and evaluates nothing.
        if (i + 1 < text.size() && text.at(i + 1) == u'[') {
            literal += u'[';
            i += 2;
            continue;
        }
        // Find the closing bracket outside quotes; a "|" outside quotes starts the format.
        qsizetype j = i + 1;
        // Only the first bar splits; later ones belong to the format.
        qsizetype bar = -1;
        QChar quote;
        for (; j < text.size(); ++j) {
            const QChar d = text.at(j);
            // Inside quotes neither "]" nor "|" counts, so [IF(T.A="]",1,2)] is read whole. This
            // goes on after the bar, so a quote in the format must be closed as well.
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
            } else if (d == u'"' || d == u'\'') {
                quote = d;
            } else if (d == u'|' && bar < 0) {
                bar = j;
            } else if (d == u']') {
                break;
            }
        }
        if (j >= text.size())
            throw ExpressionError(QStringLiteral("“%1”中的“[”没有对应的“]”").arg(text));
        const qsizetype exprEnd = bar >= 0 ? bar : j;
        Part p;
        p.isExpression = true;
        // In "[A|0.0]" i is 0, bar is 2 and j is 6: the expression is the 1 character from index
        // 1, the format the 3 characters from index 3. Empty brackets throw, since the parser
        // rejects an empty expression.
        p.expression = Expression::parse(QStringView(text).mid(i + 1, exprEnd - i - 1));
        if (bar >= 0)
            p.format = text.mid(bar + 1, j - bar - 1).trimmed();
        // The pending literal precedes this expression in the text, so it must be added first.
        flush();
        t.m_parts.append(std::move(p));
        i = j + 1;
    }
    // Adds the text after the last bracket; an empty template ends up with no parts and evaluates
    // to an empty text.
    flush();
    return t;
}

// Joins the parts in order. A part's own format goes before defaultFormat, and an empty one, as in
// "[A|]", counts as none. Literals are never formatted.
QString TextTemplate::evaluate(const ExpressionScope& scope, const QString& defaultFormat) const
{
    if (m_parts.size() == 1 && !m_parts.first().isExpression)
        return m_parts.first().literal;
    QString out;
    for (const Part& p : m_parts) {
        if (!p.isExpression)
            out += p.literal;
        else
            out += formatReportValue(p.expression.evaluate(scope),
                                     p.format.isEmpty() ? defaultFormat : p.format);
    }
    return out;
}

QList<FieldRef> TextTemplate::fields() const
{
    QList<FieldRef> list;
    // Literal parts need no test here: their expression was never parsed, so it lists no fields.
    for (const Part& p : m_parts)
        for (const FieldRef& f : p.expression.fields())
            if (!list.contains(f))
                list.append(f);
    return list;
}

QStringList TextTemplate::variables() const
{
    QStringList list;
    for (const Part& p : m_parts)
        for (const QString& v : p.expression.variables())
            if (!list.contains(v, Qt::CaseInsensitive))
                list.append(v);
    return list;
}

// Stops at the first expression that reads the value, without evaluating anything.
bool TextTemplate::uses(SpecialValue which) const
{
    for (const Part& p : m_parts)
        if (p.isExpression && p.expression.uses(which))
            return true;
    return false;
}
