/*
 * Writes the master data of a demo studio, from company details, price lists and staff to 300
 * generated members, into a store. The fixed part comes from the constant tables, the members from
 * a random generator with a fixed seed and dates relative to `today`, so birthdays and
 * anniversaries fall near the day of the run. Everything happens in one transaction, and the order
 * counts: packages read names and prices back from the products inserted before them. The other
 * demo steps rely on some codes written here.
 */
#include "setup/demo_studio.h"

#include "foundation/decimal.h"
#include "foundation/lunar_calendar.h"
#include "foundation/password_hash.h"
#include "foundation/pinyin.h"
#include "foundation/store.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// The price and discount texts in the tables below must be valid decimals, since the parse result
// is dereferenced directly.
Decimal money(const char* text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}

// The lower bound belongs to the level and the upper one does not: 1000 points is "02", 999 still
// "01".
struct Level
{
    const char* code;
    const char* name;
    const char* discount;
    int from;
    int to; // 0: no upper bound
};

// The ranges join without gaps from 0 upwards, so the search in the member loop finds exactly one
// level for any number of points.
constexpr Level kLevels[] = {{"01", "普通会员", "1", 0, 1000},
                             {"02", "银卡会员", "0.95", 1000, 3000},
                             {"03", "金卡会员", "0.9", 3000, 8000},
                             {"04", "钻石会员", "0.85", 8000, 0}};

struct Category
{
    const char* code;
    const char* name;
    const char* pointsRule;
};

constexpr Category kCategories[] = {{"01", "摄影服务", "10"}, {"02", "相片冲印", "10"},
                                    {"021", "证件照", "10"},  {"03", "放大装裱", "10"},
                                    {"04", "相册相框", "10"}, {"05", "化妆造型", "20"}};

// Prices are kept as text so that values such as "0.3" become exact decimals rather than passing
// through floating point.
struct Product
{
    const char* code;
    const char* name;
    const char* category;
    const char* unit;
    const char* model;
    const char* area;
    bool stock;
    const char* cost;
    const char* retail;
    const char* price1;
    bool picture; // true: a picture file is made; false: the path points nowhere
};

// Codes are used elsewhere: the packages below refer to them, and the demo orders add some of them
// as extra lines.
constexpr Product kProducts[] = {
    {"01001", "婚纱摄影", "01", "套", "", "0", false, "0", "1999", "1899", false},
    {"01002", "儿童写真", "01", "套", "", "0", false, "0", "699", "650", false},
    {"01003", "全家福拍摄", "01", "次", "", "0", false, "0", "399", "380", false},
    {"01004", "外景拍摄", "01", "次", "", "0", false, "0", "800", "760", false},
    {"02001", "5寸照片冲印", "02", "张", "5寸", "0.0", false, "0.3", "2", "1.8", false},
    {"02002", "6寸照片冲印", "02", "张", "6寸", "0.0", false, "0.4", "3", "2.5", false},
    {"02003", "7寸照片冲印", "02", "张", "7寸", "0.0", false, "0.6", "5", "4.5", false},
    {"02101", "一寸证件照", "021", "版", "1寸", "0", false, "0.5", "25", "20", false},
    {"02102", "二寸证件照", "021", "版", "2寸", "0", false, "0.5", "30", "25", false},
    {"03001", "12寸放大", "03", "张", "12寸", "0.09", false, "8", "60", "55", false},
    {"03002", "24寸放大", "03", "张", "24寸", "0.36", false, "25", "180", "160", false},
    {"03003", "36寸放大", "03", "张", "36寸", "0.81", false, "50", "360", "320", false},
    {"03004", "水晶框装裱", "03", "个", "24寸", "0", true, "45", "260", "240", true},
    {"04001", "欧式相框", "04", "个", "16寸", "0", true, "35", "168", "150", true},
    {"04002", "实木相框", "04", "个", "12寸", "0", true, "28", "128", "118", false},
    {"04003", "婚纱相册", "04", "本", "12寸30页", "0", true, "120", "880", "800", true},
    {"04004", "儿童相册", "04", "本", "10寸20页", "0", true, "60", "380", "350", false},
    {"04005", "台历", "04", "本", "A5", "0", true, "15", "68", "60", true},
    {"05001", "新娘化妆", "05", "次", "", "0", false, "30", "300", "280", false},
    {"05002", "儿童造型", "05", "次", "", "0", false, "10", "80", "75", false},
};

// The product codes must exist in kProducts, because the row looked up for a line is used without
// a test.
struct Package
{
    const char* code;
    const char* name;
    QList<QPair<const char*, const char*>> lines; // product code, quantity
};

// Built once on the first call; QList allocates memory, so this table cannot be a constexpr array
// like the others.
const QList<Package>& packages()
{
    static const QList<Package> list{
        {"01", "婚纱摄影A套", {{"01001", "1"}, {"04003", "1"}, {"03002", "2"}, {"05001", "1"}}},
        {"02", "儿童写真套系", {{"01002", "1"}, {"04004", "1"}, {"03001", "2"}, {"05002", "1"}}},
        {"03", "证件照套餐", {{"02101", "1"}, {"02102", "1"}}},
    };
    return list;
}

const char* const kSurnames[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴",
                                 "徐", "孙", "胡", "朱", "高", "林", "何", "郭", "马", "罗",
                                 "梁", "宋", "郑", "谢", "韩", "唐", "冯", "于", "董", "萧"};
const char* const kGiven[] = {"伟",   "芳",   "娜",   "敏",   "静",   "丽",   "强",   "磊",
                              "洋",   "艳",   "勇",   "军",   "杰",   "娟",   "涛",   "明",
                              "超",   "秀英", "霞",   "平",   "刚",   "桂英", "晓燕", "文静",
                              "雪梅", "思远", "子涵", "欣怡", "浩然", "雨轩", "佳琪", "梓萱"};

void makeProductPicture(const QString& path, const QString& name, const QColor& colour)
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(colour.lighter(170));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(130), 8));
    // The frame is centred: 30 + 260 leaves 30 of the 320 pixels on the right, and 24 + 192 leaves
    // 24 of the 240 below.
    p.drawRect(QRectF(30, 24, 260, 192));
    p.setPen(colour.darker(180));
    QFont font(QStringLiteral("黑体"));
    font.setPixelSize(28);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, name);
    // Painting has to be finished before the image is saved.
    p.end();
    image.save(path, "JPG", 88);
}

// A day in the year of `around` (or a neighbour) whose month and day fall
// `offset` days after `around`.
QDate birthdayIn(QDate around, int offset, int age)
{
    const QDate day = around.addDays(offset);
    // The year is taken from the shifted day, which matters around New Year: 28 December 2024 plus
    // 10 days at age 30 gives 7 January 1995.
    QDate birth(day.year() - age, day.month(), day.day());
    // Happens when the target day is 29 February and the birth year is no leap year: 29 February
    // 2024 at age 30 becomes 28 February 1994.
    if (!birth.isValid()) // 29 February
        birth = QDate(day.year() - age, day.month(), 28);
    return birth;
}

// A stored lunar birthday (the lunar month and day as a date's month and
// day) that falls `offset` days after `around`; a lunar day with no solar
// counterpart (month 2, day 30) moves on to the next day.
QDate lunarBirthdayIn(QDate around, int offset, int age)
{
    // Three tries are enough: in a common year lunar 2/29 and 2/30 are both impossible as dates,
    // and the day after them starts a new lunar month. Other months hold all 30 days a lunar month
    // can have.
    for (int step = 0; step < 3; ++step) {
        const LunarDate lunar = LunarDate::unpack(SolarToLunar(around.addDays(offset + step)));
        const QDate stored(around.year() - age, lunar.month, lunar.day);
        if (stored.isValid())
            return stored;
    }
    return QDate();
}

} // namespace

QString demoStudioName()
{
    return QStringLiteral("青禾婚纱摄影");
}

void addDemoStudio(Store& store, QDate today, const QString& picturesFolder,
                   const QString& employeePassword)
{
    // The seed makes repeated runs draw the same sequence. Adding, removing or moving a draw below
    // changes the members generated after it.
    QRandomGenerator random(20241118);
    Transaction tx(store);

    // Looks up the initial of one character at a time in BM_JP, so that table must be filled
    // beforehand; a character without an entry yields no value.
    const auto initials = [&store](const QString& text) {
        return PinyinInitials(text, [&store](QChar c) -> std::optional<QChar> {
            const QString jp =
                store.scalar(QStringLiteral("SELECT JP FROM BM_JP WHERE MC = ?"), {QString(c)})
                    .toString();
            return jp.isEmpty() ? std::nullopt : std::optional<QChar>(jp.at(0));
        });
    };

    // An update without a condition: the company row has to exist already, and nothing is inserted
    // if it does not.
    store.execute(QStringLiteral("UPDATE BM_GSXX SET GSMC = ?, DH = ?, DZ = ?"),
                  {demoStudioName(), u8("0571-88886666"), u8("杭州市西湖区文三路88号")});

    for (const Level& level : kLevels)
        store.execute(
            QStringLiteral("INSERT INTO BM_KHJB (BM, MC, ZK, QJF, ZJF) VALUES (?, ?, ?, ?, ?)"),
            {u8(level.code), u8(level.name), dbValue(money(level.discount)), level.from, level.to});

    for (const Category& category : kCategories)
        store.execute(QStringLiteral("INSERT INTO BM_SPLB (BM, MC, JFGZ) VALUES (?, ?, ?)"),
                      {u8(category.code), u8(category.name), u8(category.pointsRule)});

    const QColor colours[] = {QColor(0x2f, 0x6b, 0x4f), QColor(0x8a, 0x4f, 0x7d),
                              QColor(0x3b, 0x5b, 0x92), QColor(0xa0, 0x6b, 0x2f)};
    int pictureIndex = 0;
    for (const Product& product : kProducts) {
        QString pointsRule;
        // Codes are compared as a whole, so a product of "021" takes that category's own rule and
        // not the one of "02".
        for (const Category& category : kCategories)
            if (qstrcmp(category.code, product.category) == 0)
                pointsRule = u8(category.pointsRule);
        QString picture;
        if (!picturesFolder.isEmpty()) {
            picture = QDir(picturesFolder).filePath(u8(product.code) + QStringLiteral(".jpg"));
            // The index moves on only for products that get a picture, so their four pictures use
            // the four colours in turn.
            if (product.picture)
                makeProductPicture(picture, u8(product.name), colours[pictureIndex++ % 4]);
        }
        const Decimal retail = money(product.retail);
        const Decimal price1 = money(product.price1);
        // Placeholders and values are matched by position, so columns and list must change
        // together. price1 is bound five times, for SJ1 to SJ5. Stock starts at zero even for
        // tracked products; the demo purchase receipt fills it. The bar code is "69" and the code
        // padded to 11 digits: 01001 gives 6900000001001.
        store.execute(
            QStringLiteral(
                "INSERT INTO BM_SP (BM, MC, MJ, SLHS, TXM, XH, DW, SCCJ, BZ, TDZ, TJF, KCSL, "
                "CBJJ, KCJE, JJ, LSJ, SJ1, SJ2, SJ3, SJ4, SJ5, JP, LB, JFGZ, TP) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, '', '', ?, ?, 0, 0, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?)"),
            {u8(product.code),
             u8(product.name),
             dbValue(money(product.area)),
             product.stock,
             QStringLiteral("69%1").arg(u8(product.code).rightJustified(11, u'0')),
             u8(product.model),
             u8(product.unit),
             true,
             true,
             dbValue(money(product.cost)),
             dbValue(retail),
             dbValue(price1),
             dbValue(price1),
             dbValue(price1),
             dbValue(price1),
             dbValue(price1),
             initials(u8(product.name)),
             u8(product.category),
             pointsRule,
             picture});
    }

    for (const Package& package : packages()) {
        store.execute(QStringLiteral("INSERT INTO BM_TXLB (BM, MC) VALUES (?, ?)"),
                      {u8(package.code), u8(package.name)});
        for (const auto& [code, quantity] : package.lines) {
            // Name and retail price are copied from the product as stored, so a package line
            // starts with the price in kProducts.
            const auto product = store.firstRow(
                QStringLiteral("SELECT MC, LSJ FROM BM_SP WHERE BM = ?"), {u8(code)});
            store.execute(
                QStringLiteral("INSERT INTO BM_TX (BM, MC, SL, DJ, LB) VALUES (?, ?, ?, ?, ?)"),
                {u8(code), product->value(0), dbValue(money(quantity)),
                 dbValue(Decimal::fromVariant(product->value(1))), u8(package.code)});
        }
    }

    // Employees: a manager with every right, a photographer and a receptionist
    // whose menus are restricted.
    struct Employee
    {
        const char *code, *name, *login, *department, *qx1, *qx2, *qx3, *qx4, *other;
    };
    // The other demo steps log in with employee 001's code, name and last permission list written
    // out again, so a change here has to be made there too.
    const Employee employees[] = {
        {"001", "张经理", "zhang", "管理部", "", "", "", "", "QX-10,11,12,13,14,15,16,17,18,"},
        {"002", "李摄影", "li", "摄影部", "null", "215,216,229,230,", "310,", "417,418,", "QX-"},
        {"003", "王前台", "wang", "前台", "114,", "214,215,216,217,226,227,229,230,231,",
         "310,318,324,", "410,417,418,422,", "QX-16,18,"},
    };
    // All employees start with the same password, stored as a hash. The phone number ends in the
    // padded code: 001 gives 13805710001.
    for (const Employee& e : employees)
        store.execute(
            QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC, MM, ZW, DH, QX1, QX2, QX3, QX4, QXQT) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {u8(e.code), u8(e.name), u8(e.login), PasswordHash::hash(employeePassword),
             u8(e.department), QStringLiteral("1380571%1").arg(u8(e.code).rightJustified(4, u'0')),
             u8(e.qx1), u8(e.qx2), u8(e.qx3), u8(e.qx4), u8(e.other)});

    // The demo purchase receipt and payment voucher name this supplier by its code 002.
    store.execute(QStringLiteral("INSERT INTO BM_GHS (BM, MC, LXR, DH, DZ, LJJE, ZHQK) VALUES "
                                 "(?, ?, ?, ?, ?, 0, 0)"),
                  {u8("002"), u8("广州影像器材有限公司"), u8("陈先生"), u8("020-83336666"),
                   u8("广州市越秀区")});
    store.execute(
        QStringLiteral("INSERT INTO BM_GHS (BM, MC, LXR, DH, DZ, LJJE, ZHQK) VALUES "
                       "(?, ?, ?, ?, ?, 0, 0)"),
        {u8("003"), u8("杭州相册制品厂"), u8("周女士"), u8("0571-86661234"), u8("杭州市余杭区")});

    const std::pair<const char*, bool> items[] = {{"房租", true},
                                                  {"水电费", true},
                                                  {"员工工资", true},
                                                  {"废品收入", false},
                                                  {"场地出租", false}};
    // Numbers the items in table order, padded to two digits: "01" to "05".
    int itemNo = 1;
    for (const auto& [name, expense] : items)
        store.execute(
            QStringLiteral("INSERT INTO BM_XM (BM, MC, SZ) VALUES (?, ?, ?)"),
            {QStringLiteral("%1").arg(itemNo++, 2, 10, QLatin1Char('0')), u8(name), expense});

    // Points come before stock in these tuples, but the insert below binds stock first. The points
    // of 01 and 02 add up to the 800 the demo redemption looks for.
    const std::tuple<const char*, const char*, const char*, int, int> gifts[] = {
        {"01", "水晶相框", "个", 500, 20},
        {"02", "精美台历", "本", 300, 50},
        {"03", "U盘", "个", 800, 10}};
    for (const auto& [code, name, unit, points, stock] : gifts)
        store.execute(
            QStringLiteral("INSERT INTO BM_JFSP (BM, MC, DW, KCSL, JF) VALUES (?, ?, ?, ?, ?)"),
            {u8(code), u8(name), u8(unit), stock, points});

    // Members.
    const int memberCount = 300;
    for (int i = 1; i <= memberCount; ++i) {
        const QString name = QString(u8(kSurnames[random.bounded(int(std::size(kSurnames)))]) +
                                     u8(kGiven[random.bounded(int(std::size(kGiven)))]));
        const bool female = random.bounded(100) < 60;
        // Ages run from 20 to 59, as the upper bound of a draw is excluded.
        const int age = 20 + random.bounded(40);

        QVariant solar, lunar, wedding;
        // Drawn for all members but used only if neither birthday rule below applies: below 55
        // means a solar birthday, 55 to 89 a lunar one, and 90 or more none.
        const int kind = random.bounded(100);
        // For the rest, the else-if computes its lunar day before testing i % 15 == 7, so it uses
        // up a random number for members who do not take that branch too.
        if (i % 15 == 0) // a birthday in the coming two weeks
            solar = birthdayIn(today, random.bounded(14), age);
        else if (const QDate day = lunarBirthdayIn(today, random.bounded(14), age);
                 i % 15 == 7 && day.isValid()) // a lunar birthday in the coming two weeks
            lunar = day;
        else if (kind < 55)
            solar = birthdayIn(today, random.bounded(365), age);
        else if (kind < 90) // lunar month and day, stored as a date of those numbers
            lunar = QDate(today.year() - age, 1 + random.bounded(12), 1 + random.bounded(29));
        // birthdayIn() serves for anniversaries here, with 1 to 10 years of marriage in place of
        // an age.
        if (i % 20 == 0) // married some years ago, anniversary in the coming two weeks
            wedding = birthdayIn(today, random.bounded(14), 1 + random.bounded(10));
        else if (i % 37 == 0) // getting married in the coming two weeks
            wedding = today.addDays(random.bounded(14));
        else if (random.bounded(100) < 20)
            wedding = today.addDays(-random.bounded(3650));

        // About three in ten members have no points; the others get up to 9499.
        const int points = random.bounded(100) < 30 ? 0 : random.bounded(9500);
        // Only members above 600 points have redeemed some, and less than half: with 601 points at
        // most 299, so the remainder stays positive.
        const int redeemed =
            points > 600 && random.bounded(100) < 30 ? random.bounded(points / 2) : 0;
        // The level follows from the points collected in total, not from what is left after
        // redeeming.
        const Level* level = &kLevels[0];
        for (const Level& l : kLevels)
            if (points >= l.from && (l.to == 0 || points < l.to))
                level = &l;
        // Spending matches the points at ten to one: 120 points give 1200 to 1209.
        const Decimal spend = Decimal::fromInt(points * 10 + random.bounded(10));
        // About one member in five has stored value, in hundreds from 100 to 3000. The demo orders
        // look for members with at least 1000.
        const Decimal balance =
            random.bounded(100) < 20 ? Decimal::fromInt(100 * (1 + random.bounded(30))) : Decimal();
        const QDate joined = today.addDays(-random.bounded(1100) - 1);
        // Members without points have no last visit. The null carries the date type, so the column
        // is bound as an empty date and not as an untyped value.
        const QVariant lastVisit = points > 0 ? QVariant(today.addDays(-random.bounded(420)))
                                              : QVariant(QMetaType::fromType<QDate>());

        // ZJF, DXJF and SYJF have to agree: collected, redeemed and the difference of the two. The
        // literal zeros leave members without debts until documents create some. Numbers are
        // padded to four digits, "0001" to "0300", and the demo top-ups pick members by them.
        store.execute(
            QStringLiteral(
                "INSERT INTO BM_KH (BM, MC, KH, LJ, XB, DH, SR, SRBAK, HQ, DZ, JB, JG, ZK, ZJF, "
                "DXJF, SYJF, LJXF, ZHYE, ZHQK, JSRJF, JP, RQ, ZJRQ, TSJ, QF) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, "
                "?)"),
            {QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')),
             name,
             QStringLiteral("8800%1").arg(i, 4, 10, QLatin1Char('0')),
             QString::number(age),
             female ? u8("女") : u8("男"),
             QStringLiteral("13%1").arg(random.bounded(100000000, 999999999)),
             solar.isValid() ? solar : QVariant(QMetaType::fromType<QDate>()),
             lunar.isValid() ? lunar : QVariant(QMetaType::fromType<QDate>()),
             wedding.isValid() ? wedding : QVariant(QMetaType::fromType<QDate>()),
             QString(u8("杭州市") + u8(i % 3 == 0 ? "西湖区" : (i % 3 == 1 ? "拱墅区" : "上城区"))),
             u8(level->name),
             i % 9 == 0 ? u8("售价一") : u8("原价"),
             dbValue(money(level->discount)),
             points,
             redeemed,
             points - redeemed,
             dbValue(spend),
             dbValue(balance),
             initials(name),
             joined,
             lastVisit,
             random.bounded(100) < 85,
             false});
    }
    // An exception anywhere above leaves before this line, and none of the rows are kept.
    tx.commit();
}
