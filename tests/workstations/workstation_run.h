#pragma once
// Workstations as processes of their own (qinghe-test-workstation) on one
// store, and what the store must hold afterwards whatever they did: every
// balance equal to the sum over the approved documents, no document without
// its lines or with lines that do not add up to its total.

#include "foundation/decimal.h"
#include "foundation/store.h"

#include <QHash>
#include <QProcess>
#include <QStringList>
#include <memory>

namespace workstations {

/// One outcome line of a workstation: "<step> <kind> <number> ok|failed <ms> <messages>".
struct Outcome
{
    QString step;
    QString kind;
    QString number;
    bool ok = false;
    qint64 milliseconds = 0;
    QStringList messages;
};
QList<Outcome> parseOutcomes(const QByteArray& output);
/// The header table of a workstation's document kind.
QString headerTableOf(const QString& kind);
/// How the workstations last left each document, by (header table, number):
/// "T" approved, "F" saved or cancelled. Only steps that said ok count.
QHash<std::pair<QString, QString>, QString> lastStates(const QList<Outcome>& outcomes);

/// A running workstation process.
class Workstation
{
public:
    /// `target` as Default.ini names the store; logs in as "sa".
    Workstation(const QString& target, const QStringList& arguments);
    ~Workstation();
    /// Waits for the login line; false when it did not log in.
    bool waitForLogin(int milliseconds = 30000);
    /// Waits until a line starting with `prefix` came.
    bool waitForLine(const QByteArray& prefix, int milliseconds = 30000);
    /// Lets a workstation started with --go-on-input begin.
    void go()
    {
        m_process.write("go\n");
        m_process.waitForBytesWritten(5000);
    }
    bool finish(int milliseconds = 120000);
    void killHard();
    QList<Outcome> outcomes() const { return parseOutcomes(m_output); }
    QByteArray output() const { return m_output; }
    QByteArray errors() const { return m_process.readAllStandardError(); }
    /// What it printed and its errors, for a failure's text.
    QByteArray log() const
    {
        return m_output + m_process.readAllStandardError() + "\nstate " +
               QByteArray::number(int(m_process.state())) + ", exit " +
               QByteArray::number(m_process.exitCode()) + ", " + m_process.errorString().toUtf8();
    }
    int exitCode() const { return m_process.exitCode(); }
    bool crashed() const { return m_process.exitStatus() == QProcess::CrashExit; }

private:
    void readMore();
    mutable QProcess m_process;
    QByteArray m_output;
};

/// One balance the documents decide: the stored figure and the figure
/// computed from the approved documents (both one-row, one-value SELECTs).
struct Ledger
{
    QString label;
    QString stored;
    QString fromDocuments;
};
/// The ledgers of the documents the workstations make; one row per balance.
QList<Ledger> ledgers();
/// Documents whose header has no lines, or whose lines do not add up to its total.
QString partialDocuments(Store& store);
/// "" when every ledger matches; otherwise what differs.
QString ledgerDifferences(Store& store);

/// Members 0001, 0002, products 0101, 0102 with their starting stock.
void addMasterData(Store& store);

} // namespace workstations
