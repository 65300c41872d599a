#pragma once

#include <QString>
#include <QStringList>
#include <optional>

/// The counterpart of a document: a supplier or a member, by code and name.
struct CounterpartSpec
{
    QString codeColumn; ///< header column of the code ("GHSBM")
    QString nameColumn; ///< header column of the name ("GHSMC")
    QString table;      ///< where codes are looked up ("BM_GHS")
};

/// The parameters that tell the document windows apart: one value per
/// document type, data rather than code.
struct DocumentType
{
    enum class OnNew {
        Nothing,         ///< no counterpart, or left as it is
        DefaultSupplier, ///< the company's MR_GHS / MR_GHSMC
        ClearCounterpart,
    };
    enum class CloseTest {
        UnsavedFlag, ///< ask when the document has unsaved work
        PendingEdit, ///< ask when the header or a line is being edited
    };

    QString windowClass;  ///< "Trkd"
    QString caption;      ///< "采购入库单"
    QString typeCode;     ///< "RKD", for the document numbers
    QString templateCode; ///< "rkd", for the print templates
    QString headerTable;  ///< "RKD_ZB"
    QString lineTable;    ///< "RKD_MX"
    std::optional<CounterpartSpec> counterpart;
    OnNew onNew = OnNew::Nothing;
    bool focusCounterpartOnNew = false;
    CloseTest closeTest = CloseTest::UnsavedFlag;
    /// The message of Save, Approve and Print without lines.
    QString noLinesMessage;
    /// Print asks only for the counterpart's name, with this message (empty:
    /// Print checks as Save does).
    QString printNameMessage;
    /// The line column whose emptiness in the first stored line marks a
    /// new document ("SPBM"; the vouchers test "ID").
    QString firstLineColumn = QStringLiteral("SPBM");
    /// Lines without a product code are dropped on save.
    bool dropLinesWithoutProduct = false;
    /// Ctrl+Up and Ctrl+Down step through the numbers.
    bool stepsNumbers = true;
    /// Approval checks the counterpart and the lines first (the stock-take does not).
    bool checksBeforeApproval = true;
    /// The header is posted and read again before the save (purchase documents, vouchers).
    bool rereadsHeaderOnSave = true;
    /// A line's product code that is not in BM_SP.
    QString productNotFoundMessage = QStringLiteral("您输入的编码不存！");
    /// Quick select that matches no product, and one whose search failed.
    QString quickSelectNoneMessage = QStringLiteral("您输入的编码不存！");
    QString quickSelectFailedMessage = QStringLiteral("您输入的编码不存！");
    /// Refusal of Delete while approved.
    QString deleteApprovedMessage = QStringLiteral("当前单据已“审核”不能删除！");
    /// "审核通过失败！" / "取消审核失败！" for the approval as a whole.
    QString approveFailedMessage = QStringLiteral("审核通过失败！");
    QString unapproveFailedMessage = QStringLiteral("取消审核失败！");
    /// The title of the approval's outcome messages, and whether a failed
    /// approval says so with the warning icon.
    QString approvalMessageTitle = QStringLiteral("提示");
    bool approvalFailureWarns = false;
    /// Columns of a stored header that only the document's own stage
    /// actions write (under the stored row's lock); a save leaves them as
    /// stored, so that a window that read them earlier never puts them back.
    QStringList stageColumns;
    /// Stored flags any of which ("T") refuses Delete.
    QStringList deleteRefusingFlags = {QStringLiteral("SH")};
};
