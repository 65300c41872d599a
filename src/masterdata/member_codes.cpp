/*
 * Proposes codes for new members by counting on digit strings instead of integers, so length is no
 * limit. The quick add follows either the largest leading number or the last code in order, while
 * appendMember() follows the last row shown in a grid. Both end in nextCodeAfter(), whose empty
 * result means there is no proposal.
 */
#include "masterdata/member_codes.h"

#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"
#include "foundation/store.h"

#include <QSqlQuery>

namespace {

// Only ASCII digits pass, because nextCodeAfter() steps through character codes from 0 to 9.
bool allDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The leading ASCII digits of a code, without their leading zeros ("" for none
// or only zeros), so that values of any length compare as numbers.
QString leadingValue(const QString& code)
{
    int end = 0;
    while (end < code.size() && code[end] >= u'0' && code[end] <= u'9')
        ++end;
    int start = 0;
    while (start < end && code[start] == u'0')
        ++start;
    return code.mid(start, end - start);
}

// Both values must come without leading zeros: then the longer one is larger ("1000" over "998"),
// and at equal length text order is number order. The empty string ranks lowest.
bool greaterValue(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return a.size() > b.size();
    return a > b;
}

} // namespace

namespace membercodes {

QString nextCodeAfter(const QString& code)
{
    if (!allDigits(code))
        return {};
    // Counting on the digits themselves keeps codes of any length exact.
    QString next = code;
    // Carries from the right: in "0199" both nines turn to 0, then the 1 becomes 2, giving "0200".
    for (int i = next.size() - 1; i >= 0; --i) {
        if (next[i] != u'9') {
            next[i] = QChar(next[i].unicode() + 1);
            return next;
        }
        next[i] = u'0';
    }
    return next; // every digit was 9: the carry falls off, the width stays
}

// For "0041", "0500" the largest value "500" is not above "998", so the last code leads to "0501".
// For "1200", "A5" the value "1200" wins and gives "1201", though "A5" comes last.
QString quickAddProposal(const QStringList& codesInOrder)
{
    QString largest;
    QString last;
    for (const QString& code : codesInOrder) {
        // Only the exact text "999" is skipped; "0999" still counts, with the value 999, and leads
        // to "1000".
        if (code == QLatin1String("999"))
            continue;
        last = code;
        const QString value = leadingValue(code);
        if (greaterValue(value, largest))
            largest = value;
    }
    const bool fromLargest = greaterValue(largest, QStringLiteral("998"));
    return nextCodeAfter(fromLargest ? largest : last);
}

QString quickAddProposal(Store& store)
{
    QStringList codes;
    QSqlQuery q = store.exec(QStringLiteral("SELECT BM FROM BM_KH WHERE BM <> ? ORDER BY BM"),
                             {QStringLiteral("999")});
    while (q.next())
        codes << q.value(0).toString();
    return quickAddProposal(codes);
}

int appendMember(RowTableModel& rows, const RowFilterModel& shown)
{
    rows.fetchAll();
    QString last;
    // The filter decides which row is last, so the proposal may follow a code that is not the
    // highest. With no row shown, last stays empty and the new row gets no BM.
    if (const int shownRows = shown.rowCount(); shownRows > 0)
        last = rows.value(shown.sourceRowOf(shownRows - 1), QStringLiteral("BM")).toString();
    const QString code = nextCodeAfter(last);
    QVariantMap values{{QStringLiteral("JG"), QStringLiteral("原价")}, {QStringLiteral("ZK"), 1}};
    if (!code.isEmpty())
        values.insert(QStringLiteral("BM"), code);
    return rows.appendRow(values);
}

void startAtRetail(RowTableModel& rows, int row)
{
    rows.setValue(row, QStringLiteral("JG"), QStringLiteral("原价"));
    rows.setValue(row, QStringLiteral("ZK"), 1);
}

} // namespace membercodes
