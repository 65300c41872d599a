#pragma once

#include <QObject>
#include <memory>

class RowFilterModel;
class RowTableModel;
class TDM_CS;
class UserDialogs;

/// The logic of the package-name window "套系名称" (`TBM_TXLB`): the photo
/// packages in the order they were stored, written as they are left.
class PackageList : public QObject
{
    Q_OBJECT
public:
    PackageList(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);
    ~PackageList() override;

    RowTableModel& rows() { return *m_rows; }
    RowFilterModel& shown() { return *m_shown; }

    /// Reads the packages; throws StoreError.
    void open();
    int insertPackage();
    /// Deletes the current package at once.
    bool deleteCurrent();
    bool save();
    bool confirmClose();

private:
    UserDialogs& m_dialogs;
    std::unique_ptr<RowTableModel> m_rows;
    std::unique_ptr<RowFilterModel> m_shown;
};
