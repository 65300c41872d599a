#pragma once

#include <QObject>
#include <memory>

class RowFilterModel;
class RowTableModel;
class TDM_CS;
class UserDialogs;

/// The logic of the category window "商品类别" (`TBM_SPLB`): the categories
/// in code order, written as they are left, and "统一修改积分规则", which
/// gives every product the points rule of its category.
class CategoryList : public QObject
{
    Q_OBJECT
public:
    CategoryList(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);
    ~CategoryList() override;

    RowTableModel& rows() { return *m_rows; }
    RowFilterModel& shown() { return *m_shown; }

    /// Reads the categories; throws StoreError.
    void open();
    /// Appends an empty category.
    int insertCategory();
    /// Deletes the current category at once.
    bool deleteCurrent();
    bool save();
    bool confirmClose();

    /// "统一修改积分规则": JFGZ of every product := the JFGZ of the category
    /// whose code equals the product's LB (products of no category keep
    /// theirs), after the edited row is written; then "修改成功！".
    bool applyPointsRules();

private:
    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    std::unique_ptr<RowTableModel> m_rows;
    std::unique_ptr<RowFilterModel> m_shown;
};
