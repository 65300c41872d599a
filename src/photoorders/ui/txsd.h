#pragma once

#include "documents/ui/document_window.h"
#include "photoorders/photo_order.h"
#include "photoorders/photo_order_printing.h"
#include "photoorders/photo_order_stages.h"

class QDateEdit;
class QGroupBox;
class QLabel;

/// "照相取件单": the document frame with the photo order's header (the five
/// staff lists, the price level, quick add member), the package chooser and
/// dates above quick select, the member's balances in the toolbar, and the
/// bottom panel with the amounts, the points, the stage buttons, the
/// payments, the print buttons and the key legend. Its keys are added to
/// the frame's, which sees them before the controls do.
class Txsd : public DocumentWindow
{
    Q_OBJECT
public:
    Txsd(WindowHost& main, DocumentPickers pickers, QWidget* parent = nullptr);
    ~Txsd() override;

    PhotoOrderRules& rules() { return form().rules<PhotoOrderRules>(); }
    PhotoOrderStages& stages() { return *m_stages; }

    /// "新增[&A]" and F1.
    void newOrder();

protected:
    void arrangeHeader(HeaderBoxes& header) override;
    void arrangeProducts(ProductBoxes& products) override;
    void arrangeBottom(BottomBoxes& bottom) override;
    void headerShown() override;
    void approvalShown(bool approved) override;
    void newRequested() override;
    void deleteRequested() override;
    void designRequested() override;
    void printRequested() override;
    void quickSelectRequested(const QString& text) override;
    void productPickRequested() override;
    void counterpartPickRequested() override;
    void counterpartTyped(const QString& code) override;
    void approvalRequested(bool approve) override;
    bool documentKey(QKeyEvent* key, const KeyPlace& place) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildHeader();
    void buildProductBar();
    void buildBottom();
    void applyPermissions();
    void pickProduct();
    void addCustomer();
    /// The customer's boxes after a lookup: the walk-in's name editable.
    void customerShown(bool focusName);
    QComboBox* staffList(const char* column);
    QDateEdit* dateBox(const char* column);
    void refresh();
    void wireStages();
    void wirePrinting();
    /// The stage buttons and the lock of an approved order.
    void showStages(const StageButtons& buttons);
    /// Runs a stage action and shows the order as it then stands.
    void runStage(const std::function<bool()>& action);
    /// F4: the checkout of the next stage that is due.
    void collectNextDue();

    PhotoOrderStages* m_stages = nullptr;
    std::unique_ptr<PhotoOrderPrinting> m_printing;
    bool m_locked = false;           ///< SH not "F": the customer and the lines stay
    bool m_awaitingCheckout = false; ///< the shared checkout was opened by this window
    bool m_showing = false;
    bool m_pointsShown = false; ///< JF showed a value other than "0" once

    // The toolbar and the header.
    QLineEdit* m_balance = nullptr;
    QLineEdit* m_arrears = nullptr;
    QLineEdit* m_time = nullptr;
    QComboBox* m_priceLevel = nullptr;
    QPushButton* m_addCustomer = nullptr;
    QComboBox* m_photographer = nullptr;
    QComboBox* m_assistant = nullptr;
    QComboBox* m_makeup = nullptr;
    QComboBox* m_designer = nullptr;
    QList<QComboBox*> m_staff;
    // The product bar.
    QComboBox* m_packages = nullptr;
    QLineEdit* m_packageName = nullptr;
    QDateEdit* m_shootingDay = nullptr;
    QDateEdit* m_pickupDay = nullptr;
    QLineEdit* m_pickupTime = nullptr;
    // The bottom panel.
    QLabel* m_totalLabel = nullptr;
    QLineEdit* m_total = nullptr;
    QLabel* m_owedLabel = nullptr;
    QLineEdit* m_owed = nullptr;
    QLineEdit* m_points = nullptr;
    QPushButton* m_double = nullptr;
    QPushButton* m_halve = nullptr;
    QPushButton* m_appoint = nullptr;
    QPushButton* m_cancelAppointment = nullptr;
    QPushButton* m_shoot = nullptr;
    QPushButton* m_cancelShooting = nullptr;
    QPushButton* m_pickup = nullptr;
    QPushButton* m_reversePickup = nullptr;
    QPushButton* m_complete = nullptr;
    QPushButton* m_uncomplete = nullptr;
    QGroupBox* m_paid = nullptr;
    QLineEdit* m_appointmentPaid = nullptr;
    QLineEdit* m_shootingPaid = nullptr;
    QLineEdit* m_pickupPaid = nullptr;
    QLineEdit* m_repaid = nullptr;
    QLineEdit* m_method = nullptr;
    QPushButton* m_printOrder = nullptr;
    QPushButton* m_printProcess = nullptr;
    QPushButton* m_printAppointment = nullptr;
    QPushButton* m_printPickup = nullptr;
    QPushButton* m_printSettings = nullptr;
    QLabel* m_note = nullptr;
    QFrame* m_legend = nullptr;
};
