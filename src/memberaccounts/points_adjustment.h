#pragma once

#include "foundation/decimal.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <array>

class Store;
class TDM_CS;
class UserDialogs;

/// The logic of the points adjustment dialog "积分修改" (`TJFXG`): an
/// employee holding the right "15" overwrites a member's total, redeemed
/// and remaining points; every adjustment is logged in `JF_XG` with the
/// figures before and after, under a number of the day and the employee.
class PointsAdjustment : public QObject
{
    Q_OBJECT
public:
    enum Figure { Total = 0, Redeemed = 1, Remaining = 2 };

    PointsAdjustment(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);

    /// The log number of the next adjustment by the employee on the day:
    /// "yyyyMMdd" + employee code + a five-digit sequence after the highest
    /// one already logged.
    static QString nextNumber(Store& store, const QDate& day, const QString& employeeCode);

    /// Starts an adjustment of the member: the number, today, and the
    /// member's figures both as "before" and as the new values. False after
    /// saying why (no right, no such member, a store error).
    bool open(const QString& memberCode);
    bool isOpen() const { return !m_memberCode.isEmpty(); }

    QString number() const { return m_number; }
    QDate date() const { return m_date; }
    QString memberCode() const { return m_memberCode; }
    QString memberName() const { return m_memberName; }
    Decimal before(Figure figure) const { return m_before[figure]; }
    Decimal after(Figure figure) const { return m_after[figure]; }

    /// Takes a typed new value; text that is no number is refused with a
    /// message and the value stays.
    bool setAfter(Figure figure, const QString& text);
    void setAfter(Figure figure, const Decimal& value) { m_after[figure] = value; }
    /// "清空积分": the three new values become 0.
    void clearPoints();

    /// "确 定": refuses figures where total − redeemed ≠ remaining; with no
    /// figure changed ends the adjustment writing nothing; else writes the
    /// log row and the member's three figures in one transaction, says
    /// "修改成功！" and emits adjusted(). A failure writes nothing.
    bool confirm();

signals:
    /// The member's points were changed; the member window reads its list again.
    void adjusted(const QString& memberCode);

private:
    bool mayChangePoints();

    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    QString m_number;
    QDate m_date;
    QString m_memberCode;
    QString m_memberName;
    std::array<Decimal, 3> m_before{};
    std::array<Decimal, 3> m_after{};
};
