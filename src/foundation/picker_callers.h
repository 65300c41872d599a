#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>

/// The pickers' protocol: a window that opens a picker first sets the
/// picker's caller tag ("TXSD", "TGSXX" …); the picker then writes its
/// choice into the caller named by that tag. Callers register a receiver
/// for their tag while they are open. Tags belong to one picker: the member
/// picker's "TXSD" (the photo order) is not the supplier picker's "TXSD"
/// (the purchase receipt), so the pickers that share tag names pass their
/// own name as well.
class PickerCallers
{
public:
    using Receiver = std::function<void(const QVariantMap& row)>;

    /// The receiver lives as long as `context` (the caller's window or logic).
    void connect(const QString& tag, QObject* context, Receiver receiver)
    {
        connect(QString(), tag, context, std::move(receiver));
    }
    void connect(const QString& picker, const QString& tag, QObject* context, Receiver receiver);
    void disconnect(const QString& tag) { disconnect(QString(), tag); }
    void disconnect(const QString& picker, const QString& tag);
    /// Hands the chosen row to the caller with that tag; false when no
    /// caller with the tag is open (the choice then goes nowhere).
    bool deliver(const QString& tag, const QVariantMap& row) const
    {
        return deliver(QString(), tag, row);
    }
    bool deliver(const QString& picker, const QString& tag, const QVariantMap& row) const;

private:
    struct Entry
    {
        QPointer<QObject> context;
        Receiver receiver;
    };
    QHash<QString, Entry> m_callers;
};
