/*
 * Keeps the company window's values as text between the BM_GSXX table and the boxes. load fills
 * them, the leave methods check or complete single boxes, and the choosers and picker callbacks
 * replace values, with valuesChanged announcing the new contents. save does not rely on the leave
 * checks: it parses the numeric texts itself before it writes. A picker's choice is taken only
 * after beginPick has named its target.
 */
#include "masterdata/company_info.h"

#include "masterdata/supplier_picker.h"

#include "foundation/data_module.h"
#include "foundation/decimal.h"
#include "foundation/user_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>

namespace {

const QString kTitle = QStringLiteral("提示");

// Accepts the digits 0 to 9 only, so a sign, a decimal point, a space or an empty text gives
// false. Length is not limited here; callers trim the text first and check the range themselves.
bool isWholeNumber(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// NULL and blank values become an empty text. A stored value that Decimal cannot convert is
// returned as it stands, so one odd value does not make the whole load fail.
QString decimalText(const QVariant& stored)
{
    if (stored.isNull() || stored.toString().trimmed().isEmpty())
        return {};
    try {
        return Decimal::fromVariant(stored).toString();
    } catch (const std::exception&) {
        return stored.toString();
    }
}

QString notANumber(const QString& text)
{
    return QStringLiteral("“%1”不是有效的数值！").arg(text);
}

} // namespace

CompanyInfo::CompanyInfo(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs)
{
    // The member picker and the supplier picker both know this window as "TGSXX".
    m_dm.pickerCallers().connect(callerTag(), this,
                                 [this](const QVariantMap& row) { receive(row); });
    m_dm.pickerCallers().connect(SupplierPicker::pickerName(), callerTag(), this,
                                 [this](const QVariantMap& row) { receive(row); });
}

bool CompanyInfo::load()
{
    m_values = CompanyValues();
    std::optional<QSqlRecord> row;
    try {
        row = m_dm.store().firstRow(
            QStringLiteral("SELECT GSMC, DH, DZ, MR_GHS, MR_GHSMC, MR_KH, MR_KHMC, QXTS, QXSJ, "
                           "LOG, BF, XJF, TZK FROM BM_GSXX"));
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        return false;
    }
    // The multiplier stays 1 when the table has no row, when TZK is empty and when its text does
    // not parse.
    Decimal discount = Decimal::fromInt(1);
    if (row) {
        m_values.companyName = textOf(*row, "GSMC");
        m_values.phone = textOf(*row, "DH");
        m_values.address = textOf(*row, "DZ");
        m_values.defaultSupplier = textOf(*row, "MR_GHS");
        m_values.defaultSupplierName = textOf(*row, "MR_GHSMC");
        m_values.defaultCustomer = textOf(*row, "MR_KH");
        m_values.defaultCustomerName = textOf(*row, "MR_KHMC");
        // NULL is tested first because toLongLong would turn it into 0, and the box would show "0"
        // days instead of nothing.
        m_values.pickupDays =
            row->value(QStringLiteral("QXTS")).isNull()
                ? QString()
                : QString::number(row->value(QStringLiteral("QXTS")).toLongLong());
        m_values.pickupTime = textOf(*row, "QXSJ");
        m_values.background = textOf(*row, "LOG");
        m_values.backupFolder = textOf(*row, "BF");
        m_values.pointsRule = decimalText(row->value(QStringLiteral("XJF")));
        const QString stored = decimalText(row->value(QStringLiteral("TZK")));
        if (!stored.isEmpty())
            discount = Decimal::parse(stored).value_or(discount);
    }
    m_values.discount = discount.format(QStringLiteral("0.00"));
    // Gives leavePickupDays a value to fall back on before the user has had any entry accepted.
    m_acceptedPickupDays = m_values.pickupDays;
    emit valuesChanged();
    return true;
}

// An empty result has two meanings, and failed tells them apart: false means that no row has this
// code, true that the query threw and its error has already been shown. The code is bound as a
// parameter; only the table name becomes part of the SQL text.
std::optional<QString> CompanyInfo::nameOf(const QString& table, const QString& code, bool* failed)
{
    *failed = false;
    try {
        // The table is one of the two program constants the callers pass.
        const auto row = m_dm.store().firstRow(
            QStringLiteral("SELECT MC FROM %1 WHERE BM = ?").arg(table), {code});
        if (!row)
            return std::nullopt;
        return textOf(*row, "MC");
    } catch (const StoreError& e) {
        *failed = true;
        m_dialogs.error(e.message());
        return std::nullopt;
    }
}

// Shared by both code boxes. code and name refer to fields of m_values, so assigning to them
// changes the window's values directly.
bool CompanyInfo::leaveCode(const QString& table, QString& code, QString& name)
{
    if (code.isEmpty()) {
        // No default: no name beside it either.
        name.clear();
        emit valuesChanged();
        return true;
    }
    bool failed = false;
    const auto found = nameOf(table, code, &failed);
    // Must come before the test of found: a failed query leaves found empty as well, and would
    // otherwise be reported as an unknown code and clear both boxes.
    if (failed)
        return true; // the store's error has been shown; the boxes stay
    if (found) {
        name = *found;
        emit valuesChanged();
        return true;
    }
    m_dialogs.message(QStringLiteral("您所输入的编码不存在！"), kTitle, UserDialogs::Icon::Warning);
    code.clear();
    name.clear();
    emit valuesChanged();
    return false;
}

bool CompanyInfo::leaveCustomerCode()
{
    return leaveCode(QStringLiteral("BM_KH"), m_values.defaultCustomer,
                     m_values.defaultCustomerName);
}

bool CompanyInfo::leaveSupplierCode()
{
    return leaveCode(QStringLiteral("BM_GHS"), m_values.defaultSupplier,
                     m_values.defaultSupplierName);
}

bool CompanyInfo::leavePointsRule()
{
    const QString text = m_values.pointsRule.trimmed();
    // The length test guards toInt, which returns 0 on overflow and would let a very long number
    // pass as small. "10000" passes, "10001" fails by value, and "000001" fails by its length.
    if (isWholeNumber(text) && text.size() <= 5 && text.toInt() <= 10000)
        return true;
    m_dialogs.message(QStringLiteral("“消费多少元积一分”请输入0至10000之间的整数！"), kTitle,
                      UserDialogs::Icon::Warning);
    m_values.pointsRule = QStringLiteral("1");
    emit valuesChanged();
    return false;
}

bool CompanyInfo::leavePickupDays()
{
    const QString text = m_values.pickupDays.trimmed();
    bool ok = text.isEmpty();
    // The digit test refuses signs, which toInt alone would accept; toInt then clears ok for
    // digits beyond the int range, such as "2147483648".
    if (!ok && isWholeNumber(text))
        text.toInt(&ok);
    if (ok) {
        m_acceptedPickupDays = m_values.pickupDays;
        return true;
    }
    m_dialogs.message(QStringLiteral("“取相天数”请输入整数！"), kTitle, UserDialogs::Icon::Warning);
    m_values.pickupDays = m_acceptedPickupDays;
    emit valuesChanged();
    return false;
}

bool CompanyInfo::chooseBackground()
{
    const QString path =
        m_dialogs.chooseOpenFile(QStringLiteral("背景图文件"), QDir::currentPath(),
                                 QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp *.png *.gif)"));
    if (path.isEmpty())
        return false;
    // The main window looks for it in the program's folder.
    m_values.background = QFileInfo(path).fileName();
    emit valuesChanged();
    return true;
}

bool CompanyInfo::chooseBackupFolder()
{
    QString folder =
        m_dialogs.chooseFolder(QStringLiteral("请指定存放位置"), m_dm.context().folder.path());
    if (folder.isEmpty())
        return false;
    // On Windows "D:/backup" becomes "D:\backup\", while a drive root such as "D:\" already ends
    // with the separator and gets no second one.
    folder = QDir::toNativeSeparators(folder);
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    m_values.backupFolder = folder;
    emit valuesChanged();
    return true;
}

bool CompanyInfo::save()
{
    // The numeric texts are all parsed before the transaction opens, so a bad one ends the save
    // before the database is touched.
    const auto pointsRule = Decimal::parse(m_values.pointsRule);
    if (!pointsRule) {
        m_dialogs.error(notANumber(m_values.pointsRule));
        return false;
    }
    const auto discount = Decimal::parse(m_values.discount);
    if (!discount) {
        m_dialogs.error(notANumber(m_values.discount));
        return false;
    }
    // A null of type int: an empty box is stored as NULL in QXTS, which load turns back into an
    // empty text.
    QVariant pickupDays(QMetaType::fromType<int>());
    if (const QString days = m_values.pickupDays.trimmed(); !days.isEmpty()) {
        bool ok = false;
        const int n = days.toInt(&ok);
        if (!ok) {
            m_dialogs.error(notANumber(m_values.pickupDays));
            return false;
        }
        pickupDays = n;
    }
    // The placeholders are positional, so this order must match the column order of both the
    // UPDATE and the INSERT below. A new column has to be added in all three places.
    const QVariantList params{m_values.companyName,
                              m_values.phone,
                              m_values.address,
                              m_values.defaultSupplier,
                              m_values.defaultSupplierName,
                              m_values.defaultCustomer,
                              m_values.defaultCustomerName,
                              pickupDays,
                              m_values.pickupTime,
                              m_values.background,
                              m_values.backupFolder,
                              dbValue(*pointsRule),
                              dbValue(*discount)};
    try {
        // The UPDATE and the INSERT that may follow share one transaction; an exception from
        // either skips the commit.
        Transaction tx(m_dm.store());
        // There is no WHERE because the table is meant to hold a single row. The returned count
        // decides whether the INSERT is needed.
        const int changed = m_dm.store().execute(
            QStringLiteral("UPDATE BM_GSXX SET GSMC = ?, DH = ?, DZ = ?, MR_GHS = ?, MR_GHSMC = ?, "
                           "MR_KH = ?, MR_KHMC = ?, QXTS = ?, QXSJ = ?, LOG = ?, BF = ?, XJF = ?, "
                           "TZK = ?"),
            params);
        // The row belongs to every prepared store; a store that lost it gets it back.
        if (changed == 0)
            m_dm.store().execute(
                QStringLiteral("INSERT INTO BM_GSXX (GSMC, DH, DZ, MR_GHS, MR_GHSMC, MR_KH, "
                               "MR_KHMC, QXTS, QXSJ, LOG, BF, XJF, TZK) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                params);
        tx.commit();
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        return false;
    }
    m_dialogs.message(QStringLiteral("保存成功！    "), kTitle, UserDialogs::Icon::Information);
    return true;
}

void CompanyInfo::refreshMainWindow(const std::function<bool()>& showCompany,
                                    const std::function<bool(const QString&)>& showPicture)
{
    if (showCompany())
        return;
    // The result of showPicture is not looked at: the message concerns the configured picture and
    // appears whether or not the fallback could be shown.
    showPicture(m_dm.context().folder.filePath(fallbackPicture()));
    m_dialogs.message(QStringLiteral("背景图片路径不正确  "), kTitle,
                      UserDialogs::Icon::Information);
}

// Both connections made in the constructor end here, and the row does not say which button it
// answers; m_pick, set through beginPick, decides that.
void CompanyInfo::receive(const QVariantMap& row)
{
    const QString code = row.value(QStringLiteral("BM")).toString();
    const QString name = row.value(QStringLiteral("MC")).toString();
    switch (m_pick) {
    case Pick::Supplier:
        m_values.defaultSupplier = code;
        m_values.defaultSupplierName = name;
        break;
    case Pick::Customer:
        m_values.defaultCustomer = code;
        m_values.defaultCustomerName = name;
        break;
    case Pick::None:
        return; // no "..." was pressed: not ours to take
    }
    // Each beginPick is good for one choice: a further row arriving without a new one meets the
    // None case and changes nothing.
    m_pick = Pick::None;
    emit valuesChanged();
}
