#include "foundation/picker_callers.h"

void PickerCallers::connect(const QString& tag, QObject* context, Receiver receiver)
{
    m_callers.insert(tag, Entry{context, std::move(receiver)});
}

void PickerCallers::disconnect(const QString& tag)
{
    m_callers.remove(tag);
}

bool PickerCallers::deliver(const QString& tag, const QVariantMap& row) const
{
    const auto it = m_callers.constFind(tag);
    if (it == m_callers.cend() || !it->context || !it->receiver)
        return false;
    it->receiver(row);
    return true;
}
