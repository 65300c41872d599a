#pragma once

#include <QList>
#include <QString>
#include <stdexcept>
#include <utility>

/// A JSON value that remembers the line it starts on, so that a fault in a
/// template file can be reported with its line, and whose objects keep their
/// keys in the order they were written.
struct JsonNode
{
    enum class Type { Null, Bool, Number, String, Array, Object };

    Type type = Type::Null;
    int line = 0;
    bool boolean = false;
    double number = 0;
    QString string;
    QList<JsonNode> array;
    QList<std::pair<QString, JsonNode>> object;

    static JsonNode makeNumber(double v);
    static JsonNode makeString(const QString& s);
    static JsonNode makeBool(bool b);
    static JsonNode makeArray();
    static JsonNode makeObject();

    /// The member of an object (exact key), or nullptr.
    const JsonNode* member(QStringView key) const;
    void insert(const QString& key, JsonNode value);
    void append(JsonNode value) { array.append(std::move(value)); }

    bool isObject() const { return type == Type::Object; }
    bool isArray() const { return type == Type::Array; }
};

/// A syntax fault with the line (1-based) it was found on.
class JsonSyntaxError : public std::runtime_error
{
public:
    JsonSyntaxError(int line, const QString& message)
        : std::runtime_error(message.toStdString()), m_line(line), m_message(message)
    {
    }
    int line() const { return m_line; }
    const QString& message() const { return m_message; }

private:
    int m_line;
    QString m_message;
};

/// Reads one JSON document; throws JsonSyntaxError.
JsonNode parseJson(const QString& text);
/// Writes the document indented by two spaces; small objects without arrays
/// stay on one line, so that a template lists one item per line.
QString writeJson(const JsonNode& root);
