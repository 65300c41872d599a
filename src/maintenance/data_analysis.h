#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class QSqlField;
class TDM_CS;
class UserDialogs;

/// The logic of the data analysis tool "数据分析工具": runs what the
/// administrator types against the open store and appends the result to an
/// output text, as a calculator for anything that is not a statement.
///
/// Running typed statements is this tool's purpose and the one place in the
/// program where it happens. It is opened only from the company window
/// (Ctrl+F12), and it runs nothing for an employee whose menu permissions
/// do not open that window.
class DataAnalysis : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Expression, Query, Command };

    /// Decided by plain substrings of the upper-cased text: any of UPDATE,
    /// DELETE, INSERT, ALTER makes a command (even inside a column name);
    /// otherwise SELECT makes a query; otherwise an expression.
    static Mode modeOf(const QString& input);

    /// The width a result column is padded to (plus one): the defined length
    /// of a text column, else a width by type. The column is looked up in the
    /// table the store names for it, else in the tables the statement names.
    static int displayWidth(const QSqlField& field, const QStringList& statementTables = {});
    /// The program's tables named in a statement, in order.
    static QStringList tablesNamedIn(const QString& statement);
    /// The expression as the store is to evaluate it: every division is
    /// made in floating arithmetic (the left operand is multiplied by a
    /// floating one first), so that "10/4" is 2.5 on every engine, not the
    /// integer quotient. Quoted texts, quoted names and comments are kept.
    static QString withFloatingDivision(const QString& expression);
    /// A value as the result text shows it.
    static QString valueText(const QVariant& value);
    /// The text followed by spaces up to a display width (Chinese characters
    /// count two); a longer text stays whole.
    static QString padded(const QString& text, int width);

    static QString fileFilter() { return QStringLiteral("文本文件 (*.txt)"); }

    DataAnalysis(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);

    /// "执 行" (and Enter): nothing for an empty input. False when nothing
    /// was run or the store refused it ("命令有误！", output unchanged).
    /// A query without rows says "无符合条件的数据！" and adds nothing.
    bool run(const QString& input);

    /// The output box: only appended to, or cleared.
    const QString& output() const { return m_output; }
    void clearOutput();

    /// The text file last opened or saved; empty at first.
    const QString& currentFile() const { return m_file; }
    /// "打 开": a text file chosen by the user, or nothing when cancelled.
    std::optional<QString> openFile();
    /// "保 存": the input into the current file, asking for one the first time.
    bool saveFile(const QString& input);

signals:
    /// Text added to the end of the output.
    void appended(const QString& text);
    void outputCleared();

private:
    bool allowed();
    void appendLine(const QString& line);
    void appendBlock(const QStringList& lines);
    void runExpression(const QString& input);
    void runQuery(const QString& input);
    void runCommand(const QString& input);

    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    QString m_output;
    QString m_file;
};
