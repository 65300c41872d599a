#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class TDM_CS;
class UserDialogs;

/// The boxes of the company window, as texts.
struct CompanyValues
{
    QString companyName;         ///< GSMC
    QString phone;               ///< DH
    QString address;             ///< DZ
    QString defaultSupplier;     ///< MR_GHS
    QString defaultSupplierName; ///< MR_GHSMC
    QString defaultCustomer;     ///< MR_KH
    QString defaultCustomerName; ///< MR_KHMC
    QString pickupDays;          ///< QXTS
    QString pickupTime;          ///< QXSJ
    QString background;          ///< LOG, a file name in the program's folder
    QString backupFolder;        ///< BF
    QString pointsRule;          ///< XJF, yuan of spend per point
    QString discount;            ///< TZK, the store-wide multiplier
};

/// The logic of the company window "公司信息": the one `BM_GSXX` row with
/// the store-wide defaults, the checks of its boxes, the choosers, the save,
/// and the refresh of the main window when the window closes.
///
/// The window's two "..." buttons open the supplier and the member picker
/// with the caller tag "TGSXX"; this object receives their choice for that
/// tag while it lives, and puts it into the boxes of the button pressed last.
class CompanyInfo : public QObject
{
    Q_OBJECT
public:
    static QString callerTag() { return QStringLiteral("TGSXX"); }
    static QString fallbackPicture() { return QStringLiteral("image.jpg"); }

    CompanyInfo(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);

    /// Reads the row into the boxes: empty for no value, except the
    /// multiplier, which shows 1; the multiplier with two decimals.
    bool load();
    CompanyValues& values() { return m_values; }
    const CompanyValues& values() const { return m_values; }

    /// Leaving the default customer code box: a known member's name goes
    /// into the name box; an unknown code says "您所输入的编码不存在！" and
    /// empties both boxes (false: the code box takes the focus again). An
    /// empty code empties the name.
    bool leaveCustomerCode();
    /// The same for the default supplier, with `BM_GHS`.
    bool leaveSupplierCode();
    /// Leaving the points rule: a whole number from 0 to 10000 stays;
    /// anything else is refused with its message and the box becomes "1".
    bool leavePointsRule();
    /// Leaving the pickup days: a whole number, or nothing; anything else is
    /// refused and the box gets back the last accepted value.
    bool leavePickupDays();

    /// "..." beside a default: the picker's choice for "TGSXX" goes to this one.
    enum class Pick { None, Supplier, Customer };
    void beginPick(Pick target) { m_pick = target; }
    Pick pendingPick() const { return m_pick; }

    /// The background picture button: a picture file; only its name is kept.
    bool chooseBackground();
    /// The backup folder button: a folder, with a trailing separator.
    bool chooseBackupFolder();

    /// " 保 存": writes every box into the row and says "保存成功！    ". A
    /// points rule, multiplier or pickup days that is not a number gives the
    /// standard error box and stores nothing.
    bool save();

    /// Closing: the main window shows the stored row again (banner and
    /// background). `showCompany` re-reads the row there and tells whether
    /// its picture could be loaded; when not, `showPicture` gets the
    /// installation's "image.jpg" and "背景图片路径不正确  " is shown.
    void refreshMainWindow(const std::function<bool()>& showCompany,
                           const std::function<bool(const QString& path)>& showPicture);

signals:
    /// A picker's choice (or a lookup) changed the boxes.
    void valuesChanged();

private:
    void receive(const QVariantMap& row);
    std::optional<QString> nameOf(const QString& table, const QString& code, bool* failed);
    bool leaveCode(const QString& table, QString& code, QString& name);

    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    CompanyValues m_values;
    QString m_acceptedPickupDays;
    Pick m_pick = Pick::None;
};
