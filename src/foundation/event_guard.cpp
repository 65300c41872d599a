/*
 * Turns an exception into the text for the error box, testing for the types with a message of
 * their own before falling back to what().
 */
#include "foundation/event_guard.h"

#include "foundation/row_table_model.h"
#include "foundation/store.h"

#include <stdexcept>

namespace event_guard {

QString describe(const std::exception& error)
{
    if (const auto* store = dynamic_cast<const StoreError*>(&error))
        return store->message();
    if (dynamic_cast<const std::overflow_error*>(&error))
        return RowTableModel::outOfRangeMessage();
    const QString text = QString::fromUtf8(error.what());
    // An exception whose what() is empty would otherwise open a blank box.
    return text.isEmpty() ? unknownError() : text;
}

QString unknownError()
{
    return QStringLiteral("程序出现未知错误！");
}

} // namespace event_guard
