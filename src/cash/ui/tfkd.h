#pragma once

#include "cash/settlement_documents.h"
#include "documents/ui/document_window.h"

/// "付款单": the document frame over a supplier's open documents, with the
/// amount paid ("实付：") computed from the lines.
class Tfkd : public DocumentWindow
{
    Q_OBJECT
public:
    Tfkd(WindowHost& main, DocumentPickers pickers, QWidget* parent = nullptr);

    SettlementRules& rules() { return form().rules<SettlementRules>(); }

protected:
    void headerShown() override;
    void approvalShown(bool approved) override;

private:
    QLineEdit* m_paid = nullptr;
};
