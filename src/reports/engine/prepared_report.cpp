/*
 * Gathers the non-empty texts of a laid-out report, page by page in element order.
 */
#include "reports/engine/prepared_report.h"

QStringList PreparedReport::texts() const
{
    QStringList list;
    for (const PreparedPage& page : pages)
        for (const PreparedElement& e : page.elements)
            if (!e.text.isEmpty())
                list << e.text;
    return list;
}
