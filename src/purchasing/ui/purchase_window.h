#pragma once

#include "documents/ui/document_window.h"
#include "purchasing/purchase_documents.h"

/// The purchase receipt `Trkd` and the purchase return `Tthd`: the document
/// frame with the four amount boxes.
class PurchaseWindow : public DocumentWindow
{
    Q_OBJECT
public:
    PurchaseWindow(WindowHost& main, PurchaseRules::Kind kind, DocumentPickers pickers,
                   QWidget* parent = nullptr);

    PurchaseRules& rules() { return form().rules<PurchaseRules>(); }

protected:
    void headerShown() override;
    void approvalShown(bool approved) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPaid();

    QLineEdit* m_total = nullptr;
    QLineEdit* m_paid = nullptr;
    QLineEdit* m_owed = nullptr;
    QLineEdit* m_repaid = nullptr;
    QString m_paidTyped; ///< the paid box's last text that was taken
};

/// "采购入库单".
class Trkd : public PurchaseWindow
{
    Q_OBJECT
public:
    Trkd(WindowHost& main, DocumentPickers pickers, QWidget* parent = nullptr)
        : PurchaseWindow(main, PurchaseRules::Kind::Receipt, std::move(pickers), parent)
    {
    }
};

/// "采购退货单".
class Tthd : public PurchaseWindow
{
    Q_OBJECT
public:
    Tthd(WindowHost& main, DocumentPickers pickers, QWidget* parent = nullptr)
        : PurchaseWindow(main, PurchaseRules::Kind::Return, std::move(pickers), parent)
    {
    }
};
