/*
 * Prices the lines of a sales document for its customer and sums them into the header. The
 * customer lookups end in setMember, which settles the price level and, through loadMember, the
 * discount; fillLine uses both for a new line, lineEdited carries an edit on to the dependent
 * fields, and recomputeTotals writes the header. readCompanySettings has to run before a customer
 * is loaded, because the member's discount is measured against the store's. Changing the customer
 * does not reprice lines already filled, only the totals. Values out of range travel as nullopt
 * and come out as false.
 */
#include "photoorders/sales_lines.h"

#include "foundation/audit_trail.h"
#include "foundation/data_module.h"
#include "foundation/store.h"
#include "foundation/text_checks.h"
#include "foundation/user_dialogs.h"

namespace {

// Decodes UTF-8 and so suits the Chinese literals; field reads Latin-1 and is for the ASCII column
// names.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// This customer is priced at level 0 and its orders earn no points.
const QString kWalkIn = QStringLiteral("999");

QString field(const char* name)
{
    return QString::fromLatin1(name);
}

// A cell that is empty or holds another type counts as 0, so the arithmetic needs no null checks.
Decimal decimalOf(const RowTableModel& lines, int row, const char* name)
{
    const QVariant v = lines.value(row, field(name));
    return v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>() : Decimal();
}

// Accepts a flag as a boolean, a number or text: 1, -1, T and true are set, null and all other
// text are not. "true" matches in any case, "T" only as a capital.
bool flagOf(const QVariant& v)
{
    if (v.isNull())
        return false;
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    const QString text = v.toString().trimmed();
    return text == QLatin1String("1") ||
           text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           text == QLatin1String("T") || text == QLatin1String("-1");
}

// An overflowed value is not written and gives false. Chained with &&, the first failure skips the
// later fields, while those already written stay.
bool setDecimal(RowTableModel& lines, int row, const char* name, const std::optional<Decimal>& v)
{
    return v && lines.setValue(row, field(name), QVariant::fromValue(*v));
}

// (a − b) × quantity under cent rounding, rounded once.
std::optional<Decimal> marginOf(const Decimal& price, const Decimal& cost, const Decimal& quantity)
{
    // For example (10.00 − 6.50) × 3 = 10.50; nullopt when the difference is out of range.
    const std::optional<Decimal> each = price.minus(cost);
    return each ? each->timesRoundedToCents(quantity) : std::nullopt;
}

// The lower of the store-wide multiplier and the member's own (when set).
Decimal discountFor(const Decimal& store, const QVariant& member)
{
    // With a store multiplier of 0.9, a member's 0.85 gives 0.85 and a member's 0.95 gives 0.9, so
    // the customer gets the better of the two.
    if (member.isNull())
        return store;
    const Decimal own = Decimal::fromVariant(member);
    return own < store ? own : store;
}

QString likeText(const QString& text)
{
    // Escapes the LIKE wildcards so that they match themselves; the backslash must agree with the
    // ESCAPE clause of the query in customerEntered. "5%" becomes "%5\%%".
    QString escaped;
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

} // namespace

SalesLineRules::SalesLineRules(SalesLineOptions options) : m_options(std::move(options)) {}

void SalesLineRules::setPriceLevel(const QString& level)
{
    bool ok = false;
    const int n = level.trimmed().toInt(&ok);
    // Text that is no number from 0 to 5 leaves the level as it was. Level 0 reads the product's
    // LSJ, levels 1 to 5 its SJ1 to SJ5.
    if (ok && n >= 0 && n <= 5)
        m_priceLevel = n;
}

void SalesLineRules::readCompanySettings(DocumentForm& form)
{
    try {
        const auto company =
            form.dataModule().store().firstRow(QStringLiteral("SELECT TZK, XJF FROM BM_GSXX"));
        // Without a company row the discount and the points rate keep their present values.
        if (!company)
            return;
        // An empty TZK means a multiplier of 1, that is, no discount.
        m_storeDiscount = company->value(0).isNull() ? Decimal::fromInt(1)
                                                     : Decimal::fromVariant(company->value(0));
        m_yuanPerPoint = Decimal::fromVariant(company->value(1));
        // Until a member is loaded, lines are priced with the store-wide discount.
        m_customerDiscount = m_storeDiscount;
    } catch (const StoreError&) {
    } catch (const std::exception&) {
    }
}

bool SalesLineRules::isWalkIn(const QString& customerCode)
{
    return customerCode == kWalkIn;
}

bool SalesLineRules::isWalkIn(const DocumentForm& form) const
{
    return isWalkIn(form.headerText(QStringLiteral("KHBM")));
}

// The position in the list is the level, so "售价二" gives 2. Any other name, an empty one included,
// gives nullopt, and setMember then leaves the level alone.
std::optional<int> SalesLineRules::priceLevelOf(const QString& priceName)
{
    static const char* const names[] = {"原价", "售价一", "售价二", "售价三", "售价四", "售价五"};
    for (int level = 0; level < 6; ++level) {
        if (priceName == u(names[level]))
            return level;
    }
    return std::nullopt;
}

// --- The customer -------------------------------------------------------------------

SalesLineRules::CustomerLookup SalesLineRules::customerEntered(DocumentForm& form,
                                                               const QString& text)
{
    const QString typed = text.trimmed();
    // Blank input returns an empty lookup and leaves the header untouched.
    if (typed.isEmpty())
        return {};
    // The walk-in code skips the search, since "999" would also match every code or phone number
    // that contains it.
    if (isWalkIn(typed))
        return customerPicked(form, typed);
    CustomerLookup lookup;
    QList<QSqlRecord> members;
    try {
        // One pattern serves all five columns and matches anywhere in them, so part of a code,
        // name or phone number is enough.
        const QString like = likeText(typed);
        QSqlQuery q = form.dataModule().store().exec(
            QStringLiteral("SELECT * FROM BM_KH WHERE BM LIKE ? ESCAPE '\\' OR KH LIKE ? ESCAPE "
                           "'\\' OR MC LIKE ? ESCAPE '\\' OR JP LIKE ? ESCAPE '\\' OR DH LIKE ? "
                           "ESCAPE '\\' ORDER BY BM"),
            {like, like, like, like, like});
        while (q.next())
            members << q.record();
    } catch (const StoreError& e) {
        // A lost connection says nothing about the member, so the header stays as it is. Any other
        // store error drops the rows read so far and is handled as no match.
        if (e.isConnectionFailure()) {
            form.dialogs().error(e.message());
            return lookup;
        }
        members.clear();
    }
    for (const QSqlRecord& m : members)
        lookup.codes << m.value(QStringLiteral("BM")).toString();
    // Only a single match is taken at once. An exact code does not win over longer ones: with
    // members 12 and 123, typing "12" gives Several.
    if (members.size() == 1) {
        lookup.result = CustomerLookup::Result::Found;
        setMember(form, members.first());
        return lookup;
    }
    if (members.isEmpty()) {
        form.dialogs().message(u("您所输入的编码不存在！"), QStringLiteral("提示"),
                               UserDialogs::Icon::Information);
        // Code and name are both emptied, so the earlier customer does not remain under an entry
        // that matched nobody.
        form.setHeader(QStringLiteral("KHBM"), QVariant());
        form.setHeader(QStringLiteral("KHMC"), QVariant());
        return lookup;
    }
    // The choice is left to the caller, who has the matching codes in BM order; the code field
    // stays empty meanwhile.
    lookup.result = CustomerLookup::Result::Several;
    form.setHeader(QStringLiteral("KHBM"), QVariant());
    return lookup;
}

SalesLineRules::CustomerLookup SalesLineRules::customerPicked(DocumentForm& form,
                                                              const QString& code)
{
    CustomerLookup lookup;
    std::optional<QSqlRecord> member;
    try {
        // An empty code runs no query and ends as not found, as does a store error that is no
        // connection failure.
        if (!code.isEmpty())
            member = form.dataModule().store().firstRow(
                QStringLiteral("SELECT * FROM BM_KH WHERE BM = ?"), {code});
    } catch (const StoreError& e) {
        if (e.isConnectionFailure()) {
            form.dialogs().error(e.message());
            return lookup;
        }
    }
    if (!member) {
        form.dialogs().message(u("您所输入的编码不存在！"), QStringLiteral("提示"),
                               UserDialogs::Icon::Information);
        form.setHeader(QStringLiteral("KHBM"), QVariant());
        form.setHeader(QStringLiteral("KHMC"), QVariant());
        return lookup;
    }
    lookup.result = CustomerLookup::Result::Found;
    lookup.codes << code;
    setMember(form, *member);
    return lookup;
}

// Order matters here: KHBM is written first because loadMember reads the code back from the
// header, and recomputeTotals uses it to tell a walk-in customer.
void SalesLineRules::setMember(DocumentForm& form, const QSqlRecord& member)
{
    const QString code = member.value(QStringLiteral("BM")).toString();
    form.setHeader(QStringLiteral("KHBM"), code);
    form.setHeader(QStringLiteral("KHMC"), member.value(QStringLiteral("MC")));
    // A walk-in is put back to level 0 whatever its JG says; for a member, a JG that names no
    // known price keeps the current level.
    if (isWalkIn(code))
        m_priceLevel = 0;
    else if (const auto level = priceLevelOf(member.value(QStringLiteral("JG")).toString()))
        m_priceLevel = *level;
    loadMember(form);
    if (form.lines().rowCount() > 0)
        recomputeTotals(form); // the points follow the customer
}

void SalesLineRules::loadMember(DocumentForm& form)
{
    // Reset before the query, so a missing row or a failed read does not leave the previous
    // member's discount, balance or arrears in force.
    m_customerDiscount = m_storeDiscount;
    m_balance = Decimal();
    m_arrears = Decimal();
    try {
        const auto member = form.dataModule().store().firstRow(
            QStringLiteral("SELECT ZK, ZHYE, ZHQK FROM BM_KH WHERE BM = ?"),
            {form.headerText(QStringLiteral("KHBM"))});
        if (!member)
            return;
        m_customerDiscount = discountFor(m_storeDiscount, member->value(0));
        m_balance = Decimal::fromVariant(member->value(1));
        m_arrears = Decimal::fromVariant(member->value(2));
    } catch (const StoreError&) {
    } catch (const std::exception&) {
    }
}

// --- Line arithmetic -------------------------------------------------------------------

std::optional<Decimal> SalesLineRules::linePoints(const Decimal& pointsAmount, const QString& rule,
                                                  const Decimal& yuanPerPoint)
{
    Decimal divisor = yuanPerPoint;
    // A product's own numeric rule replaces the general rate: 150 yuan under the rule "20" earns
    // 7.5 points. A rule that is not a number falls back to yuanPerPoint.
    if (IsNumberText(rule)) {
        const std::optional<Decimal> own = Decimal::parse(rule);
        if (!own)
            return std::nullopt;
        divisor = *own;
    }
    // A rule or setting of 0 yuan per point: the line earns nothing.
    if (divisor.isZero())
        return Decimal();
    // Division reports overflow by throwing; it is turned into nullopt here, so callers handle it
    // like the other arithmetic.
    try {
        return pointsAmount / divisor;
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

QList<GridColumn> SalesLineRules::lineColumns() const
{
    const QString table = m_options.lineTable;
    // Locks ZQDJ, ZK, DJ and JE together, since each of them bears on what the customer is
    // charged.
    const bool fixedPrices = !m_options.mayChangePrices;
    auto c = [&table](const char* name) { return GridColumn::of(table, field(name)); };
    QList<GridColumn> columns{
        c("LINE_NO").asHidden(),
        c("ID").asHidden(),
        c("SPBM").withFooter(GridFooter::fixed(u("合 计："))).withEllipsis().withWidth(110),
        c("SPMC").asReadOnly().withWidth(160),
    };
    if (m_options.hasArea)
        columns << c("SLHS").asReadOnly().withCheckBox().withWidth(60);
    columns << c("TXM").asHidden() << c("XH").withWidth(80) << c("DW").asReadOnly().withWidth(50)
            << c("SCCJ").asReadOnly().withWidth(100)
            << c("ZQDJ").withFormat(QStringLiteral("#0.00")).asReadOnly(fixedPrices).withWidth(80)
            << c("SL").withFooter(GridFooter::sum(true)).withWidth(60);
    if (m_options.hasArea)
        columns << c("MJ").asReadOnly().withFooter(GridFooter::sum(true)).withWidth(60);
    // The hidden TDZ, TJF, TJFJE and JFGZ keep the product's discount and points rules on the line
    // itself; acceptsEdit and updatePoints read them there instead of asking the product table
    // again.
    columns << c("ZK").asReadOnly(fixedPrices).withWidth(80)
            << c("DJ").withFormat(QStringLiteral("#0.00")).asReadOnly(fixedPrices).withWidth(80)
            << c("JE")
                   .withFormat(QStringLiteral("#0.00"))
                   .withFooter(GridFooter::sum(true))
                   .asReadOnly(fixedPrices)
                   .withWidth(90)
            << c("JJ")
                   .withFormat(QStringLiteral("#0.00"))
                   .withFooter(GridFooter::sum(true))
                   .withRight(QStringLiteral("10"))
                   .asReadOnly()
                   .withWidth(80)
            << c("ML")
                   .withFormat(QStringLiteral("#0.00"))
                   .withFooter(GridFooter::sum(true))
                   .withRight(QStringLiteral("10"))
                   .asReadOnly()
                   .withWidth(80)
            << c("BZ").withWidth(120) << c("MXJF").withFooter(GridFooter::sum(true)).withWidth(70)
            << c("TDZ").asHidden() << c("TJF").asHidden() << c("TJFJE").asHidden()
            << c("JFGZ").asHidden();
    return columns;
}

// Prices a line for a quantity of 1 from the product's record. It returns nothing, so a failure is
// left in m_fillFailed, and the next recomputeTotals reports it.
void SalesLineRules::fillLine(DocumentForm& form, int row, const QSqlRecord& product)
{
    RowTableModel& lines = form.lines();
    m_fillFailed = false;
    try {
        const Decimal average = Decimal::fromVariant(product.value(QStringLiteral("CBJJ")));
        // An average cost of zero gives way to the purchase price JJ only where the options ask
        // for it; otherwise the zero stands and the margin equals the whole price.
        const Decimal cost = !average.isZero() || !m_options.costFallsBackToPurchasePrice
                                 ? average
                                 : Decimal::fromVariant(product.value(QStringLiteral("JJ")));
        // Level 0 reads LSJ, level 2 reads SJ2.
        const QString priceColumn =
            m_priceLevel == 0 ? QStringLiteral("LSJ") : QStringLiteral("SJ%1").arg(m_priceLevel);
        const Decimal listPrice = Decimal::fromVariant(product.value(priceColumn));
        const bool discountable = flagOf(product.value(QStringLiteral("TDZ")));
        const bool earnsPoints = flagOf(product.value(QStringLiteral("TJF")));
        // A product that allows no discount is stored with ZK 1, so DJ follows from ZQDJ × ZK on
        // every line alike.
        const Decimal discount = discountable ? m_customerDiscount : Decimal::fromInt(1);
        const Decimal one = Decimal::fromInt(1);

        std::optional<Decimal> price, amount;
        // The option decides how list price × discount is rounded. In the second branch the exact
        // product is rounded half-even, so 12.50 × 0.85 = 10.625 becomes 10.62, and the amount is
        // simply the price, as the quantity is 1.
        if (m_options.fillRounding == SalesLineOptions::FillRounding::Cents) {
            price = listPrice.timesRoundedToCents(discount);
            amount = listPrice.timesCentRoundedLine(discount);
        } else {
            const std::optional<Decimal> exact = listPrice.times(discount);
            if (exact)
                price = exact->roundedHalfEven(2);
            amount = price;
        }
        // Leaves through the handler at the end of the method, before any field of the line is
        // written.
        if (!price || !amount)
            throw std::overflow_error("line out of range");
        const std::optional<Decimal> margin = price->minus(cost); // × 1, not rounded

        bool fits = setDecimal(lines, row, "JJ", cost) &&
                    setDecimal(lines, row, "ZQDJ", listPrice) &&
                    setDecimal(lines, row, "ZK", discount) && setDecimal(lines, row, "DJ", price) &&
                    setDecimal(lines, row, "SL", one) && setDecimal(lines, row, "JE", amount) &&
                    setDecimal(lines, row, "ML", margin);
        if (m_options.hasArea) {
            const Decimal area = Decimal::fromVariant(product.value(QStringLiteral("MJ")));
            fits = fits && setDecimal(lines, row, "MJ", area.timesRoundedToCents(one)) &&
                   lines.setValue(row, QStringLiteral("SLHS"),
                                  flagOf(product.value(QStringLiteral("SLHS"))));
        }
        // The flags are written even when an amount above did not fit; fits carries that failure
        // on to the end.
        lines.setValue(row, QStringLiteral("TDZ"), discountable);
        lines.setValue(row, QStringLiteral("TJF"), earnsPoints);
        // A line refilled with a product that earns nothing keeps no old points amount.
        lines.setValue(row, QStringLiteral("TJFJE"),
                       earnsPoints ? QVariant::fromValue(*amount) : QVariant());
        lines.setValue(row, QStringLiteral("JFGZ"), product.value(QStringLiteral("JFGZ")));
        // Has to come last, because it reads JE, TJF, TJFJE and JFGZ back from the line.
        fits = fits && updatePoints(form, row);
        m_fillFailed = !fits;
    } catch (const std::exception&) {
        // No exception leaves the method; whatever went wrong becomes the flag.
        m_fillFailed = true;
    }
}

bool SalesLineRules::updatePoints(DocumentForm& form, int row)
{
    RowTableModel& lines = form.lines();
    // On an earning line the points amount follows JE. On others it is left alone, and as fillLine
    // emptied it, such a line gets 0 points.
    if (flagOf(lines.value(row, QStringLiteral("TJF"))))
        lines.setValue(row, QStringLiteral("TJFJE"), lines.value(row, QStringLiteral("JE")));
    const std::optional<Decimal> points =
        linePoints(decimalOf(lines, row, "TJFJE"),
                   lines.value(row, QStringLiteral("JFGZ")).toString(), m_yuanPerPoint);
    return setDecimal(lines, row, "MXJF", points);
}

// A line stores only its total area, so the area of one piece has to come from the product. Store
// errors pass through to lineEdited, which handles them.
Decimal SalesLineRules::productArea(DocumentForm& form, const QString& code) const
{
    return Decimal::fromVariant(form.dataModule().store().scalar(
        QStringLiteral("SELECT MJ FROM BM_SP WHERE BM = ?"), {code}));
}

void SalesLineRules::lineTyped(DocumentForm& form, int row, const QString& field,
                               const QVariant& before)
{
    // What a customer is charged, typed over by hand.
    static const QStringList priceFields{QStringLiteral("ZQDJ"), QStringLiteral("ZK"),
                                         QStringLiteral("DJ"), QStringLiteral("JE")};
    if (!priceFields.contains(field))
        return;
    const Decimal was = Decimal::fromVariant(before);
    const Decimal now = Decimal::fromVariant(form.lines().value(row, field));
    // Compared as numbers, so retyping 10 as 10.00 leaves no audit entry.
    if (was == now)
        return;
    const QString label = field == QLatin1String("ZK")     ? QStringLiteral("折扣")
                          : field == QLatin1String("ZQDJ") ? QStringLiteral("原价")
                          : field == QLatin1String("DJ")   ? QStringLiteral("单价")
                                                           : QStringLiteral("金额");
    // The record names product, field and both values, such as "折扣 1.00→0.90"; the format shows up
    // to four decimals, so a discount of 0.875 is not shortened. If it cannot be stored the user
    // is told, but the typed value stays.
    try {
        audit_trail::record(
            form.dataModule(),
            {audit_trail::kind::priceTyped, form.type().caption, form.number(),
             QStringLiteral("商品 %1：%2 %3→%4")
                 .arg(form.lines().value(row, QStringLiteral("SPBM")).toString(), label,
                      was.format(QStringLiteral("0.00##")), now.format(QStringLiteral("0.00##")))});
    } catch (const StoreError& e) {
        form.dialogs().error(e.message());
    }
}

bool SalesLineRules::lineEdited(DocumentForm& form, int row, const QString& name)
{
    RowTableModel& lines = form.lines();
    const Decimal quantity = decimalOf(lines, row, "SL");
    const Decimal cost = decimalOf(lines, row, "JJ");
    // Each rule writes fields with rules of their own (ZK → DJ → JE, SL → JE);
    // these are the values the cascade leaves standing.
    if (name == QLatin1String("SL") || name == QLatin1String("ZK") || name == QLatin1String("DJ")) {
        // A new discount first sets DJ, on which the steps below rely. With ZQDJ 100, ZK 0.8, SL 3
        // and JJ 50 the line becomes DJ 80, JE 240 and ML (80 − 50) × 3 = 90.
        if (name == QLatin1String("ZK") &&
            !setDecimal(
                lines, row, "DJ",
                decimalOf(lines, row, "ZQDJ").timesRoundedToCents(decimalOf(lines, row, "ZK"))))
            return false;
        // Read only now, so that it is the price just derived when ZK was the field edited.
        const Decimal price = decimalOf(lines, row, "DJ");
        if (!setDecimal(lines, row, "JE", price.timesCentRoundedLine(quantity)) ||
            !setDecimal(lines, row, "ML", marginOf(price, cost, quantity)))
            return false;
        // Only the quantity affects the area, so a price edit costs no query: 1.25 per piece × 4
        // gives 5.00.
        if (name == QLatin1String("SL") && m_options.hasArea) {
            try {
                const Decimal area =
                    productArea(form, lines.value(row, QStringLiteral("SPBM")).toString());
                if (!setDecimal(lines, row, "MJ", area.timesRoundedToCents(quantity)))
                    return false;
            } catch (const StoreError&) {
                // The area stays as it was; the amounts are right.
            }
        }
        return updatePoints(form, row);
    }
    // A typed amount stands and DJ is not worked back from it; only margin and points follow. JE
    // 200 for 3 pieces at cost 50 leaves 200 − 150 = 50. The cost is kept exact and the result
    // rounded once.
    if (name == QLatin1String("JE")) {
        const std::optional<Decimal> costs = quantity.times(cost);
        const std::optional<Decimal> margin =
            costs ? decimalOf(lines, row, "JE").minus(*costs) : std::nullopt;
        return margin && setDecimal(lines, row, "ML", margin->roundedToCents()) &&
               updatePoints(form, row);
    }
    // Other fields have no dependants here. A new ZQDJ by itself changes no price; it takes effect
    // when ZK is next edited.
    return true;
}

bool SalesLineRules::recomputeTotals(DocumentForm& form)
{
    // Reports a failed fillLine once and clears the flag, so the next call sums again. The header
    // is not touched this time.
    if (m_fillFailed) {
        m_fillFailed = false;
        return false;
    }
    const RowTableModel& lines = form.lines();
    // Each sum starts at 0, so an empty grid writes zero totals. A sum that overflows turns to
    // nullopt and is skipped for the remaining rows.
    std::optional<Decimal> amount = Decimal(), quantity = Decimal(), margin = Decimal(),
                           area = Decimal(), points = Decimal();
    for (int row = 0; row < lines.rowCount(); ++row) {
        if (amount)
            amount = amount->plus(decimalOf(lines, row, "JE"));
        if (quantity)
            quantity = quantity->plus(decimalOf(lines, row, "SL"));
        if (margin)
            margin = margin->plus(decimalOf(lines, row, "ML"));
        if (area && m_options.hasArea)
            area = area->plus(decimalOf(lines, row, "MJ"));
        if (points)
            points = points->plus(decimalOf(lines, row, "MXJF"));
    }
    // Checked before the first header write, so an overflow in one sum leaves all the old totals
    // in place.
    if (!amount || !quantity || !margin || !area || !points)
        return false;
    // The fraction is cut from the sum, not from each line: 7.5 + 7.75 gives 15 points, where
    // cutting line by line would give 14. A walk-in order gets 0, though its lines keep their
    // MXJF.
    const Decimal orderPoints = isWalkIn(form) ? Decimal() : Decimal::fromInt(points->wholePart());
    bool fits = form.setHeader(QStringLiteral("ZJE"), QVariant::fromValue(*amount)) &&
                form.setHeader(QStringLiteral("ZSL"), QVariant::fromValue(*quantity)) &&
                form.setHeader(QStringLiteral("ZML"), QVariant::fromValue(*margin)) &&
                form.setHeader(QStringLiteral("JF"), QVariant::fromValue(orderPoints));
    if (m_options.hasArea)
        fits = fits && form.setHeader(QStringLiteral("ZMJ"), QVariant::fromValue(*area));
    return fits;
}

bool SalesLineRules::acceptsEdit(DocumentForm& form, int row, const QString& name,
                                 const QVariant& value)
{
    Q_UNUSED(value);
    // Only ZK is guarded, and only under this option; edits to other fields pass.
    if (name.compare(QLatin1String("ZK"), Qt::CaseInsensitive) != 0 ||
        !m_options.discountOnlyWhereAllowed)
        return true;
    // Uses the line's own copy of the flag from fillLine. A line without one counts as not
    // discountable, so its ZK cannot be edited.
    if (flagOf(form.lines().value(row, QStringLiteral("TDZ"))))
        return true;
    form.dialogs().message(u("该商品不允许打折！"), u("提示："), UserDialogs::Icon::Warning);
    return false;
}

void SalesLineRules::guardEdits(DocumentForm& form)
{
    RowTableModel& lines = form.lines();
    // The check keeps this object, the form and its lines by reference, so all of them must live
    // as long as the model may call it.
    lines.setEditCheck([this, &form, &lines](int row, int column, const QVariant& value) {
        return acceptsEdit(form, row, lines.column(column).field, value);
    });
}
