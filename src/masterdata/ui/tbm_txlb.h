#pragma once

#include "masterdata/package_list.h"
#include "masterdata/ui/master_list_window.h"

class TDM_CS;

/// "套系名称": the names of the photo packages.
class TBM_TXLB : public MasterListWindow
{
    Q_OBJECT
public:
    explicit TBM_TXLB(TDM_CS& dataModule, QWidget* parent = nullptr);

    PackageList& list() { return *m_list; }

private:
    PackageList* m_list;
};
