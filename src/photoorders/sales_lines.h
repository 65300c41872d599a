#pragma once

#include "documents/document_form.h"
#include "foundation/decimal.h"

#include <optional>

/// What tells the sales lines of the photo order and of the sales return apart.
struct SalesLineOptions
{
    /// "XSD_MX" or "XTD_MX".
    QString lineTable;
    /// The line carries the stock-tracking flag and the area (SLHS, MJ).
    bool hasArea = true;
    /// How a filled line's unit price and amount are rounded.
    enum class FillRounding {
        Cents,   ///< the studio's cent rounding, a negative amount a further 0.01 lower
        HalfEven ///< to the nearest cent, a half cent to the even one; the amount the same
    } fillRounding = FillRounding::Cents;
    /// A typed discount is refused on a product that allows none.
    bool discountOnlyWhereAllowed = true;
    /// A line's cost is the product's purchase price JJ when its average
    /// cost CBJJ is 0; otherwise the line takes CBJJ alone.
    bool costFallsBackToPurchasePrice = true;
    /// The employee may change prices (right "14"): ZQDJ, ZK, DJ and JE are editable.
    bool mayChangePrices = true;
};

/// The line arithmetic of a sale, shared by the photo order and the sales
/// return: a line filled from a product at the customer's price level and
/// discount, the change rules of quantity, discount, unit price and amount,
/// the points of a line, and the header totals. The customer (member lookup,
/// price level, discount, balances) is window state kept here as well.
class SalesLineRules : public DocumentRules
{
public:
    explicit SalesLineRules(SalesLineOptions options);

    const SalesLineOptions& options() const { return m_options; }

    // --- Window state ---------------------------------------------------------
    /// "0" to "5": LSJ, SJ1 … SJ5. The walk-in customer always has 0.
    int priceLevel() const { return m_priceLevel; }
    /// The selector's text; anything but "0" to "5" leaves the level as it is.
    void setPriceLevel(const QString& level);
    /// The multiplier a new line gets when its product allows discount.
    Decimal customerDiscount() const { return m_customerDiscount; }
    Decimal storeDiscount() const { return m_storeDiscount; }
    Decimal yuanPerPoint() const { return m_yuanPerPoint; }
    /// The member's stored value and arrears ("账户余额：", "账户欠款：").
    Decimal balance() const { return m_balance; }
    Decimal arrears() const { return m_arrears; }
    /// The store-wide multiplier (TZK, null means 1) and the yuan per point
    /// (XJF) of BM_GSXX. A store error keeps what was read before.
    void readCompanySettings(DocumentForm& form);

    static bool isWalkIn(const QString& customerCode);
    bool isWalkIn(const DocumentForm& form) const;

    // --- The customer -----------------------------------------------------------
    struct CustomerLookup
    {
        enum class Result { NotFound, Found, Several } result = Result::NotFound;
        /// The matching members' codes when several.
        QStringList codes;
    };
    /// A code typed into the customer box and left: a fuzzy search over code,
    /// card number, name, initials and phone ("999" is looked up exactly).
    /// None: "您所输入的编码不存在！" and code and name cleared; several: the
    /// code is cleared and the caller opens the member picker on the text,
    /// then calls customerPicked().
    CustomerLookup customerEntered(DocumentForm& form, const QString& text);
    /// The member picker's choice, looked up exactly.
    CustomerLookup customerPicked(DocumentForm& form, const QString& code);
    /// The member read again by code: the customer discount (the lower of the
    /// store-wide and the member's own) and the balances.
    void loadMember(DocumentForm& form);
    /// The price level named by a member's JG ("原价" 0 … "售价五" 5), or nullopt.
    static std::optional<int> priceLevelOf(const QString& priceName);

    // --- Line arithmetic ----------------------------------------------------------
    /// Points of a line: the amount that earns points ÷ the product's rule
    /// when that is a number, else ÷ the yuan per point. A divisor of 0 earns
    /// no points. Nullopt when out of range.
    static std::optional<Decimal> linePoints(const Decimal& pointsAmount, const QString& rule,
                                             const Decimal& yuanPerPoint);

    // --- DocumentRules ---------------------------------------------------------------
    QList<GridColumn> lineColumns() const override;
    void fillLine(DocumentForm& form, int row, const QSqlRecord& product) override;
    bool lineEdited(DocumentForm& form, int row, const QString& field) override;
    /// A price, discount or amount typed over goes into the operations log.
    void lineTyped(DocumentForm& form, int row, const QString& field,
                   const QVariant& before) override;
    bool recomputeTotals(DocumentForm& form) override;

    /// Asked before a user's edit of a line cell is taken: a discount typed
    /// on a product that allows none is refused with "该商品不允许打折！".
    bool acceptsEdit(DocumentForm& form, int row, const QString& field, const QVariant& value);
    /// Puts acceptsEdit() in front of the grid's edits of the form's lines.
    void guardEdits(DocumentForm& form);

protected:
    /// The product's area (BM_SP.MJ) for the quantity rule.
    Decimal productArea(DocumentForm& form, const QString& code) const;
    void setMember(DocumentForm& form, const QSqlRecord& member);

private:
    /// Points of the line from its TJFJE and JFGZ.
    bool updatePoints(DocumentForm& form, int row);

    SalesLineOptions m_options;
    int m_priceLevel = 0;
    Decimal m_storeDiscount = Decimal::fromInt(1);
    Decimal m_customerDiscount = Decimal::fromInt(1);
    Decimal m_yuanPerPoint;
    Decimal m_balance;
    Decimal m_arrears;
    /// A fill whose arithmetic left the range; the totals then refuse the line.
    bool m_fillFailed = false;
};
