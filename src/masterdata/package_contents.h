#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

class RowFilterModel;
class RowTableModel;
class TDM_CS;
class UserDialogs;

/// The logic of the package-contents window "套系明细" (`TBM_TX`): the
/// lines of the package chosen by name, made up from the product list by
/// double click, and held until "保存[&S]" writes them in one transaction.
class PackageContents : public QObject
{
    Q_OBJECT
public:
    PackageContents(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);
    ~PackageContents() override;

    RowTableModel& lines() { return *m_lines; }
    RowFilterModel& shownLines() { return *m_shownLines; }
    RowTableModel& products() { return *m_products; }
    RowFilterModel& shownProducts() { return *m_shownProducts; }

    /// Reads the package names and every product. Without a package (or
    /// when the names cannot be read) says "请先在“基础资料-套系名称”中输入
    /// 至少一个套系" and returns false.
    bool open();
    const QStringList& packageNames() const { return m_names; }

    /// Shows the lines of the package with that name. Unsaved lines of the
    /// package shown before are not dropped silently: the user is asked
    /// whether to save them; false (the choice stays) on Cancel or a failed save.
    bool choosePackage(const QString& name);
    const QString& packageCode() const { return m_code; }
    const QString& packageName() const { return m_name; }

    /// Double click on a product: a line with its code and name, SL 1, DJ
    /// its retail price, LB the package code. The new line's number, or -1.
    int addProduct(int productRow);
    /// Navigator insert: an empty line of the package.
    int insertLine();
    bool deleteCurrentLine();

    /// "保存[&S]": "保存成功！", or "提交超时，请退出重新操作" with nothing written.
    bool save();
    /// Closing forgets unsaved lines without asking.
    void discard();

private:
    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    std::unique_ptr<RowTableModel> m_lines;
    std::unique_ptr<RowFilterModel> m_shownLines;
    std::unique_ptr<RowTableModel> m_products;
    std::unique_ptr<RowFilterModel> m_shownProducts;
    QStringList m_names;
    QString m_code;
    QString m_name;
};
