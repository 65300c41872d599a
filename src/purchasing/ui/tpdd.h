/*
 * Declares a document window with one more button and check box; both pointers stay null until the
 * constructor body runs, after the base class is built.
 */
#pragma once

#include "documents/ui/document_window.h"
#include "purchasing/stock_take.h"

class QCheckBox;

/// "盘点单": the document frame with "生 成" and "含库存为零商品".
class Tpdd : public DocumentWindow
{
    Q_OBJECT
public:
    Tpdd(WindowHost& main, DocumentPickers pickers, QWidget* parent = nullptr);

protected:
    void arrangeHeader(HeaderBoxes& header) override;
    void approvalShown(bool approved) override;
    void headerShown() override;

private:
    QPushButton* m_generate = nullptr;
    QCheckBox* m_zeroStock = nullptr;
};
