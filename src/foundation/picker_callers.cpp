/*
 * Routes a picker's chosen row to the receiver registered under the same picker and tag.
 */
#include "foundation/picker_callers.h"

namespace {
QString keyOf(const QString& picker, const QString& tag)
{
    return picker + u'\n' + tag;
}
} // namespace

void PickerCallers::connect(const QString& picker, const QString& tag, QObject* context,
                            Receiver receiver)
{
    // Registering the same picker and tag again replaces the earlier receiver.
    m_callers.insert(keyOf(picker, tag), Entry{context, std::move(receiver)});
}

void PickerCallers::disconnect(const QString& picker, const QString& tag)
{
    m_callers.remove(keyOf(picker, tag));
}

bool PickerCallers::deliver(const QString& picker, const QString& tag, const QVariantMap& row) const
{
    const auto it = m_callers.constFind(keyOf(picker, tag));
    // The QPointer turns null when its context is destroyed, so an entry left behind is not
    // called.
    if (it == m_callers.cend() || !it->context || !it->receiver)
        return false;
    it->receiver(row);
    return true;
}
