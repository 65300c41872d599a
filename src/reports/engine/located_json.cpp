/*
 * Reads JSON text into a tree of JsonNode that remembers source lines, and writes such a tree back
 * as indented text. The parser descends recursively: value() looks at the next character and calls
 * itself for members and elements, while one position and one line counter move forward through
 * the text. A syntax error throws JsonSyntaxError with the current line, so a caller gets the
 * whole tree or nothing. The writer rounds numbers to two decimals, so reading and writing back
 * can change a value.
 */
#include "reports/engine/located_json.h"

#include <cmath>

// Like the other make functions, leaves line at its default; Parser::value() sets it for nodes
// that come from text.
JsonNode JsonNode::makeNumber(double v)
{
    JsonNode n;
    n.type = Type::Number;
    n.number = v;
    return n;
}

JsonNode JsonNode::makeString(const QString& s)
{
    JsonNode n;
    n.type = Type::String;
    n.string = s;
    return n;
}

JsonNode JsonNode::makeBool(bool b)
{
    JsonNode n;
    n.type = Type::Bool;
    n.boolean = b;
    return n;
}

JsonNode JsonNode::makeArray()
{
    JsonNode n;
    n.type = Type::Array;
    return n;
}

JsonNode JsonNode::makeObject()
{
    JsonNode n;
    n.type = Type::Object;
    return n;
}

// Searches in order and returns a pointer into the object's own list, which a later insert() may
// invalidate.
const JsonNode* JsonNode::member(QStringView key) const
{
    for (const auto& [k, v] : object)
        if (k == key)
            return &v;
    return nullptr;
}

// An existing key keeps its place and only its value changes; a new key goes to the end. The order
// matters because write() prints members as they are stored.
void JsonNode::insert(const QString& key, JsonNode value)
{
    for (auto& [k, v] : object)
        if (k == key) {
            v = std::move(value);
            return;
        }
    object.append({key, std::move(value)});
}

namespace {

// Good for one document: position and line are never reset. It keeps a reference to the text,
// which must outlive it.
class Parser
{
public:
    explicit Parser(const QString& text) : m_text(text) {}

    // Only white space may follow the root value, so "{} {}" is an error.
    JsonNode document()
    {
        skipSpace();
        JsonNode root = value(0);
        skipSpace();
        if (m_pos < m_text.size())
            fail(QStringLiteral("文档结束后还有多余的内容"));
        return root;
    }

private:
    // Bounds the recursion, and with it the stack. The root has depth 0, so 65 nested arrays pass
    // and the 66th fails.
    static constexpr int MaxDepth = 64;

    [[noreturn]] void fail(const QString& message) const { throw JsonSyntaxError(m_line, message); }

    // Gives a null character at the end, which matches none of the characters the parser looks
    // for, so callers can compare without asking atEnd() first.
    QChar peek() const { return m_pos < m_text.size() ? m_text.at(m_pos) : QChar(); }
    bool atEnd() const { return m_pos >= m_text.size(); }

    // The one place that counts lines, which works because string() refuses a raw line break. A
    // byte order mark counts as space wherever space is allowed.
    void skipSpace()
    {
        while (!atEnd()) {
            const QChar c = m_text.at(m_pos);
            if (c == u'\n')
                ++m_line;
            if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0xFEFF))
                ++m_pos;
            else
                break;
        }
    }

    void expect(QChar c, const QString& what)
    {
        skipSpace();
        if (peek() != c)
            fail(atEnd() ? QStringLiteral("文件意外结束，缺少%1").arg(what)
                         : QStringLiteral("这里应该是%1").arg(what));
        ++m_pos;
    }

    JsonNode value(int depth)
    {
        if (depth > MaxDepth)
            fail(QStringLiteral("嵌套太深"));
        skipSpace();
        if (atEnd())
            fail(QStringLiteral("文件意外结束"));
        JsonNode node;
        // Taken after the space is skipped, so it is the line where the value starts, not where
        // the previous one ended.
        node.line = m_line;
        const QChar c = peek();
        if (c == u'{') {
            node.type = JsonNode::Type::Object;
            ++m_pos;
            skipSpace();
            // The empty object is handled before the loop, because the loop insists on a name.
            // That is also why a trailing comma, as in {"a":1,}, is an error.
            if (peek() == u'}') {
                ++m_pos;
                return node;
            }
            for (;;) {
                skipSpace();
                if (peek() != u'"')
                    fail(QStringLiteral("这里应该是用双引号括起的名称"));
                const QString key = string();
                // Refusing duplicates here lets the member be appended directly below without a
                // search for an old value.
                if (node.member(key))
                    fail(QStringLiteral("名称 \"%1\" 重复").arg(key));
                expect(u':', QStringLiteral("冒号 \":\""));
                node.object.append({key, value(depth + 1)});
                skipSpace();
                if (peek() == u',') {
                    ++m_pos;
                    continue;
                }
                expect(u'}', QStringLiteral("逗号 \",\" 或右花括号 \"}\""));
                return node;
            }
        }
        if (c == u'[') {
            node.type = JsonNode::Type::Array;
            ++m_pos;
            skipSpace();
            if (peek() == u']') {
                ++m_pos;
                return node;
            }
            for (;;) {
                node.array.append(value(depth + 1));
                skipSpace();
                if (peek() == u',') {
                    ++m_pos;
                    continue;
                }
                expect(u']', QStringLiteral("逗号 \",\" 或右方括号 \"]\""));
                return node;
            }
        }
        if (c == u'"') {
            node.type = JsonNode::Type::String;
            node.string = string();
            return node;
        }
        if (c == u'-' || (c >= u'0' && c <= u'9')) {
            node.type = JsonNode::Type::Number;
            node.number = number();
            return node;
        }
        // Matches only the start of what follows. In "nullx" the x is left over and fails the next
        // check for a comma, a bracket or the end.
        for (const auto& [word, type, flag] :
             {std::tuple{QStringLiteral("true"), JsonNode::Type::Bool, true},
              std::tuple{QStringLiteral("false"), JsonNode::Type::Bool, false},
              std::tuple{QStringLiteral("null"), JsonNode::Type::Null, false}}) {
            if (QStringView(m_text).mid(m_pos, word.size()) == word) {
                m_pos += word.size();
                node.type = type;
                node.boolean = flag;
                return node;
            }
        }
        fail(QStringLiteral("无法识别的内容 \"%1\"")
                 .arg(QStringView(m_text).mid(m_pos, 12).toString()));
    }

    // Expects the position on the opening quote and leaves it just after the closing one.
    QString string()
    {
        ++m_pos; // opening quote
        QString out;
        for (;;) {
            if (atEnd())
                fail(QStringLiteral("文字没有结束的双引号"));
            const QChar c = m_text.at(m_pos++);
            if (c == u'"')
                return out;
            if (c == u'\n')
                fail(QStringLiteral("文字没有结束的双引号"));
            if (c != u'\\') {
                out += c;
                continue;
            }
            if (atEnd())
                fail(QStringLiteral("文字没有结束的双引号"));
            const QChar e = m_text.at(m_pos++);
            switch (e.unicode()) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += u'\b';
                break;
            case 'f':
                out += u'\f';
                break;
            case 'n':
                out += u'\n';
                break;
            case 'r':
                out += u'\r';
                break;
            case 't':
                out += u'\t';
                break;
            case 'u': {
                bool ok = false;
                const ushort code = QStringView(m_text).mid(m_pos, 4).toUShort(&ok, 16);
                // Near the end of the text mid() returns fewer than four characters, which could
                // still convert, so the length is checked too. A character outside the basic plane
                // arrives as two escapes, whose halves are appended one after the other.
                if (!ok || m_pos + 4 > m_text.size())
                    fail(QStringLiteral("\\u 后面应该是四位十六进制数"));
                m_pos += 4;
                out += QChar(code);
                break;
            }
            default:
                fail(QStringLiteral("无效的转义 \\%1").arg(e));
            }
        }
    }

    double number()
    {
        const qsizetype start = m_pos;
        if (peek() == u'-')
            ++m_pos;
        while (!atEnd()) {
            const QChar c = peek();
            if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' || c == u'+' ||
                c == u'-')
                ++m_pos;
            else
                break;
        }
        bool ok = false;
        const double v = QStringView(m_text).mid(start, m_pos - start).toDouble(&ok);
        // Also refuses a value too large for a double, such as 1e999.
        if (!ok || !std::isfinite(v))
            fail(QStringLiteral("无效的数字 \"%1\"")
                     .arg(QStringView(m_text).mid(start, m_pos - start).toString()));
        return v;
    }

    const QString& m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
};

QString quoted(const QString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += u'"';
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

QString numberText(double v)
{
    // Millimetres to a hundredth are plenty; no exponents in a file people read.
    const double rounded = std::round(v * 100.0) / 100.0;
    QString text = QString::number(rounded, 'f', 2);
    // Stops once the point is gone, so 12.50 becomes 12.5 and 100.00 becomes 100, not 1.
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
        text.chop(1);
    // A small negative such as -0.001 can round to "-0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// Looks through nested objects as well; write() uses it to decide whether a node may stay on one
// line.
bool hasArray(const JsonNode& n)
{
    if (n.type == JsonNode::Type::Array)
        return true;
    for (const auto& [k, v] : n.object)
        if (hasArray(v))
            return true;
    return false;
}

QString inlineText(const JsonNode& n)
{
    switch (n.type) {
    case JsonNode::Type::Null:
        return QStringLiteral("null");
    case JsonNode::Type::Bool:
        return n.boolean ? QStringLiteral("true") : QStringLiteral("false");
    case JsonNode::Type::Number:
        return numberText(n.number);
    case JsonNode::Type::String:
        return quoted(n.string);
    case JsonNode::Type::Array: {
        QStringList parts;
        for (const JsonNode& v : n.array)
            parts << inlineText(v);
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    case JsonNode::Type::Object: {
        QStringList parts;
        for (const auto& [k, v] : n.object)
            parts << quoted(k) + QStringLiteral(": ") + inlineText(v);
        return u'{' + parts.join(QStringLiteral(", ")) + u'}';
    }
    }
    return {};
}

// Plain values, empty arrays and short objects without arrays go on one line. A filled array, and
// an object with an array anywhere inside, is spread over several.
void write(const JsonNode& n, int indent, QString& out)
{
    if (n.type != JsonNode::Type::Array && n.type != JsonNode::Type::Object) {
        out += inlineText(n);
        return;
    }
    if (!hasArray(n) || (n.type == JsonNode::Type::Array && n.array.isEmpty())) {
        const QString flat = inlineText(n);
        // The indent counts towards the limit, but the member's name in front does not: at indent
        // 4, 196 characters still fit and 197 are broken up.
        if (flat.size() + indent <= 200 || n.type == JsonNode::Type::Array) {
            out += flat;
            return;
        }
    }
    const QString pad(indent + 2, u' ');
    const bool object = n.type == JsonNode::Type::Object;
    out += object ? u'{' : u'[';
    out += u'\n';
    const qsizetype count = object ? n.object.size() : n.array.size();
    for (qsizetype i = 0; i < count; ++i) {
        out += pad;
        if (object) {
            out += quoted(n.object.at(i).first) + QStringLiteral(": ");
            write(n.object.at(i).second, indent + 2, out);
        } else {
            write(n.array.at(i), indent + 2, out);
        }
        // No comma after the last entry, since the parser would reject it.
        if (i + 1 < count)
            out += u',';
        out += u'\n';
    }
    out += QString(indent, u' ');
    out += object ? u'}' : u']';
}

} // namespace

JsonNode parseJson(const QString& text)
{
    return Parser(text).document();
}

// Ends the text with a line break, which document() skips as space on reading it back.
QString writeJson(const JsonNode& root)
{
    QString out;
    write(root, 0, out);
    out += u'\n';
    return out;
}
