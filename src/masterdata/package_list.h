#pragma once

#include "masterdata/master_table_list.h"

/// The logic of the package-name window "套系名称" (`TBM_TXLB`): the photo
/// packages in the order they were stored, written as they are left.
class PackageList : public MasterTableList
{
    Q_OBJECT
public:
    PackageList(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);
};
