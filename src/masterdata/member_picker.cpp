/*
 * Lists the members of BM_KH for choosing and delivers four fields of the chosen one to the caller
 * registered under the tag. The tag must be set before choose(). open() sets the filter and reads
 * the table again, choose() checks the row and delivers it, and closed() empties the filter. Row
 * numbers refer to rows(), not to the filtered view.
 */
#include "masterdata/member_picker.h"

#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"

MemberPicker::MemberPicker(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs), m_rows(dataModule.store(), columns()),
      m_shown(&m_rows)
{
    m_shown.setFilterFields(filterFields());
}

QList<GridColumn> MemberPicker::columns()
{
    const QString t = QStringLiteral("BM_KH");
    auto c = [&](const char* field) { return GridColumn::of(t, QLatin1String(field)); };
    return {c("BM").withWidth(70), c("MC").withTitle(QStringLiteral("姓名")).withWidth(80),
            c("KH").withWidth(90), c("XB").withWidth(40),
            c("DH").withTitle(QStringLiteral("电话")).withWidth(100), c("DW").withWidth(80),
            c("DZ").withWidth(110), c("SYJF"), c("ZHYE").withFormat(QStringLiteral("#0.00")),
            c("ZHQK").withFormat(QStringLiteral("#0.00")), c("BZ").withWidth(80),
            // Not shown, but typed initials find the member.
            c("JP").asHidden()};
}

// Each name here is also a field of columns(); JP is there, hidden, for this purpose, so removing
// it would break the search by initials.
QStringList MemberPicker::filterFields()
{
    return {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("KH"), QStringLiteral("DH"),
            QStringLiteral("JP")};
}

void MemberPicker::open(const QString& searchText)
{
    // The text is trimmed so that stray blanks around it do not spoil the match, and set before
    // the load so that the rows arrive already narrowed.
    m_shown.setFilterText(searchText.trimmed());
    try {
        m_rows.load(QStringLiteral("SELECT BM, MC, KH, XB, DH, DW, DZ, SYJF, ZHYE, ZHQK, BZ, JP "
                                   "FROM BM_KH ORDER BY BM"));
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
    }
}

// The row is not checked here; choose() does that first, and other callers must pass an existing
// row. The two figures are tested for validity, not for zero, so a stored 0 is delivered
// unchanged.
QVariantMap MemberPicker::choice(int row) const
{
    QVariantMap chosen;
    for (const char* field : {"BM", "MC", "ZHYE", "SYJF"})
        chosen.insert(QLatin1String(field), m_rows.value(row, QLatin1String(field)));
    // No figure at all reads as 0, as every caller shows it.
    for (const char* figure : {"ZHYE", "SYJF"})
        if (!chosen.value(QLatin1String(figure)).isValid())
            chosen.insert(QLatin1String(figure), QVariant::fromValue(Decimal()));
    return chosen;
}

bool MemberPicker::choose(int row)
{
    if (row < 0 || row >= m_rows.rowCount())
        return false;
    // Delivery goes by the tag alone, without a picker name as in MasterPicker, so the tag has to
    // identify the receiver by itself.
    return m_dm.pickerCallers().deliver(m_tag, choice(row));
}

void MemberPicker::closed()
{
    m_shown.setFilterText({});
}
