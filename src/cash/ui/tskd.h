#pragma once

#include "cash/settlement_documents.h"
#include "documents/ui/document_window.h"

class QCheckBox;

/// "收款单": the document frame over a member's open documents, with the
/// member's stored value ("TYE"), the cash received ("实收：") and the part
/// taken from the stored value ("预存抵扣：").
class Tskd : public DocumentWindow
{
    Q_OBJECT
public:
    Tskd(WindowHost& main, DocumentPickers pickers, QWidget* parent = nullptr);

    SettlementRules& rules() { return form().rules<SettlementRules>(); }

protected:
    void headerShown() override;
    void approvalShown(bool approved) override;

private:
    QLineEdit* m_storedValue = nullptr;
    QLineEdit* m_cash = nullptr;
    QLineEdit* m_fromStoredValue = nullptr;
    QCheckBox* m_useStoredValue = nullptr;
};
