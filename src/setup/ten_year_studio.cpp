/*
 * Plays a studio's business day by day in memory and writes the documents and balances that
 * result. Generator makes products and members first, then walks the days, numbering documents and
 * applying their effects to stock, member accounts and supplier debts. Rows that no longer change
 * go out in batches through BulkRows, while order headers, purchase receipts, products and members
 * are held back until the last day has been played. The random choices come from one seeded Dice,
 * so adding, removing or moving a draw shifts the choices after it.
 */
#include "setup/ten_year_studio.h"

#include "foundation/decimal.h"
#include "foundation/password_hash.h"
#include "foundation/pinyin.h"
#include "foundation/store.h"
#include "setup/demo_studio.h"

#include <QHash>
#include <algorithm>
#include <random>
#include <vector>

namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

/// Money is played through as whole cents; the store gets exact decimals.
QVariant money(qint64 cents)
{
    // The factor turns cents into Decimal's own units by whole-number arithmetic, so no floating
    // point touches an amount: 12345 cents become 123.45.
    return dbValue(Decimal::fromUnits(cents * (Decimal::UnitsPerWhole / 100)));
}

QVariant number(qint64 whole)
{
    return dbValue(Decimal::fromInt(whole));
}

// The units pass through unscaled. Areas use this helper too, because they are also counted in
// steps of 0.0001.
QVariant points(qint64 units) // 0.0001 points
{
    return dbValue(Decimal::fromUnits(units));
}

QVariant dayOrNull(const QDate& day)
{
    // An invalid date becomes a null that still carries the date type, rather than a variant
    // without a type.
    return day.isValid() ? QVariant(day) : QVariant(QMetaType::fromType<QDate>());
}

QString flag(bool on)
{
    return on ? QStringLiteral("T") : QStringLiteral("F");
}

/// The cost of one unit, half a cent up, as the approvals compute it.
qint64 averageCost(qint64 valueCents, qint64 quantity)
{
    // This is value / quantity + 1/2 in whole numbers: 1001 cents over 2 pieces give (2002 + 2) /
    // 4 = 501. The quantity must not be zero, so callers test it first.
    return (2 * valueCents + quantity) / (2 * quantity);
}

/// A seeded generator whose draws do not depend on the standard library's
/// distributions, so a seed gives the same studio everywhere.
class Dice
{
public:
    explicit Dice(quint64 seed) : m_engine(seed) {}
    // Takes the remainder of one raw engine draw. A limit of 1 or less returns 0 without drawing,
    // so such a call does not advance the sequence.
    int below(int n) { return n <= 1 ? 0 : int(m_engine() % quint64(n)); }
    // One number is drawn whatever the percentage is, even for 0 and 100. Changing a percentage
    // therefore keeps the later draws in step, as long as both outcomes go on to draw equally
    // often.
    bool chance(int percent) { return below(100) < percent; }
    /// An index skewed to the front: popular products sell more.
    int skewed(int n)
    {
        // Multiplies two fractions below 1, and such a product is small more often than large.
        // With n = 100, two draws of one half give index 25. The caller must pass at least 1,
        // because n = 0 would return -1.
        return std::min(n - 1, int(double(below(1 << 20)) / (1 << 20) * double(below(1 << 20)) /
                                   (1 << 20) * n));
    }

private:
    std::mt19937_64 m_engine;
};

/// Rows collected and written several to one INSERT, through the store's
/// kept prepared statements.
class BulkRows
{
public:
    // The row width is the number of commas in the column list plus one, so the list must consist
    // of plain column names in the same order as the values given to add.
    BulkRows(Store& store, const char* table, const char* columns)
        : m_store(store), m_table(QString::fromLatin1(table)),
          m_columns(QString::fromLatin1(columns))
    {
        m_width = int(m_columns.count(u',')) + 1;
        // Well inside the parameter limit of either engine.
        m_perStatement = std::max(1, 990 / m_width);
        // XSD_MX, for example, has 22 columns, so 990 / 22 = 45 rows go into one statement. The
        // list is reserved for one full batch.
        m_values.reserve(m_perStatement * m_width);
    }
    // Destruction writes nothing. Whoever fills a BulkRows has to call flush at the end, or the
    // rows of the last partial batch are lost.
    ~BulkRows() = default;

    void add(std::initializer_list<QVariant> values)
    {
        Q_ASSERT(int(values.size()) == m_width);
        // A text nobody filled in is no value, as the program's windows store
        // it (the photo order queries tell "非套系" by it).
        for (const QVariant& v : values)
            m_values << (v.metaType() == QMetaType::fromType<QString>() && v.toString().isNull()
                             ? QVariant()
                             : v);
        // Two counters run side by side: m_rows counts what is waiting and returns to zero on
        // flush, while m_total keeps counting for the figures that run returns.
        ++m_rows;
        ++m_total;
        if (m_rows == m_perStatement)
            flush();
    }
    // Writes whatever is waiting, even less than a full batch. With nothing waiting it returns at
    // once, so an extra call does no harm and no INSERT without rows is ever built.
    void flush()
    {
        if (m_rows == 0)
            return;
        m_store.execute(statement(m_rows), m_values);
        m_values.clear();
        m_rows = 0;
    }
    qint64 total() const { return m_total; }

private:
    // Only the text for a full batch is kept, because it is needed again and again. A shorter
    // batch, normally the last of its table, gets its text built for that one use and must not
    // replace the kept one.
    QString statement(int rows)
    {
        if (rows == m_perStatement && !m_full.isEmpty())
            return m_full;
        QString one = QStringLiteral("(") + QStringLiteral("?, ").repeated(m_width - 1) +
                      QStringLiteral("?)");
        QStringList all;
        for (int i = 0; i < rows; ++i)
            all << one;
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                .arg(m_table, m_columns, all.join(QStringLiteral(", ")));
        if (rows == m_perStatement)
            m_full = sql;
        return sql;
    }

    Store& m_store;
    QString m_table;
    QString m_columns;
    QString m_full;
    int m_width = 0;
    int m_perStatement = 1;
    int m_rows = 0;
    qint64 m_total = 0;
    QVariantList m_values;
};

// discountPermille is the part of the price that is still paid, so 950 turns 100.00 into 95.00.
// The lower bound belongs to the level and the upper one does not: 999 points are still the first
// level, 1000 already the second.
struct Level
{
    const char* code;
    const char* name;
    int discountPermille;
    int from;
    int to; // 0: no upper bound
};

constexpr Level kLevels[] = {{"01", "普通会员", 1000, 0, 1000},
                             {"02", "银卡会员", 950, 1000, 3000},
                             {"03", "金卡会员", 900, 3000, 8000},
                             {"04", "钻石会员", 850, 8000, 0}};

/// The level RecalcMember gives for these points; -1 when none fits.
int levelFor(qint64 totalPoints)
{
    // The bounds of neighbouring levels touch, so a total of zero or more matches exactly one. A
    // total of 8000 or above ends at the last level through its open bound. A negative total,
    // possible after a return, matches none and gives -1.
    for (int i = 0; i < int(std::size(kLevels)); ++i)
        if (kLevels[i].from <= totalPoints && (kLevels[i].to > totalPoints || kLevels[i].to == 0))
            return i;
    return -1;
}

struct Category
{
    const char* code;
    const char* name;
    int pointsRule; // yuan per point
    int share;      // of the products, in per mille
    QList<const char*> bases;
    QList<const char*> sizes;
    const char* unit;
    int priceFrom, priceTo; // yuan
    // The chance, in per cent, that a product of this category is kept in stock. At 0 the whole
    // category stays out of restocking, supplier returns and stock counts.
    int trackedPercent;
};

const QList<Category>& categories()
{
    // The positions in this list matter as much as the codes. newOrder, makeProducts and the
    // package table address categories by index, and index 2 is "021", not "02". A category
    // inserted in the middle means changing those numbers. The shares add up to 1000.
    static const QList<Category> list{
        {"01",
         "摄影服务",
         10,
         80,
         {"婚纱摄影", "儿童写真", "全家福拍摄", "外景拍摄", "艺术写真", "孕妇照", "情侣写真",
          "毕业照", "满月照", "百天照"},
         {"基础", "标准", "精品", "豪华", "尊享"},
         "套",
         199,
         6999,
         0},
        {"02",
         "相片冲印",
         10,
         220,
         {"照片冲印", "光面冲印", "绒面冲印", "水晶冲印", "拍立得"},
         {"5寸", "6寸", "7寸", "8寸", "10寸", "12寸"},
         "张",
         2,
         30,
         0},
        {"021",
         "证件照",
         10,
         40,
         {"一寸证件照", "二寸证件照", "护照照片", "签证照片", "驾照照片"},
         {"蓝底", "白底", "红底"},
         "版",
         15,
         60,
         0},
        {"03",
         "放大装裱",
         10,
         200,
         {"放大", "水晶框装裱", "油画框装裱", "挂轴", "摆台"},
         {"12寸", "16寸", "20寸", "24寸", "30寸", "36寸"},
         "张",
         40,
         900,
         45},
        {"04",
         "相册相框",
         10,
         300,
         {"欧式相框", "实木相框", "婚纱相册", "儿童相册", "台历", "影集", "纪念册"},
         {"6寸", "8寸", "10寸", "12寸", "16寸", "20寸"},
         "本",
         30,
         1800,
         100},
        {"05",
         "化妆造型",
         20,
         60,
         {"新娘化妆", "儿童造型", "日常妆", "晚宴妆", "发型设计"},
         {"基础", "精致", "高级"},
         "次",
         50,
         800,
         0},
        {"06",
         "服装租赁",
         20,
         100,
         {"婚纱", "礼服", "旗袍", "西装", "童装"},
         {"经典款", "时尚款", "复古款", "定制款"},
         "件",
         80,
         1500,
         0},
    };
    return list;
}

const char* const kStyles[] = {"经典", "简约", "复古", "金边", "白色", "黑色", "胡桃", "原木",
                               "浪漫", "典雅", "清新", "奢华", "田园", "韩式", "中式", "欧式"};

const char* const kSurnames[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴",
                                 "徐", "孙", "胡", "朱", "高", "林", "何", "郭", "马", "罗",
                                 "梁", "宋", "郑", "谢", "韩", "唐", "冯", "于", "董", "萧"};
const char* const kGiven[] = {"伟",   "芳",   "娜",   "敏",   "静",   "丽",   "强",   "磊",
                              "洋",   "艳",   "勇",   "军",   "杰",   "娟",   "涛",   "明",
                              "超",   "秀英", "霞",   "平",   "刚",   "桂英", "晓燕", "文静",
                              "雪梅", "思远", "子涵", "欣怡", "浩然", "雨轩", "佳琪", "梓萱"};
const char* const kDistricts[] = {"西湖区", "拱墅区", "上城区", "滨江区", "萧山区", "余杭区"};

/// Payment texts of the checkout, the stored-value deduction apart.
const char* const kMethods[] = {"现金",       "刷卡", "微信支付",
                                "支付宝支付", "转账", "微信、支付宝条码支付"};
// One weight for each entry of kMethods, in the same order. They add up to 100, the range that
// methodFor rolls in.
constexpr int kMethodWeights[] = {35, 15, 27, 13, 3, 7};
const char* const kStoredValue = "充值抵扣";

struct Employee
{
    const char *code, *name, *login, *department, *qx1, *qx2, *qx3, *qx4, *other;
};
constexpr Employee kEmployees[] = {
    {"001", "张经理", "zhang", "管理部", "", "", "", "", "QX-10,11,12,13,14,15,16,17,18,"},
    {"002", "李摄影", "li", "摄影部", "null", "215,216,229,230,", "310,", "417,418,", "QX-"},
    {"003", "王前台", "wang", "前台", "114,", "214,215,216,217,226,227,229,230,231,",
     "310,318,324,", "410,417,418,422,", "QX-16,18,"},
    {"004", "赵化妆", "zhao", "化妆部", "null", "215,216,229,230,", "310,", "417,418,", "QX-"},
    {"005", "陈设计", "chen", "设计部", "null", "215,216,229,230,", "310,", "417,418,", "QX-"},
    {"006", "刘摄影", "liu", "摄影部", "null", "215,216,229,230,", "310,", "417,418,", "QX-"},
    {"007", "孙前台", "sun", "前台", "114,", "214,215,216,217,226,227,229,230,231,", "310,318,324,",
     "410,417,418,422,", "QX-16,18,"},
};
// These are indexes into kEmployees, so the rows there must keep this order. An index is one less
// than the employee's code: Desk1 is 2 and its code is "003".
enum {
    Manager = 0,
    Photographer1 = 1,
    Desk1 = 2,
    MakeUp = 3,
    Designer = 4,
    Photographer2 = 5,
    Desk2 = 6
};

struct Supplier
{
    const char *name, *contact, *phone, *address;
};
constexpr Supplier kSuppliers[] = {
    {"广州影像器材有限公司", "陈先生", "020-83336666", "广州市越秀区"},
    {"杭州相册制品厂", "周女士", "0571-86661234", "杭州市余杭区"},
    {"义乌相框批发中心", "吴先生", "0579-85551234", "义乌市福田街道"},
    {"上海彩印材料公司", "郑女士", "021-62221234", "上海市闵行区"},
    {"温州装裱工艺厂", "林先生", "0577-88771234", "温州市鹿城区"},
    {"苏州水晶工艺品厂", "徐女士", "0512-65431234", "苏州市吴中区"},
};

struct Gift
{
    const char *code, *name, *unit;
    int points;
};
constexpr Gift kGifts[] = {{"01", "水晶相框", "个", 500},   {"02", "精美台历", "本", 300},
                           {"03", "U盘", "个", 800},        {"04", "摆台相框", "个", 1200},
                           {"05", "定制马克杯", "个", 400}, {"06", "儿童写真券", "张", 3000}};

// Master data and running stock in one record. quantity, value and unitCost change as the days are
// played, and the row is written once at the end. value is carried separately instead of being
// computed as quantity times unitCost, because the unit cost is rounded to a cent and the two can
// drift apart.
struct Product
{
    QString code, name, model, unit, barcode, initials;
    int category = 0;
    qint64 retail = 0, price1 = 0; // cents
    qint64 cost = 0;               // the purchase price (cents), rising over the years
    // The price of the latest restock. cost itself stays as set, since purchasePrice scales it by
    // the day.
    qint64 lastPurchase = 0;
    qint64 areaUnits = 0; // 0.0001 m²
    int pointsRule = 10;
    int supplier = 0;
    bool tracked = false;
    bool discounted = true;
    bool earnsPoints = true;
    qint64 quantity = 0; // KCSL
    qint64 value = 0;    // KCJE, cents
    qint64 unitCost = 0; // CBJJ, cents
};

// A member's running account. Orders, payments, top-ups, returns and redemptions change it in
// memory, and writeBalances stores the final state. The points that can still be spent are not a
// field but the difference of totalPoints and redeemedPoints.
struct Member
{
    QString code, name, card, initials;
    int joinDay = 0;
    // An index into kLevels, where 0 is the first level. With autoLevel off it stays as
    // makeMembers set it.
    int level = 0;
    bool autoLevel = true;
    bool salePrice = false; // 售价一 instead of the retail price
    bool walkIn = false;
    qint64 spend = 0, arrears = 0, balance = 0; // cents
    qint64 totalPoints = 0, redeemedPoints = 0;
    QDate lastVisit;
};

// A sold line keeps its price and unit cost from the moment of the order. When shoot takes the
// goods out of stock weeks later it uses this cost, not the product's current one. product is an
// index into m_products.
struct Line
{
    int product;
    int quantity;
    qint64 price, amount, cost; // DJ, JE, JJ (cents)
    qint64 pointUnits;          // MXJF
};

// The amounts keep one rule through all steps: owed equals total less deposit, shootPaid,
// pickupPaid and repaid. The lines lie next to each other in m_orderLines, starting at firstLine.
// An assistant, makeUp or package of -1 means none, and tendered and change describe the latest
// counter payment only.
struct Order
{
    QString id, time;
    int day = 0;
    int member = 0;
    int maker = Desk1, photographer = Photographer1, assistant = -1, makeUp = -1;
    int package = -1;
    int firstLine = 0, lines = 0;
    qint64 total = 0, margin = 0, areaUnits = 0, quantity = 0, points = 0;
    qint64 deposit = 0, shootPaid = 0, pickupPaid = 0, repaid = 0, owed = 0, tendered = 0,
           change = 0;
    QString depositMethod, shootMethod, pickupMethod;
    bool appointed = false, shot = false, pickedUp = false, completed = false;
    int shootDay = 0, pickupDay = 0;
    // How far the order will get, drawn when it is made. NeverShot and SavedOnly stop before the
    // shooting, but only SavedOnly rules out an appointment. NotCompleted runs like Complete
    // except that the last event is not scheduled.
    enum Fate : quint8 {
        Complete,
        NeverShot,
        SavedOnly,
        NeverPickedUp,
        NotCompleted
    } fate = Complete;
};

// Kept in memory until the end because later payment vouchers move money from owed to repaid. paid
// is what was handed over on delivery and stays fixed, so paid, owed and repaid together always
// make total.
struct Receipt
{
    QString id;
    int day, supplier, maker;
    qint64 quantity, total, paid, owed, repaid;
};

// Something that happens to an order on a later day, or later on the same day. The day is not
// stored here, as it is the position of the event's list in m_events. order is an index into
// m_orders.
struct Event
{
    enum Kind : quint8 { Shoot, Pickup, Complete, Voucher, Return } kind;
    int order;
};

class Generator
{
public:
    // The period starts size.years before today and ends the day before today. For ten years up to
    // 15 June 2025 that is 3653 days, numbered 0 to 3652. m_days is computed from m_first, so
    // m_first has to stay declared before it. Each column list must match the order of values in
    // the add calls for that table.
    Generator(Store& store, const TenYearStudioSize& size, QDate today, quint64 seed,
              const StudioProgress& progress)
        : m_store(store), m_size(size), m_dice(seed), m_progress(progress),
          m_first(today.addYears(-size.years)), m_days(int(m_first.daysTo(today))),
          m_lines(store, "XSD_MX",
                  "ID, SPBM, SPMC, SLHS, TXM, XH, DW, SCCJ, ZQDJ, SL, MJ, ZK, DJ, JE, JJ, ML, "
                  "BZ, TDZ, TJF, TJFJE, JFGZ, MXJF"),
          m_receipts(store, "RKD_ZB",
                     "ID, RQ, GHSBM, GHSMC, JBR, ZDR, ZSL, ZJE, SF, QK, HK, BZ, SH"),
          m_receiptLines(store, "RKD_MX", "ID, SPBM, SPMC, TXM, XH, DW, SCCJ, SL, DJ, JE, BZ"),
          m_returnsOut(store, "THD_ZB",
                       "ID, RQ, GHSBM, GHSMC, JBR, ZDR, ZSL, ZJE, SS, QK, HK, BZ, SH"),
          m_returnOutLines(store, "THD_MX", "ID, SPBM, SPMC, TXM, XH, DW, SCCJ, SL, DJ, JE, BZ"),
          m_counts(store, "PDD_ZB", "ID, RQ, JBR, ZDR, ZSL, ZJE, BZ, SH"),
          m_countLines(store, "PDD_MX",
                       "ID, SPBM, SPMC, TXM, XH, DW, SCCJ, SL, XSL, YKSL, XJE, YKJE, JE, BZ"),
          m_vouchers(store, "SKD_ZB", "ID, RQ, KHBM, KHMC, JBR, ZDR, SS, CS, BZ, SH"),
          m_voucherLines(store, "SKD_MX",
                         "ID, DJLX, DJ_ID, RQ, JBR, ZDR, ZSL, ZJE, SS, QK, BCSK, BZ"),
          m_payments(store, "FKD_ZB", "ID, RQ, GHSBM, GHSMC, JBR, ZDR, SS, BZ, SH"),
          m_paymentLines(store, "FKD_MX",
                         "ID, DJLX, DJ_ID, RQ, JBR, ZDR, ZSL, ZJE, SS, QK, BCSK, BZ"),
          m_income(store, "SRD_ZB", "ID, XM, RQ, JE, BZ"),
          m_expense(store, "ZCD_ZB", "ID, XM, RQ, JE, BZ"),
          m_topUps(store, "CZD_ZB", "ID, KHBM, KH, RQ, JE, ZS, ZJE, ZSJF, BZ, SH"),
          m_redemptions(store, "DJF_ZB", "ID, JBR, KHBM, KH, RQ, BCJF, ZSL, BZ, SH"),
          m_redemptionLines(store, "DJF_MX", "ID, SPBM, SPMC, DW, SL, JF, BZ"),
          m_salesReturns(store, "XTD_ZB",
                         "ID, RQ, SJ, KHBM, KHMC, JBR, ZDR, ZSL, ZJE, SF, QK, JF, BZ, SH, HK, ZML"),
          m_salesReturnLines(store, "XTD_MX",
                             "ID, SPBM, SPMC, TXM, XH, DW, SCCJ, ZQDJ, SL, ZK, DJ, JE, JJ, ML, BZ, "
                             "TDZ, TJF, TJFJE, JFGZ, MXJF")
    {
    }

    TenYearStudioCounts run(const QString& employeePassword)
    {
        // The preparation steps depend on each other. loadInitials fills the lookup and the
        // walk-in name that products and members use, writeMasterRows sizes the per-supplier
        // lists, and members and products must exist before the first day is played.
        report(u8("基础资料"), 0);
        loadInitials();
        writeMasterRows(employeePassword);
        makeProducts();
        makeMembers();
        planDays();

        m_events.resize(size_t(m_days) + 1);
        m_orders.reserve(size_t(m_size.photoOrders));
        // Orders have five lines on average, so this leaves room for about all of them and saves
        // the vector from growing over and over.
        m_orderLines.reserve(size_t(m_size.photoOrders) * 5);
        int lastYear = -1;
        for (int day = 0; day < m_days; ++day) {
            // This has to come first each day, since document numbers contain the day's text and
            // its counters.
            startDay(day);
            if (date(day).year() != lastYear) {
                lastYear = date(day).year();
                // The days cover the range from 5 to 89 per cent. Of 3653 days, day 1826 reports 5
                // + 42 = 47. The product is formed in 64 bits before the division.
                report(u8("单据 %1 年").arg(lastYear), 5 + int(qint64(day) * 85 / m_days));
            }
            // Counted from the first day, not by weekday. Day 0 is included, so the shelves are
            // filled and tracked products have a unit cost before the first order is taken.
            if (day % 7 == 0)
                restock(day);
            if (date(day).day() == 1) {
                payEveryone(day);
                returnToSupplier(day);
                incomeAndExpense(day);
                // A count in January, April, July and October. Day 0 is left out because the
                // studio has only just opened.
                if (day > 0 && date(day).month() % 3 == 1)
                    countStock(day);
            }
            for (int i = 0; i < m_topUpsPerDay[day]; ++i)
                topUp(day);
            // New orders come before the day's events, because a walk-in customer is photographed
            // on the day of the order. That event lands in today's list and is still reached by
            // the loop below.
            for (int i = 0; i < m_ordersPerDay[day]; ++i)
                newOrder(day);
            // Events scheduled for today may schedule more for today.
            for (size_t i = 0; i < m_events[size_t(day)].size(); ++i) {
                // Taken as a copy, because handling an event may append to this same list and move
                // its elements in memory. For the same reason the loop uses an index and asks for
                // the size each time.
                const Event e = m_events[size_t(day)][i];
                switch (e.kind) {
                case Event::Shoot:
                    shoot(day, e.order);
                    break;
                case Event::Pickup:
                    pickUp(day, e.order);
                    break;
                case Event::Complete:
                    m_orders[size_t(e.order)].completed = true;
                    break;
                case Event::Voucher:
                    settle(day, e.order);
                    break;
                case Event::Return:
                    takeBack(day, e.order);
                    break;
                }
            }
            m_events[size_t(day)] = {};
            for (int i = 0; i < m_redemptionsPerDay[day]; ++i)
                redeem(day);
        }
        // Writes the batches that never became full. m_receipts is still empty at this point;
        // writeBalances fills it and flushes it itself.
        for (BulkRows* rows : allRows())
            rows->flush();
        report(u8("单据头与余额"), 92);
        writeOrders();
        writeBalances();
        report(u8("完成"), 100);

        // The totals are read after writeBalances, as the purchase receipts are added only there.
        // Members are one less than the list holds, since the walk-in customer sits at its end.
        TenYearStudioCounts c;
        c.members = qint64(m_members.size()) - 1;
        c.products = qint64(m_products.size());
        c.photoOrders = qint64(m_orders.size());
        c.photoOrderLines = m_lines.total();
        c.purchaseReceipts = m_receipts.total();
        c.purchaseReturns = m_returnsOut.total();
        c.stockTakes = m_counts.total();
        c.receiptVouchers = m_vouchers.total();
        c.paymentVouchers = m_payments.total();
        c.topUps = m_topUps.total();
        c.redemptions = m_redemptions.total();
        c.salesReturns = m_salesReturns.total();
        c.incomeExpense = m_income.total() + m_expense.total();
        return c;
    }

private:
    QList<BulkRows*> allRows()
    {
        // A new BulkRows member has to be entered here, otherwise its last partial batch stays
        // unwritten.
        return {&m_lines,          &m_receipts,        &m_receiptLines, &m_returnsOut,
                &m_returnOutLines, &m_counts,          &m_countLines,   &m_vouchers,
                &m_voucherLines,   &m_payments,        &m_paymentLines, &m_income,
                &m_expense,        &m_topUps,          &m_redemptions,  &m_redemptionLines,
                &m_salesReturns,   &m_salesReturnLines};
    }

    void report(const QString& stage, int percent)
    {
        if (m_progress)
            m_progress(stage, percent);
    }

    QDate date(int day) const { return m_first.addDays(day); }
    QString employeeName(int e) const { return u8(kEmployees[e].name); }

    // Sequences restart at 1 each day. This gives no repeats within a document type, because the
    // number begins with the date.
    void startDay(int day)
    {
        m_today = date(day);
        m_dayText = m_today.toString(QStringLiteral("yyyyMMdd"));
        m_sequences.clear();
    }

    /// The day, the employee and the employee's own sequence of the type.
    QString nextNumber(const char* type, int employee)
    {
        // The counter is kept per type and employee. The first "XSD" of Desk1 on 5 March 2020
        // becomes 20200305, 003 and 00001 in one string. The type is not part of the number, so
        // documents of different types can share one; they are stored in different tables.
        const QString key = QString::fromLatin1(type) + QString::number(employee);
        const int sequence = ++m_sequences[key];
        return m_dayText + u8(kEmployees[employee].code) +
               QStringLiteral("%1").arg(sequence, 5, 10, QLatin1Char('0'));
    }

    QString initialsOf(const QString& text) const
    {
        // A character without an entry yields nothing instead of a guess, which leaves the
        // decision to PinyinInitials. Needs loadInitials to have run.
        return PinyinInitials(text, [this](QChar c) -> std::optional<QChar> {
            const auto it = m_initials.constFind(c);
            return it == m_initials.cend() ? std::nullopt : std::optional<QChar>(*it);
        });
    }

    void loadInitials()
    {
        QSqlQuery q = m_store.exec(QStringLiteral("SELECT MC, JP FROM BM_JP"));
        while (q.next()) {
            const QString mc = q.value(0).toString();
            const QString jp = q.value(1).toString();
            // Only entries for a single character are usable as a key, and only the first letter
            // of the reading is kept. Longer entries and empty readings are passed over.
            if (mc.size() == 1 && !jp.isEmpty())
                m_initials.insert(mc.at(0), jp.at(0));
        }
        // The walk-in customer is a row that already exists in the store. Its name is read here so
        // that documents show the same text.
        m_walkInName = m_store
                           .scalar(QStringLiteral("SELECT MC FROM BM_KH WHERE BM = ?"),
                                   {QStringLiteral("999")})
                           .toString();
    }

    void writeMasterRows(const QString& employeePassword)
    {
        // Changes the company row that is already there. On a table without a row the statement
        // would change nothing.
        m_store.execute(QStringLiteral("UPDATE BM_GSXX SET GSMC = ?, DH = ?, DZ = ?"),
                        {demoStudioName(), u8("0571-88886666"), u8("杭州市西湖区文三路88号")});
        // Per mille times ten gives Decimal units: 950 becomes 9500, which is stored as 0.95.
        for (const Level& level : kLevels)
            m_store.execute(
                QStringLiteral("INSERT INTO BM_KHJB (BM, MC, ZK, QJF, ZJF) VALUES (?, ?, ?, ?, ?)"),
                {u8(level.code), u8(level.name),
                 dbValue(Decimal::fromUnits(level.discountPermille * 10)), level.from, level.to});
        for (const Category& category : categories())
            m_store.execute(
                QStringLiteral("INSERT INTO BM_SPLB (BM, MC, JFGZ) VALUES (?, ?, ?)"),
                {u8(category.code), u8(category.name), QString::number(category.pointsRule)});
        // One hash for all: hashing is slow on purpose, and they share the password anyway.
        const QString hash = PasswordHash::hash(employeePassword);
        for (const Employee& e : kEmployees)
            m_store.execute(
                QStringLiteral(
                    "INSERT INTO BM_YG (BM, MC, DLMC, MM, ZW, DH, QX1, QX2, QX3, QX4, QXQT) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {u8(e.code), u8(e.name), u8(e.login), hash, u8(e.department),
                 QStringLiteral("1380571%1").arg(u8(e.code).rightJustified(4, u'0')), u8(e.qx1),
                 u8(e.qx2), u8(e.qx3), u8(e.qx4), u8(e.other)});
        // incomeAndExpense refers to these items by their text, so a name changed here must be
        // changed there as well. The bool marks an expense.
        const std::pair<const char*, bool> items[] = {{"房租", true},
                                                      {"水电费", true},
                                                      {"员工工资", true},
                                                      {"废品收入", false},
                                                      {"场地出租", false}};
        int itemNo = 1;
        for (const auto& [name, expense] : items)
            m_store.execute(
                QStringLiteral("INSERT INTO BM_XM (BM, MC, SZ) VALUES (?, ?, ?)"),
                {QStringLiteral("%1").arg(itemNo++, 2, 10, QLatin1Char('0')), u8(name), expense});
        // These lists are indexed by supplier from the first restock on and need their full length
        // before the day loop starts.
        m_supplierTotal.assign(std::size(kSuppliers), 0);
        m_supplierOwed.assign(std::size(kSuppliers), 0);
        m_openReceipts.assign(std::size(kSuppliers), {});
    }

    void makeProducts()
    {
        const QList<Category>& cats = categories();
        int made = 0;
        for (int ci = 0; ci < cats.size(); ++ci) {
            const Category& cat = cats[ci];
            // Each category gets its share but at least one product, and the last takes what is
            // left, so roundings do not change the total. With 2000 products the first gets 160,
            // and after the first six have taken 1800 the last gets 200.
            const int count = ci + 1 == cats.size()
                                  ? m_size.products - made
                                  : std::max(1, int(qint64(m_size.products) * cat.share / 1000));
            std::vector<int>& ofCategory = m_byCategory.emplace_back();
            for (int i = 0; i < count; ++i) {
                Product p;
                p.category = ci;
                p.code = u8(cat.code) + QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0'));
                const QString base = u8(cat.bases[m_dice.below(int(cat.bases.size()))]);
                const QString size = u8(cat.sizes[m_dice.below(int(cat.sizes.size()))]);
                const QString style = u8(kStyles[m_dice.below(int(std::size(kStyles)))]);
                p.name = style + base + size;
                p.model = size;
                p.unit = u8(cat.unit);
                p.barcode = QStringLiteral("69%1").arg(QString(p.code).rightJustified(11, u'0'));
                p.initials = initialsOf(p.name);
                const int span = cat.priceTo - cat.priceFrom;
                // The span is widened by one so that the top price can be drawn too. The skew
                // makes cheap products more common, and prices are whole yuan.
                p.retail = qint64(cat.priceFrom + m_dice.skewed(span + 1)) * 100;
                // Dividing by 1000 before multiplying by 10 cuts the last digit. A retail price of
                // 300 cents gives 28500 / 1000 = 28 and then 280, so 2.80 instead of 2.85.
                p.price1 = p.retail * 95 / 1000 * 10; // to the 0.1 yuan
                // The cost is 20 to 39 per cent of the retail price. A tracked product uses it
                // only as the base for purchases; its unit cost comes from the first restock.
                p.cost = p.retail * (20 + m_dice.below(20)) / 100;
                p.lastPurchase = p.cost;
                p.pointsRule = cat.pointsRule;
                p.tracked = m_dice.chance(cat.trackedPercent);
                p.discounted = !m_dice.chance(10);
                p.earnsPoints = !m_dice.chance(5);
                p.supplier = m_dice.below(int(std::size(kSuppliers)));
                if (qstrcmp(cat.code, "03") == 0)
                    p.areaUnits = qint64(9 + m_dice.below(80)) * 100; // to the 0.01 m²
                if (!p.tracked)
                    p.unitCost = p.cost; // services and prints keep their cost price
                // Both lists store the index the product is about to get, so they are filled
                // before it is pushed.
                ofCategory.push_back(int(m_products.size()));
                if (p.tracked)
                    m_tracked.push_back(int(m_products.size()));
                m_products.push_back(std::move(p));
            }
            made += count;
        }
        // Packages of the service categories.
        const char* const packageNames[] = {"婚纱摄影A套", "婚纱摄影B套", "儿童写真套系",
                                            "全家福套系",  "证件照套餐",  "外景旅拍套系"};
        // One category index for each package name, in the same order. It decides which kind of
        // service opens the package.
        const int packageCategories[] = {0, 0, 0, 0, 2, 0};
        for (int i = 0; i < int(std::size(packageNames)); ++i) {
            const QString code = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            m_store.execute(QStringLiteral("INSERT INTO BM_TXLB (BM, MC) VALUES (?, ?)"),
                            {code, u8(packageNames[i])});
            m_packages << u8(packageNames[i]);
            const std::vector<int>& first = m_byCategory[size_t(packageCategories[i])];
            // A package is one service, one album or frame, one enlargement and one print. Orders
            // refer to a package by name only; newOrder draws its own lines and does not follow
            // this list.
            const int lines[] = {first[size_t(m_dice.below(int(first.size())))], pick(4), pick(3),
                                 pick(1)};
            for (int product : lines) {
                const Product& p = m_products[size_t(product)];
                m_store.execute(
                    QStringLiteral("INSERT INTO BM_TX (BM, MC, SL, DJ, LB) VALUES (?, ?, ?, ?, ?)"),
                    {p.code, p.name, number(1), money(p.retail), code});
            }
        }
    }

    int pick(int category)
    {
        // The category must contain a product, since for an empty list the skewed draw would
        // return -1. Low indexes come up more often, so the products made first are the ones that
        // sell best.
        const std::vector<int>& list = m_byCategory[size_t(category)];
        return list[size_t(m_dice.skewed(int(list.size())))];
    }

    void makeMembers()
    {
        const int count = m_size.members;
        m_members.reserve(size_t(count) + 1);
        for (int i = 0; i < count; ++i) {
            Member m;
            m.code = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
            m.name = u8(kSurnames[m_dice.below(int(std::size(kSurnames)))]) +
                     u8(kGiven[m_dice.below(int(std::size(kGiven)))]);
            m.card = QStringLiteral("88%1").arg(i + 1, 6, 10, QLatin1Char('0'));
            m.initials = initialsOf(m.name);
            // A twentieth were members before the ten years; the rest join steadily.
            m.joinDay = i < count / 20 ? 0 : int(qint64(i) * m_days / count);
            m.autoLevel = m_dice.chance(85);
            // Members outside the automatic rule get a fixed level: mostly the first, otherwise
            // the second or third. Points they earn later do not move them.
            if (!m.autoLevel)
                m.level = m_dice.chance(70) ? 0 : 1 + m_dice.below(2);
            m.salePrice = i % 9 == 0;
            m_joinDays.push_back(m.joinDay);
            m_members.push_back(std::move(m));
        }
        Member walkIn;
        walkIn.code = QStringLiteral("999");
        walkIn.name = m_walkInName;
        walkIn.walkIn = true;
        walkIn.autoLevel = false;
        // The walk-in customer goes last and gets no entry in m_joinDays. Indexes derived from the
        // join days therefore cannot hit this record, and it is reached through m_walkIn.
        m_walkIn = int(m_members.size());
        m_members.push_back(std::move(walkIn));
    }

    /// Spreads the orders, top-ups and redemptions over the days.
    void planDays()
    {
        m_ordersPerDay.assign(size_t(m_days), 0);
        m_topUpsPerDay.assign(size_t(m_days), 0);
        m_redemptionsPerDay.assign(size_t(m_days), 0);
        const auto spread = [this](std::vector<int>& perDay, qint64 total) {
            // Places the documents at even distances: 5 over 10 days fall on days 0, 2, 4, 6 and
            // 8. As k stays below total, the index stays below m_days, and with a total of 0 the
            // loop does not run, so nothing is divided by zero.
            for (qint64 k = 0; k < total; ++k)
                ++perDay[size_t(k * m_days / total)];
        };
        spread(m_ordersPerDay, m_size.photoOrders);
        spread(m_topUpsPerDay, m_size.photoOrders / 10);
        spread(m_redemptionsPerDay, m_size.photoOrders / 40);
    }

    /// A member who had joined by `day`: often a recent one, or the walk-in customer.
    int memberFor(int day, bool walkInAllowed)
    {
        if (walkInAllowed && m_dice.chance(25))
            return m_walkIn;
        // Counts the members whose join day is at or before this day. Because the list is sorted,
        // they are exactly the indexes from 0 to joined - 1.
        const int joined =
            int(std::upper_bound(m_joinDays.begin(), m_joinDays.end(), day) - m_joinDays.begin());
        // Without any member yet, the caller gets the walk-in customer if that is allowed.
        // Otherwise the result is -1, which topUp and redeem test for.
        if (joined == 0)
            return walkInAllowed ? m_walkIn : -1;
        // Half of the draws look only at the latest 2000 members, the other half at everyone who
        // has joined. With 10 members, 10 - 1 less a draw of 0 to 9 still stays within 0 to 9.
        if (m_dice.chance(50))
            return joined - 1 - m_dice.below(std::min(joined, 2000));
        return m_dice.below(joined);
    }

    QString methodFor(Member& member, qint64 amount)
    {
        // Choosing the stored value also takes the amount off the balance, so this method must be
        // called once per payment and not just to ask for a text. The balance has to cover the
        // whole amount; it is never split with another method. The chance is tested last, so its
        // draw happens only when the balance would do.
        if (!member.walkIn && amount > 0 && member.balance >= amount && m_dice.chance(70)) {
            member.balance -= amount;
            member.lastVisit = m_today;
            return u8(kStoredValue);
        }
        // Subtracts the weights until the roll turns negative. A roll of 40 leaves 5 after cash
        // with 35, then -10 after 15, and so means the card. A payment of zero gets a method text
        // as well.
        int roll = m_dice.below(100);
        for (int i = 0; i < int(std::size(kMethods)); ++i) {
            roll -= kMethodWeights[i];
            if (roll < 0)
                return u8(kMethods[i]);
        }
        return u8(kMethods[0]);
    }

    void recalcMember(Member& m, bool add, qint64 spend, qint64 arrears, qint64 pointsWhole)
    {
        // With add false the same figures are taken back, which is how a sales return undoes part
        // of an order.
        const int sign = add ? 1 : -1;
        m.spend += sign * spend;
        m.totalPoints += sign * pointsWhole;
        m.arrears += sign * arrears;
        if (m.autoLevel) {
            // The level follows the total in both directions, so a return can lower it. When no
            // level fits, the previous one stays. Redeeming gifts does not matter here, as it
            // leaves totalPoints alone.
            const int level = levelFor(m.totalPoints);
            if (level >= 0)
                m.level = level;
        }
    }

    void moveStock(Product& p, qint64 quantity, qint64 value)
    {
        // Moves quantity and value together but leaves the unit cost as it is. The caller applies
        // the sales or the purchase rule afterwards, or its own.
        p.quantity += quantity;
        p.value += value;
    }

    /// The sales documents' cost rule: recomputed only while stock is left.
    static void costAfterSale(Product& p)
    {
        // At zero or below there is no meaningful average, so the last cost stays. Products
        // without stock tracking keep a quantity of 0 and therefore their fixed cost, although
        // shoot calls this for them too.
        if (p.quantity > 0)
            p.unitCost = averageCost(p.value, p.quantity);
    }

    /// The purchase documents' cost rule.
    static void costAfterPurchase(Product& p)
    {
        // restock raises the quantity to at least 24 and returnToSupplier leaves at least one
        // piece, so both of them arrive here with stock to divide by.
        p.unitCost = p.quantity != 0 ? averageCost(p.value, p.quantity) : p.value;
    }

    // --- photo orders -------------------------------------------------

    void newOrder(int day)
    {
        Order o;
        o.day = day;
        o.member = memberFor(day, true);
        Member& m = m_members[size_t(o.member)];
        // One order in ten is written by the manager, and the two desks share the rest equally.
        // The maker comes first because the order number contains the employee's code.
        o.maker = m_dice.chance(10) ? Manager : (m_dice.chance(50) ? Desk1 : Desk2);
        o.id = nextNumber("XSD", o.maker);
        o.time = QStringLiteral("%1:%2")
                     .arg(9 + m_dice.below(10), 2, 10, QLatin1Char('0'))
                     .arg(m_dice.below(60), 2, 10, QLatin1Char('0'));
        o.photographer = m_dice.chance(50) ? Photographer1 : Photographer2;
        // The assistant is the other of the two photographers, so nobody assists himself.
        if (m_dice.chance(40))
            o.assistant = o.photographer == Photographer1 ? Photographer2 : Photographer1;
        // Five lines on average, exactly: every second order mirrors the one before.
        int lines;
        // The swing lies between -4 and 4, which gives 1 to 9 lines. After an order with 3 lines
        // the next has 7, so each pair makes ten. This depends on m_orders growing by exactly one
        // per call.
        if (m_orders.size() % 2 == 0) {
            m_lineSwing = m_dice.below(9) - 4;
            lines = 5 + m_lineSwing;
        } else {
            lines = 5 - m_lineSwing;
        }
        if (!m.walkIn && m_dice.chance(30))
            o.package = m_dice.below(int(m_packages.size()));
        // The level counts as it stands on the day of the order. A level reached between order and
        // shooting does not change the prices.
        const int discount = (m.walkIn ? 1000 : kLevels[m.level].discountPermille);
        o.firstLine = int(m_orderLines.size());
        o.lines = lines;
        qint64 pointUnits = 0;
        for (int i = 0; i < lines; ++i) {
            int category;
            // The first line is what the customer came for: an ID photo for a walk-in, a photo
            // service for a member. Further lines are 35 per cent prints, 20 enlargements, 25
            // albums and frames, 10 make-up and 10 clothes.
            if (i == 0)
                category = m.walkIn ? 2 : 0;
            else {
                const int r = m_dice.below(100);
                category = r < 35 ? 1 : r < 55 ? 3 : r < 80 ? 4 : r < 90 ? 5 : 6;
            }
            if (category == 5)
                o.makeUp = MakeUp;
            const int product = pick(category);
            Product& p = m_products[size_t(product)];
            const int quantity = category == 1 ? 1 + m_dice.below(20) : (m_dice.chance(80) ? 1 : 2);
            const qint64 listPrice = m.salePrice ? p.price1 : p.retail;
            const int zk = p.discounted ? discount : 1000;
            // The division cuts off, and the lines below round to the nearest cent, with exact
            // halves going to the even one. A list price of 190 cents at 950 per mille is 180.5
            // and stays 180; at 850 it is 161.5 and becomes 162.
            qint64 price = listPrice * zk / 1000;
            const qint64 rest = listPrice * zk % 1000;
            if (rest > 500 || (rest == 500 && price % 2 != 0))
                ++price;
            Line line{product, quantity, price, price * quantity, p.unitCost, 0};
            // Cents times 100 over the rule gives units of 0.0001 points. With a rule of 10 yuan
            // per point, 19900 cents give 199000 units, which is 19.9 points.
            if (p.earnsPoints)
                line.pointUnits = line.amount * 100 / p.pointsRule;
            pointUnits += line.pointUnits;
            o.total += line.amount;
            o.margin += (line.price - line.cost) * quantity;
            o.areaUnits += p.areaUnits * quantity;
            o.quantity += quantity;
            m_orderLines.push_back(line);
            // The line can be written at once because later events do not change it. The order's
            // header does change and waits for writeOrders.
            m_lines.add({o.id,
                         p.code,
                         p.name,
                         p.tracked,
                         p.barcode,
                         p.model,
                         p.unit,
                         QString(),
                         money(listPrice),
                         number(quantity),
                         points(p.areaUnits * quantity),
                         dbValue(Decimal::fromUnits(zk * 10)),
                         money(line.price),
                         money(line.amount),
                         money(line.cost),
                         money((line.price - line.cost) * quantity),
                         QString(),
                         p.discounted,
                         p.earnsPoints,
                         p.earnsPoints ? money(line.amount) : QVariant(),
                         QString::number(p.pointsRule),
                         points(line.pointUnits)});
        }
        // Fractions are cut once for the whole order, not per line: two lines of 19.9 points make
        // 39, not 38. A walk-in customer collects none.
        o.points = m.walkIn ? 0 : pointUnits / Decimal::UnitsPerWhole;

        // Drawn for walk-in customers too, but they ignore it and keep Complete. Of members'
        // orders, 2 in 100 are never shot, 1 is only saved, 3 are never picked up, 5 stay
        // uncompleted and 89 run to the end.
        const int fate = m_dice.below(100);
        if (!m.walkIn) {
            o.fate = fate < 2    ? Order::NeverShot
                     : fate < 3  ? Order::SavedOnly
                     : fate < 6  ? Order::NeverPickedUp
                     : fate < 11 ? Order::NotCompleted
                                 : Order::Complete;
        }
        // Walk-in customers are photographed at once and collect within 3 days. Members wait 3 to
        // 42 days for the shooting and another 7 to 41 for the pick-up. These are planned dates,
        // replaced by the actual day once the step takes place.
        o.shootDay = day + (m.walkIn ? 0 : 3 + m_dice.below(40));
        o.pickupDay = o.shootDay + (m.walkIn ? m_dice.below(4) : 7 + m_dice.below(35));
        o.owed = o.total;
        const int index = int(m_orders.size());
        if (!m.walkIn && o.fate != Order::SavedOnly && m_dice.chance(85)) {
            // Appointment with its deposit, in the same visit.
            o.appointed = true;
            // About 30 per cent, cut down to full tens of yuan: a total of 65800 cents gives 19740
            // and then 19000. A total under 33.34 yuan ends up with no deposit, as do a quarter of
            // all appointments.
            o.deposit = m_dice.chance(25) ? 0 : std::min(o.total, o.total * 3 / 10 / 1000 * 1000);
            o.depositMethod = methodFor(m, o.deposit);
            o.owed = o.total - o.deposit;
            o.tendered = o.deposit;
        }
        m_orders.push_back(std::move(o));
        // The local order has been moved from, so the stored one is read from here on. Events
        // carry the index instead of a reference, because the record is needed again on later
        // days.
        Order& stored = m_orders.back();
        if (stored.fate != Order::NeverShot && stored.fate != Order::SavedOnly)
            schedule(stored.shootDay, Event::Shoot, index);
    }

    void schedule(int day, Event::Kind kind, int order)
    {
        // Events beyond the last day are dropped. That is why orders from the final weeks remain
        // open, just as in a studio that is still running.
        if (day < m_days)
            m_events[size_t(day)].push_back({kind, order});
    }

    void shoot(int day, int index)
    {
        Order& o = m_orders[size_t(index)];
        Member& m = m_members[size_t(o.member)];
        const qint64 due = o.total - o.deposit - o.repaid;
        const int r = m_dice.below(100);
        // Walk-in customers pay in full 90 times in 100 and otherwise nothing. For members it is
        // 55 in full, 25 half and 20 nothing. What is left can be paid at the pick-up.
        o.shootPaid = m.walkIn ? (r < 90 ? due : 0) : r < 55 ? due : r < 80 ? due / 2 : 0;
        o.shootMethod = methodFor(m, o.shootPaid);
        o.owed = o.total - (o.deposit + o.shootPaid) - o.repaid;
        payAtCounter(o, o.shootPaid, o.shootMethod);
        for (int i = o.lines - 1; i >= 0; --i) {
            const Line& line = m_orderLines[size_t(o.firstLine + i)];
            Product& p = m_products[size_t(line.product)];
            // Stock leaves at the cost recorded when the order was taken. If the unit cost has
            // moved since, the difference stays in the remaining value and the new average spreads
            // it. Nothing here checks that enough is in stock, so the quantity can go below zero
            // until the next restock.
            if (p.tracked)
                moveStock(p, -line.quantity, -line.cost * line.quantity);
            costAfterSale(p);
        }
        // Only now does the order count for the member, with its full total, its points and what
        // is still owed. An order that is never shot leaves the totals, points and arrears
        // untouched.
        recalcMember(m, true, o.total, o.owed, o.points);
        m.lastVisit = date(o.day);
        o.shot = true;
        o.shootDay = day;
        // An order that will never be collected gets no pick-up event. If money is open, half of
        // these customers settle it by voucher 60 to 119 days later.
        if (o.fate == Order::NeverPickedUp) {
            if (o.owed > 0 && m_dice.chance(50))
                schedule(day + 60 + m_dice.below(60), Event::Voucher, index);
        } else {
            schedule(o.pickupDay, Event::Pickup, index);
        }
    }

    void payAtCounter(Order& o, qint64 amount, const QString& method)
    {
        // Overwrites the figures of an earlier payment, so the order ends up showing its last
        // visit to the counter.
        o.tendered = amount;
        o.change = 0;
        if (method == u8(kMethods[0]) && amount > 0) {
            // Cash is handed over in full hundreds: for 25600 cents the customer gives 30000 and
            // gets 4400 back, while exactly 30000 gives no change. Other methods tender the exact
            // amount.
            o.tendered = (amount + 9999) / 10000 * 10000; // the next hundred yuan
            o.change = o.tendered - amount;
        }
    }

    void pickUp(int day, int index)
    {
        Order& o = m_orders[size_t(index)];
        Member& m = m_members[size_t(o.member)];
        const qint64 due = o.total - o.deposit - o.shootPaid - o.repaid;
        const int r = m_dice.below(100);
        // Of those who still owe, 85 in 100 pay everything, 8 pay half and 7 pay nothing.
        o.pickupPaid = due <= 0 ? 0 : r < 85 ? due : r < 93 ? due / 2 : 0;
        o.pickupMethod = methodFor(m, o.pickupPaid);
        o.owed = o.total - (o.deposit + o.shootPaid + o.pickupPaid) - o.repaid;
        // shoot has already booked the open amount as arrears, so a payment at pick-up only
        // reduces them. Spend and points must not be added a second time.
        m.arrears -= o.pickupPaid;
        payAtCounter(o, o.pickupPaid, o.pickupMethod);
        o.pickedUp = true;
        o.pickupDay = day;
        if (o.owed > 0 && m_dice.chance(60))
            schedule(day + 5 + m_dice.below(55), Event::Voucher, index);
        // The delay is 0 to 2 days. With 0 the event joins today's list and is handled before the
        // day ends.
        if (o.fate == Order::Complete)
            schedule(day + m_dice.below(3), Event::Complete, index);
        // About one member's pick-up in a hundred leads to a return, 3 to 22 days later. Walk-in
        // customers are left out.
        if (!m.walkIn && m_dice.chance(1))
            schedule(day + 3 + m_dice.below(20), Event::Return, index);
    }

    /// A receipt voucher for what the order still owes.
    void settle(int day, int index)
    {
        Order& o = m_orders[size_t(index)];
        if (o.owed <= 0)
            return;
        Member& m = m_members[size_t(o.member)];
        // Half is rounded down, so half of a single cent would be 0 and the test below ends
        // without a voucher.
        const qint64 amount = m_dice.chance(85) ? o.owed : o.owed / 2;
        if (amount <= 0)
            return;
        const bool fromBalance = !m.walkIn && m.balance >= amount && m_dice.chance(20);
        const int maker = m_dice.chance(50) ? Desk1 : Desk2;
        const QString id = nextNumber("SKD", maker);
        // The voucher is paid either in money or from the balance, so one of the two figures is
        // zero and their sum is the amount.
        const qint64 cash = fromBalance ? 0 : amount;
        const qint64 stored = fromBalance ? amount : 0;
        m_vouchers.add({id, date(day), m.code, m.walkIn ? m_walkInName : m.name,
                        employeeName(maker), employeeName(maker), money(cash), money(stored),
                        QString(), flag(true)});
        // This line records the debt as the voucher found it. It must therefore be added before
        // owed and repaid are changed below.
        m_voucherLines.add({id, u8("销售出库单"), o.id, date(o.day), employeeName(o.maker),
                            employeeName(o.maker), number(o.quantity), money(o.total),
                            money(o.shootPaid), money(o.owed), money(amount), QString()});
        o.owed -= amount;
        o.repaid += amount;
        m.arrears -= cash + stored;
        m.balance -= stored;
    }

    /// A sales return of one piece of one line of a picked-up order.
    void takeBack(int day, int index)
    {
        const Order& o = m_orders[size_t(index)];
        Member& m = m_members[size_t(o.member)];
        const Line& sold = m_orderLines[size_t(o.firstLine + m_dice.below(o.lines))];
        Product& p = m_products[size_t(sold.product)];
        const int maker = m_dice.chance(50) ? Desk1 : Desk2;
        const QString id = nextNumber("XTD", maker);
        // The piece comes back at the product's present unit cost, not at the cost it was sold
        // with. This leaves the average of the remaining stock practically unchanged.
        const qint64 cost = p.unitCost;
        const qint64 amount = sold.price;
        const qint64 pointUnits = p.earnsPoints ? amount * 100 / p.pointsRule : 0;
        const qint64 pointsWhole = m.walkIn ? 0 : pointUnits / Decimal::UnitsPerWhole;
        // In one case in ten nothing is paid out. The amount is then recorded as owed and later
        // taken off the member's arrears.
        const qint64 refund = m_dice.chance(90) ? amount : 0;
        const qint64 owed = amount - refund;
        const bool approved = m_dice.chance(95);
        m_salesReturnLines.add({id,
                                p.code,
                                p.name,
                                p.barcode,
                                p.model,
                                p.unit,
                                QString(),
                                money(m.salePrice ? p.price1 : p.retail),
                                number(1),
                                dbValue(Decimal::fromInt(1)),
                                money(amount),
                                money(amount),
                                money(cost),
                                money(amount - cost),
                                u8("质量问题退货"),
                                p.discounted,
                                p.earnsPoints,
                                p.earnsPoints ? money(amount) : QVariant(),
                                QString::number(p.pointsRule),
                                points(pointUnits)});
        m_salesReturns.add({id, date(day), QStringLiteral("15:30"), m.code, m.name,
                            employeeName(maker), employeeName(maker), number(1), money(amount),
                            money(refund), money(owed), number(pointsWhole), QString(),
                            flag(approved), money(0), money(amount - cost)});
        // A return without approval stays in the store as a document but moves neither stock nor
        // the member's account. The rows must be added before this point for that reason.
        if (!approved)
            return;
        if (p.tracked)
            moveStock(p, 1, cost);
        costAfterSale(p);
        m.lastVisit = date(day);
        recalcMember(m, false, amount, owed, pointsWhole);
    }

    void writeOrders()
    {
        // A local batch that allRows does not know about, so it is flushed at the end of this
        // method. With 38 columns it writes 26 orders per statement.
        BulkRows headers(m_store, "XSD_ZB",
                         "ID, RQ, SJ, KHBM, KHMC, QXRQ, QXSJ, YYRQ, JBR, ZDR, SYR, SYZL, HQR, HZR, "
                         "TXMC, ZSL, ZMJ, ZJE, YYSK, YYSK_RQ, YYSK_FS, SS, SS_RQ, SS_FS, QXSK, "
                         "QXSK_RQ, QXSK_FS, SK, ZL, QK, HK, ZML, JF, BZ, YYSH, SH, QX, WC");
        for (const Order& o : m_orders) {
            const Member& m = m_members[size_t(o.member)];
            // The planned pick-up and shooting dates are filled in even if the step never took
            // place. The payment dates further down stay null until the matching step has
            // happened, which is how the two cases can be told apart.
            headers.add({o.id,
                         date(o.day),
                         o.time,
                         m.code,
                         m.walkIn ? m_walkInName : m.name,
                         date(o.pickupDay),
                         u8("下午"),
                         date(o.shootDay),
                         employeeName(o.maker),
                         employeeName(o.maker),
                         employeeName(o.photographer),
                         o.assistant >= 0 ? employeeName(o.assistant) : QString(),
                         employeeName(Designer),
                         o.makeUp >= 0 ? employeeName(o.makeUp) : QString(),
                         o.package >= 0 ? m_packages[o.package] : QString(),
                         number(o.quantity),
                         points(o.areaUnits),
                         money(o.total),
                         money(o.deposit),
                         dayOrNull(o.appointed ? date(o.day) : QDate()),
                         o.depositMethod,
                         money(o.shootPaid),
                         dayOrNull(o.shot ? date(o.shootDay) : QDate()),
                         o.shootMethod,
                         money(o.pickupPaid),
                         dayOrNull(o.pickedUp ? date(o.pickupDay) : QDate()),
                         o.pickupMethod,
                         money(o.tendered),
                         money(o.change),
                         money(o.owed),
                         money(o.repaid),
                         money(o.margin),
                         number(o.points),
                         QString(),
                         flag(o.appointed),
                         flag(o.shot),
                         flag(o.pickedUp),
                         flag(o.completed)});
        }
        headers.flush();
    }

    // --- member accounts ----------------------------------------------

    void topUp(int day)
    {
        const int who = memberFor(day, false);
        if (who < 0)
            return;
        Member& m = m_members[size_t(who)];
        // From 1000 yuan on, a tenth is added as a bonus. A top-up of 1000 puts 1100.00 on the
        // balance and gives 10 points; one of 500 gives 5 points and no bonus.
        const qint64 amounts[] = {500, 1000, 2000, 3000, 5000};
        const qint64 yuan = amounts[m_dice.below(int(std::size(amounts)))];
        const qint64 bonus = yuan >= 1000 ? yuan / 10 : 0;
        const qint64 bonusPoints = yuan / 100;
        const bool approved = m_dice.chance(97);
        m_topUps.add({nextNumber("CZD", m_dice.chance(50) ? Desk1 : Desk2), m.code, m.name,
                      date(day), money(yuan * 100), money(bonus * 100), money((yuan + bonus) * 100),
                      number(bonusPoints), QString(), flag(approved)});
        if (!approved)
            return;
        m.balance += (yuan + bonus) * 100;
        // Spend and arrears stay as they are, since paying in is not a purchase. The points can
        // still lift the member to a higher level.
        recalcMember(m, true, 0, 0, bonusPoints);
    }

    void redeem(int day)
    {
        // Looks for a member who can afford a gift and draws a new one on each attempt. After 30
        // failures it gives up, which is likely in the early days, so there may be fewer
        // redemptions than planned.
        for (int attempt = 0; attempt < 30; ++attempt) {
            const int who = memberFor(day, false);
            if (who < 0)
                return;
            Member& m = m_members[size_t(who)];
            // Points already spent are kept apart from the total, so a redemption does not cost
            // the member a level. With 450 points left, the choice is between the gifts for 300
            // and 400.
            const qint64 left = m.totalPoints - m.redeemedPoints;
            std::vector<int> affordable;
            for (int g = 0; g < int(std::size(kGifts)); ++g)
                if (kGifts[g].points <= left)
                    affordable.push_back(g);
            if (affordable.empty())
                continue;
            const int g = affordable[size_t(m_dice.below(int(affordable.size())))];
            const int maker = m_dice.chance(50) ? Desk1 : Desk2;
            const QString id = nextNumber("DJFD", maker);
            const bool approved = m_dice.chance(97);
            m_redemptionLines.add({id, u8(kGifts[g].code), u8(kGifts[g].name), u8(kGifts[g].unit),
                                   number(1), number(kGifts[g].points), QString()});
            m_redemptions.add({id, employeeName(maker), m.code, m.name, date(day),
                               number(kGifts[g].points), number(1), QString(), flag(approved)});
            // Without approval the document exists but the points remain available.
            if (approved)
                m.redeemedPoints += kGifts[g].points;
            return;
        }
    }

    // --- purchasing -----------------------------------------------------

    qint64 purchasePrice(const Product& p, int day)
    {
        // Three per cent dearer a year, give or take.
        const qint64 permille = 1000 + qint64(day) * 30 / 365 + m_dice.below(61) - 30;
        // On day 1825 the factor is 1000 + 150, give or take 30, so a base cost of 2000 cents
        // becomes 2240 to 2360. The lower limit of one cent keeps very cheap goods from becoming
        // free.
        return std::max<qint64>(1, p.cost * permille / 1000);
    }

    void restock(int day)
    {
        // The products are grouped by supplier first, so each supplier gets one receipt for
        // everything that runs low that week.
        std::vector<std::vector<int>> wanted(std::size(kSuppliers));
        for (int product : m_tracked) {
            const Product& p = m_products[size_t(product)];
            if (p.quantity < 8)
                wanted[size_t(p.supplier)].push_back(product);
        }
        for (int s = 0; s < int(wanted.size()); ++s) {
            if (wanted[size_t(s)].empty())
                continue;
            const QString id = nextNumber("RKD", Manager);
            qint64 quantity = 0, total = 0;
            for (int product : wanted[size_t(s)]) {
                Product& p = m_products[size_t(product)];
                // Orders in packs of six, enough to reach at least 24 pieces. With 7 left, 22 / 6
                // = 3 packs bring 18 and the stock to 25. A negative quantity is made up for as
                // well: -2 leads to 30 pieces and a stock of 28.
                const qint64 sl = (24 - p.quantity + 5) / 6 * 6;
                const qint64 price = purchasePrice(p, day);
                const qint64 amount = price * sl;
                m_receiptLines.add({id, p.code, p.name, p.barcode, p.model, p.unit, QString(),
                                    number(sl), money(price), money(amount), QString()});
                quantity += sl;
                total += amount;
                moveStock(p, sl, amount);
                costAfterPurchase(p);
                p.lastPurchase = price;
            }
            const int r = m_dice.below(100);
            // Four receipts in ten are paid at once, three by half and three not at all.
            const qint64 paid = r < 40 ? total : r < 70 ? total / 2 : 0;
            Receipt receipt{id, day, s, Manager, quantity, total, paid, total - paid, 0};
            m_supplierTotal[size_t(s)] += total;
            m_supplierOwed[size_t(s)] += receipt.owed;
            // The index is taken before the receipt is pushed, so it is the position the receipt
            // is about to get. Only receipts with an open amount enter the list that payEveryone
            // works through.
            if (receipt.owed > 0)
                m_openReceipts[size_t(s)].push_back(int(m_allReceipts.size()));
            m_allReceipts.push_back(std::move(receipt));
        }
    }

    void writeReceipt(const Receipt& r)
    {
        m_receipts.add({r.id, date(r.day), supplierCode(r.supplier),
                        u8(kSuppliers[r.supplier].name), employeeName(r.maker),
                        employeeName(r.maker), number(r.quantity), money(r.total), money(r.paid),
                        money(r.owed), money(r.repaid), QString(), flag(true)});
    }

    static QString supplierCode(int s)
    {
        // Numbering starts at "002", because "001" is the general supplier that a prepared store
        // already contains.
        return QStringLiteral("%1").arg(s + 2, 3, 10, QLatin1Char('0'));
    }

    /// Monthly payment vouchers for the receipts older than three weeks. A
    /// receipt's stored QK and HK are those after its payments, so the
    /// receipts are written as they stand at the end; the voucher lines keep
    /// what each voucher saw.
    void payEveryone(int day)
    {
        for (int s = 0; s < int(m_openReceipts.size()); ++s) {
            std::vector<int>& open = m_openReceipts[size_t(s)];
            // One month in five a supplier is passed over, and the open receipts then wait for the
            // next round.
            if (open.empty() || !m_dice.chance(80))
                continue;
            QString id;
            qint64 total = 0;
            for (int index : open) {
                Receipt& r = m_allReceipts[size_t(index)];
                if (r.owed <= 0 || r.day > day - 21)
                    continue;
                // The number is drawn with the first receipt that is due. A supplier with nothing
                // due gets no voucher and uses up no number.
                if (id.isEmpty())
                    id = nextNumber("FKD", Manager);
                m_paymentLines.add({id, u8("采购入库单"), r.id, date(r.day), employeeName(r.maker),
                                    employeeName(r.maker), number(r.quantity), money(r.total),
                                    money(r.paid), money(r.owed), money(r.owed), QString()});
                // Receipts are settled in full. The line above has to be added first, because it
                // shows the debt before this payment.
                total += r.owed;
                r.repaid += r.owed;
                r.owed = 0;
            }
            if (id.isEmpty())
                continue;
            m_payments.add({id, date(day), supplierCode(s), u8(kSuppliers[s].name),
                            employeeName(Manager), employeeName(Manager), money(total), QString(),
                            flag(true)});
            m_supplierOwed[size_t(s)] -= total;
            // Only the indexes of settled receipts are removed. The receipts themselves stay in
            // m_allReceipts, since the remaining indexes depend on their positions and
            // writeReceipt needs them at the end.
            open.erase(std::remove_if(open.begin(), open.end(),
                                      [this](int r) { return m_allReceipts[size_t(r)].owed <= 0; }),
                       open.end());
        }
    }

    void returnToSupplier(int day)
    {
        if (m_tracked.empty())
            return;
        // Tries up to 20 random products and returns one or two pieces of the first with at least
        // 3 in stock, so at least one remains. If none is found, the month has no return.
        for (int attempt = 0; attempt < 20; ++attempt) {
            Product& p = m_products[size_t(m_tracked[size_t(m_dice.below(int(m_tracked.size())))])];
            if (p.quantity < 3)
                continue;
            const qint64 sl = 1 + m_dice.below(2);
            // Goods go back at the average cost, so the unit cost of what remains changes by no
            // more than rounding.
            const qint64 price = p.unitCost;
            const qint64 amount = price * sl;
            const qint64 refunded = m_dice.chance(80) ? amount : 0;
            const QString id = nextNumber("THD", Manager);
            m_returnOutLines.add({id, p.code, p.name, p.barcode, p.model, p.unit, QString(),
                                  number(sl), money(price), money(amount), u8("破损退回")});
            m_returnsOut.add({id, date(day), supplierCode(p.supplier),
                              u8(kSuppliers[p.supplier].name), employeeName(Manager),
                              employeeName(Manager), number(sl), money(amount), money(refunded),
                              money(amount - refunded), 0, QString(), flag(true)});
            moveStock(p, -sl, -price * sl);
            costAfterPurchase(p);
            m_supplierTotal[size_t(p.supplier)] -= amount;
            // Only the part not refunded in money lowers what is owed to the supplier. If
            // everything was refunded, just the purchase total falls.
            m_supplierOwed[size_t(p.supplier)] -= amount - refunded;
            return;
        }
    }

    void countStock(int day)
    {
        const QString id = nextNumber("PDD", Manager);
        const int wanted = 150;
        const int candidates = int(m_tracked.size());
        qint64 quantity = 0, value = 0;
        int lines = 0;
        for (int i = 0; i < candidates; ++i) {
            // With more than 150 tracked products, each is counted with a chance of 150 in their
            // number, so about 150 lines result. Of 600 products roughly one in four is taken; the
            // exact count varies.
            if (candidates > wanted && m_dice.below(candidates) >= wanted)
                continue;
            Product& p = m_products[size_t(m_tracked[size_t(i)])];
            if (p.quantity <= 0)
                continue;
            const int r = m_dice.below(100);
            // Four fifths of the counts agree with the books. Otherwise one piece is missing, one
            // too many or two missing, in 10, 5 and 5 of 100 cases.
            const qint64 diff = r < 80 ? 0 : r < 90 ? -1 : r < 95 ? 1 : -2;
            // A count cannot be negative. With one piece in the books and two missing, the result
            // is 0 and the change is -1, so the change is derived from the limited figure.
            const qint64 counted = std::max<qint64>(0, p.quantity + diff);
            const qint64 change = counted - p.quantity;
            const qint64 changeValue = change * p.unitCost;
            // The line shows quantity and value from before the correction and so precedes the
            // stock movement.
            m_countLines.add({id, p.code, p.name, p.barcode, p.model, p.unit, QString(),
                              number(p.quantity), number(counted), number(change),
                              money(p.unitCost), money(changeValue), money(p.value), QString()});
            moveStock(p, change, changeValue);
            if (p.quantity > 0)
                p.unitCost = averageCost(p.value, p.quantity);
            // Surpluses and shortages offset each other here, so the header shows the net
            // difference and can be zero although lines were corrected.
            quantity += change;
            value += changeValue;
            ++lines;
        }
        // Without a counted line no header is written. The number was drawn beforehand because the
        // lines need it.
        if (lines == 0)
            return;
        m_counts.add({id, date(day), employeeName(Manager), employeeName(Manager), number(quantity),
                      money(value), u8("季度盘点"), flag(true)});
    }

    void incomeAndExpense(int day)
    {
        const auto expense = [&](const char* item, qint64 cents) {
            m_expense.add(
                {nextNumber("ZCD", Manager), u8(item), date(day), money(cents), QString()});
        };
        // Amounts are in cents: 8000 yuan rent, 800 to just under 1500 for water and power, and
        // 30000 to just under 35000 for wages.
        expense("房租", 800000);
        expense("水电费", 80000 + m_dice.below(70000));
        expense("员工工资", 3000000 + m_dice.below(500000));
        const auto income = [&](const char* item, qint64 cents) {
            m_income.add(
                {nextNumber("SRD", Manager), u8(item), date(day), money(cents), QString()});
        };
        if (date(day).month() % 3 == 0)
            income("废品收入", 5000 + m_dice.below(15000));
        if (m_dice.chance(30))
            income("场地出租", 100000 + m_dice.below(200000));
    }

    // --- what the documents leave -------------------------------------

    void writeBalances()
    {
        BulkRows products(
            m_store, "BM_SP",
            "BM, MC, MJ, SLHS, TXM, XH, DW, SCCJ, BZ, TDZ, TJF, KCSL, CBJJ, KCJE, JJ, "
            "LSJ, SJ1, SJ2, SJ3, SJ4, SJ5, JP, LB, JFGZ, TP");
        // Runs after the last day, when quantity, unit cost and last purchase price have their
        // final values. All five sales prices receive the same figure.
        for (const Product& p : m_products)
            products.add({p.code,
                          p.name,
                          points(p.areaUnits),
                          p.tracked,
                          p.barcode,
                          p.model,
                          p.unit,
                          QString(),
                          QString(),
                          p.discounted,
                          p.earnsPoints,
                          number(p.quantity),
                          money(p.unitCost),
                          money(p.value),
                          money(p.lastPurchase),
                          money(p.retail),
                          money(p.price1),
                          money(p.price1),
                          money(p.price1),
                          money(p.price1),
                          money(p.price1),
                          p.initials,
                          u8(categories()[p.category].code),
                          QString::number(p.pointsRule),
                          QString()});
        products.flush();

        BulkRows members(m_store, "BM_KH",
                         "BM, MC, KH, LJ, XB, DH, SR, SRBAK, HQ, DZ, JB, JG, ZK, ZJF, DXJF, SYJF, "
                         "LJXF, ZHYE, ZHQK, JSRJF, JP, RQ, ZJRQ, TSJ, QF");
        for (const Member& m : m_members) {
            // The walk-in customer already has a row in the store, so inserting one would double
            // it. That row is updated below instead.
            if (m.walkIn)
                continue;
            const int age = 20 + m_dice.below(40);
            // The age refers to the end of the period: a start in 2015, ten years and an age of 30
            // give 1995. Days stop at 28, so each month yields a valid date.
            const QDate born(m_first.year() + m_size.years - age, 1 + m_dice.below(12),
                             1 + m_dice.below(28));
            // A birthday goes into one of two columns, depending on this draw, and the other
            // column stays null.
            const bool lunar = m_dice.chance(35);
            QDate wedding;
            // The wedding falls within 120 days of joining. The limit keeps it from lying past the
            // last day played.
            if (m_dice.chance(25))
                wedding = date(std::min(m_days - 1, m.joinDay + m_dice.below(120)));
            const Level& level = kLevels[m.level];
            members.add(
                {m.code,
                 m.name,
                 m.card,
                 QString::number(age),
                 m_dice.chance(60) ? u8("女") : u8("男"),
                 QStringLiteral("13%1").arg(100000000 + m_dice.below(899999999)),
                 dayOrNull(lunar ? QDate() : born),
                 dayOrNull(lunar ? born : QDate()),
                 dayOrNull(wedding),
                 QString(u8("杭州市") + u8(kDistricts[m_dice.below(int(std::size(kDistricts)))])),
                 u8(level.name),
                 m.salePrice ? u8("售价一") : u8("原价"),
                 dbValue(Decimal::fromUnits(level.discountPermille * 10)),
                 number(m.totalPoints),
                 number(m.redeemedPoints),
                 number(m.totalPoints - m.redeemedPoints),
                 money(m.spend),
                 money(m.balance),
                 money(m.arrears),
                 0,
                 m.initials,
                 date(m.joinDay),
                 dayOrNull(m.lastVisit),
                 m.autoLevel,
                 false});
        }
        members.flush();
        const Member& walkIn = m_members[size_t(m_walkIn)];
        // Carries the account over to the existing row. Without a customer "999" in the store this
        // statement would change nothing and the walk-in figures would be missing.
        m_store.execute(QStringLiteral("UPDATE BM_KH SET LJXF = ?, ZHQK = ?, ZHYE = ?, ZJF = ?, "
                                       "DXJF = ?, SYJF = ?, ZJRQ = ? WHERE BM = ?"),
                        {money(walkIn.spend), money(walkIn.arrears), money(walkIn.balance),
                         number(walkIn.totalPoints), number(walkIn.redeemedPoints),
                         number(walkIn.totalPoints - walkIn.redeemedPoints),
                         dayOrNull(walkIn.lastVisit), walkIn.code});

        for (int s = 0; s < int(std::size(kSuppliers)); ++s)
            m_store.execute(QStringLiteral("INSERT INTO BM_GHS (BM, MC, LXR, DH, DZ, LJJE, ZHQK) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                            {supplierCode(s), u8(kSuppliers[s].name), u8(kSuppliers[s].contact),
                             u8(kSuppliers[s].phone), u8(kSuppliers[s].address),
                             money(m_supplierTotal[size_t(s)]), money(m_supplierOwed[size_t(s)])});
        // Only now are all payments known, so each receipt is written with its final owed and
        // repaid amounts.
        for (const Receipt& r : m_allReceipts)
            writeReceipt(r);
        m_receipts.flush();
        for (int g = 0; g < int(std::size(kGifts)); ++g)
            m_store.execute(
                QStringLiteral("INSERT INTO BM_JFSP (BM, MC, DW, KCSL, JF) VALUES (?, ?, ?, ?, ?)"),
                {u8(kGifts[g].code), u8(kGifts[g].name), u8(kGifts[g].unit),
                 number(20 + m_dice.below(40)), number(kGifts[g].points)});
    }

    Store& m_store;
    TenYearStudioSize m_size;
    Dice m_dice;
    StudioProgress m_progress;
    QDate m_first;
    int m_days;
    QDate m_today;
    QString m_dayText;
    QHash<QString, int> m_sequences;
    QHash<QChar, QChar> m_initials;
    QString m_walkInName;
    // Carried from one order to the next, since the second of a pair needs the swing of the first.
    int m_lineSwing = 0;

    std::vector<Product> m_products;
    std::vector<std::vector<int>> m_byCategory;
    // Indexes into m_products of the products with stock. Both this list and m_byCategory rely on
    // products never being removed or reordered.
    std::vector<int> m_tracked;
    QStringList m_packages;
    std::vector<Member> m_members;
    // Runs parallel to m_members, without the walk-in customer at the end, and must stay sorted
    // for memberFor.
    std::vector<int> m_joinDays;
    int m_walkIn = 0;
    std::vector<Order> m_orders;
    std::vector<Line> m_orderLines;
    std::vector<std::vector<Event>> m_events;
    std::vector<int> m_ordersPerDay, m_topUpsPerDay, m_redemptionsPerDay;
    std::vector<qint64> m_supplierTotal, m_supplierOwed;
    // Grows only, because m_openReceipts holds positions in it.
    std::vector<Receipt> m_allReceipts;
    std::vector<std::vector<int>> m_openReceipts; // of m_allReceipts, by supplier

    BulkRows m_lines, m_receipts, m_receiptLines, m_returnsOut, m_returnOutLines, m_counts,
        m_countLines, m_vouchers, m_voucherLines, m_payments, m_paymentLines, m_income, m_expense,
        m_topUps, m_redemptions, m_redemptionLines, m_salesReturns, m_salesReturnLines;
};

} // namespace

// Expects a store that prepareStore has filled, since the run reads the pinyin rows and updates
// the company row and customer "999". Everything happens in one transaction, and an exception
// during the run skips the commit. The counts come from the generator and are not read back from
// the store.
TenYearStudioCounts addTenYearStudio(Store& store, const TenYearStudioSize& size, QDate today,
                                     const QString& employeePassword, quint64 seed,
                                     const StudioProgress& progress)
{
    Transaction tx(store);
    Generator generator(store, size, today, seed, progress);
    const TenYearStudioCounts counts = generator.run(employeePassword);
    tx.commit();
    return counts;
}
