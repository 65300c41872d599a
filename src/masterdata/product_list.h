#pragma once

#include "masterdata/category_tree.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class Progress;
class ReportDataset;
class RowFilterModel;
class RowTableModel;
class TDM_CS;
class UserDialogs;

/// The products of the product window "商品资料" (and of the product picker):
/// the rows of the category chosen in the tree, the "过滤：" text over them,
/// new products with their proposed code and defaults, deletions refused
/// while document lines use the product, the row copy and paste, the clear
/// guarded by the right "13", the pinyin initials, print and export.
///
/// Rows are written as they are left (or by save()); a deletion at once.
class ProductList : public QObject
{
    Q_OBJECT
public:
    /// The columns of the product window, or the narrower ones of the picker.
    enum class Layout { ProductWindow, Picker };

    ProductList(TDM_CS& dataModule, UserDialogs& dialogs, Layout layout, QObject* parent = nullptr);
    ~ProductList() override;

    RowTableModel& rows() { return *m_rows; }
    RowFilterModel& shown() { return *m_shown; }
    Layout layout() const { return m_layout; }

    /// Whether rows may be edited, added and deleted (the picker allows it to
    /// the administrator only). Takes effect at the next open().
    void setEditable(bool on) { m_editable = on; }
    bool isEditable() const { return m_editable; }

    /// Reads the categories, empties the filter and lists the products of
    /// the root. Throws StoreError.
    void open();
    const QList<ProductCategory>& categories() const { return m_categories; }

    /// Lists the products whose category begins with the code (every product
    /// with a category for the root, nullopt), in code order, and remembers
    /// the category's points rule. What is not yet written is written first;
    /// when that fails the user is told and nothing changes (false).
    bool selectCategory(const std::optional<QString>& code);
    const std::optional<QString>& selectedCategory() const { return m_category; }
    const QString& selectedPointsRule() const { return m_pointsRule; }

    /// Shows only the rows whose code, name or pinyin initials contain the text.
    void setFilterText(const QString& text);
    /// "共有" N "行商品": the rows shown.
    int shownCount() const;

    /// Appends a product to the selected category: "请选择类别！" for the
    /// root. The product window proposes the code and sets the defaults of a
    /// new product; the picker presets the category only. The new row's
    /// number, or -1.
    int insertProduct();
    /// Deletes the current product at once, unless a purchase receipt, photo
    /// order or stock-take line uses it ("当前商品在入库单使用过，无法删除！" …).
    bool deleteCurrent();
    /// "保存[&S]".
    bool save();
    /// The close question; false keeps the window open.
    bool confirmClose();

    /// "简拼[&J]": after "您确定要重新生成简拼吗？", JP := the pinyin
    /// initials of MC for every row shown, with the progress window. The
    /// changes are pending until saved. False when nothing was done.
    bool regenerateInitials(Progress& progress);
    /// "打印[&P]": the rows shown as a ruled table (A4, portrait, left aligned).
    void print(const QString& title);
    /// The rows shown as a table print reads them: visible columns, titles as labels.
    ReportDataset shownDataset() const;
    /// "导出[&O]": the rows shown into a workbook (needs the right "18").
    bool exportRows(const QString& title);

    /// "整行复制": remembers the current product's code.
    void copyCurrentRow();
    bool canPaste() const { return !m_copiedCode.isEmpty(); }
    const QString& copiedCode() const { return m_copiedCode; }
    /// "整行粘贴": the stored columns of the copied product into the current
    /// row, which keeps its own code. Stock figures and the barcode stay.
    bool pasteIntoCurrentRow();

    /// "清空商品资料": with the right "13" every product is deleted and the
    /// list read again; otherwise nothing is deleted and the user is told.
    bool clearAll();

    /// The code of the current row ("" when there is none).
    QString currentCode() const;
    /// Reads the rows again and returns to the same position (after the
    /// picture window stored a picture). False when what is not yet written
    /// could not be written first; then nothing is read.
    bool refreshKeepingPosition();

signals:
    void shownCountChanged(int count);
    void pasteAvailableChanged(bool available);

private:
    void listCategory();
    bool writePending();
    bool refuseDelete(const QString& code);
    bool checkEdit(int row, int column, const QVariant& value);
    void rememberStoredCode(int row);

    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    Layout m_layout;
    bool m_editable = true;
    std::unique_ptr<RowTableModel> m_rows;
    std::unique_ptr<RowFilterModel> m_shown;
    QList<ProductCategory> m_categories;
    std::optional<QString> m_category;
    QString m_pointsRule;
    QString m_copiedCode;
    QString m_storedCode; ///< the code the current row has in the store
    int m_codeColumn = -1;
};
