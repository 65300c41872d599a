/*
 * Builds two narrower forms of the photo order query on top of DocumentQuery: orders due within
 * some days, and one order looked up by number. The static member() functions start from
 * photoOrders() and change its columns, conditions and titles. The DocumentQuery given to a
 * constructor has to be built from the matching member(), because the box names, date basis and
 * fixed value set later refer to it. After that, showing(), search() or lookUp() puts in the dates
 * or the number and runs the query.
 */
#include "queries/photo_order_reminders.h"

#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"

namespace {

/// The columns in this order first, shown; the others follow, hidden.
QList<GridColumn> ordered(const QList<GridColumn>& columns, const QStringList& shown)
{
    QList<GridColumn> result;
    // The outer loop runs over the wanted names, so the result follows their order, and a name
    // without a column is skipped. Columns a, b, c with shown {c, a} become c, a and a hidden b.
    for (const QString& field : shown)
        for (const GridColumn& c : columns)
            if (c.field.compare(field, Qt::CaseInsensitive) == 0) {
                GridColumn visible = c;
                visible.hidden = false;
                result << visible;
            }
    // The other columns stay in the list because DocumentQuery::statement() selects each column of
    // the member, hidden or not.
    for (const GridColumn& c : columns)
        if (!shown.contains(c.field, Qt::CaseInsensitive)) {
            GridColumn hidden = c;
            hidden.hidden = true;
            result << hidden;
        }
    return result;
}

/// The photo order query's grid from JBR through QX.
const QStringList& staffToPickup()
{
    static const QStringList fields{
        "JBR",  "ZDR",     "SYR",     "SYZL", "HQR",   "HZR",   "TXMC", "ZSL",     "ZJE",
        "YYSK", "YYSK_RQ", "YYSK_FS", "SS",   "SS_RQ", "SS_FS", "QXSK", "QXSK_RQ", "QXSK_FS",
        "QK",   "HK",      "ZML",     "JF",   "BZ",    "SH",    "WC",   "QX"};
    return fields;
}

} // namespace

PhotoOrderReminder::PhotoOrderReminder(TDM_CS& dataModule, UserDialogs& dialogs, Kind kind,
                                       DocumentQuery& query, QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs), m_kind(kind), m_query(query)
{
    // The hidden bars hold the reminder's values.
    m_query.setChoice(QStringLiteral("ComboBox_sh"), kind == Kind::Shooting
                                                         ? QStringLiteral("未审核")
                                                         : QStringLiteral("已审核未取件"));
    // Left at their initial items, these boxes could narrow the reminder. setChoice() changes
    // nothing when a name or text has no match.
    for (const char* box :
         {"ComboBox_sk", "ComboBox_hy", "ComboBox_yyfs", "ComboBox_ssfs", "ComboBox_qxfs"})
        m_query.setChoice(QString::fromLatin1(box), QStringLiteral("全部"));
}

QueryMember PhotoOrderReminder::member(Kind kind)
{
    QueryMember m = querymembers::photoOrders();
    const bool shooting = kind == Kind::Shooting;
    m.command = shooting ? QStringLiteral("shootingReminder") : QStringLiteral("pickupReminder");
    m.className = shooting ? QStringLiteral("TbbxsdPSTX") : QStringLiteral("TbbxsdQXTX");
    m.title = shooting ? QStringLiteral("拍摄提醒") : QStringLiteral("取件提醒");
    // This single entry replaces the list from photoOrders(), so basis 0 in search() is the
    // reminder's own date.
    m.dateBases = {shooting ? DateBasis{QStringLiteral("拍摄日期"), QStringLiteral("Z.YYRQ")}
                            : DateBasis{QStringLiteral("取件日期"), QStringLiteral("Z.QXRQ")}};
    QStringList fields;
    if (shooting)
        fields =
            QStringList{"ID", "YYRQ", "RQ", "KHBM", "KHMC", "DH", "QXRQ", "QXSJ"} + staffToPickup();
    else
        fields = QStringList{"ID", "QXRQ", "QXSJ", "RQ", "KHBM", "KHMC", "DH"} + staffToPickup() +
                 QStringList{"YYRQ"};
    m.columns = ordered(m.columns, fields);
    return m;
}

QString PhotoOrderReminder::unitText(Kind kind)
{
    return kind == Kind::Shooting ? QStringLiteral("天以内要拍摄的单据")
                                  : QStringLiteral("天以内要取件的单据");
}

QString PhotoOrderReminder::storedDays() const
{
    return m_dm.context().settings.value(m_kind == Kind::Shooting ? keys::XsdShootingDays
                                                                  : keys::XsdPickupDays);
}

void PhotoOrderReminder::daysChanged(const QString& text)
{
    // Stored as typed, even when it is not a number; search() does the checking. Each kind has its
    // own key.
    m_dm.context().settings.setValue(
        m_kind == Kind::Shooting ? keys::XsdShootingDays : keys::XsdPickupDays, text);
}

bool PhotoOrderReminder::showing(const QString& daysText)
{
    // This sets the start of the range to today; search() keeps that start and moves only the end.
    m_query.setDatesToToday();
    m_query.applyRights();
    return search(daysText);
}

bool PhotoOrderReminder::search(const QString& daysText)
{
    bool whole = false;
    // Spaces around the number are accepted; empty text or "2.5" leaves `whole` false, and no
    // query runs.
    const int days = daysText.trimmed().toInt(&whole);
    if (!whole) {
        m_dialogs.error(QStringLiteral("“%1”不是有效的整数").arg(daysText));
        return false;
    }
    const QDate today = m_dm.context().clock.today();
    // Today counts as the first day: 3 days from 10 May end on 12 May, and 1 day covers today
    // alone. With 0 the end falls before a start of today, so nothing matches.
    m_query.setDates(m_query.fromDate(), today.addDays(days - 1));
    m_query.setDateBasis(0);
    return m_query.run();
}

ProgressQuery::ProgressQuery(DocumentQuery& query, QObject* parent)
    : QObject(parent), m_query(query)
{
}

QueryMember ProgressQuery::member()
{
    QueryMember m = querymembers::photoOrders();
    m.command = QStringLiteral("progressQuery");
    m.className = QStringLiteral("TbbxsdJD");
    // Without date bases and boxes only the fixed condition is left, so an order is found whatever
    // its date or state.
    m.dateBases.clear();
    m.boxes.clear();
    m.fixedCondition = QStringLiteral("Z.ID = ?");
    // One value for the one placeholder, until lookUp() puts in the number.
    m.fixedValues = {QString()};
    m.columns = ordered(
        m.columns, {"ID", "RQ", "KHBM", "KHMC", "DH", "QXRQ", "QXSJ", "YYSH", "SH", "WC", "QX"});
    for (GridColumn& c : m.columns) {
        if (c.field == QLatin1String("SH"))
            c.withTitle(QStringLiteral("照相审核"));
        else if (c.field == QLatin1String("QX"))
            c.withTitle(QStringLiteral("取件审核"));
    }
    return m;
}

bool ProgressQuery::lookUp(const QString& number)
{
    // Must come before run(), which reads the value through statement(). A number that matches no
    // order is no error: run() returns true with an empty list.
    m_query.setFixedValues({number});
    return m_query.run();
}
