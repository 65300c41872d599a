#pragma once

#include "reports/template_catalog.h"

#include <QString>

class Store;

/// What a prepared data file starts with besides its tables.
struct PreparationOptions
{
    QString adminPassword; ///< stored hashed in the administrator's row
    /// A hash made earlier, used instead of hashing adminPassword again.
    QString adminPasswordHash;
    QString backupFolder; ///< BM_GSXX.BF; ends with a separator
    QString companyName = QStringLiteral("我的影楼");
};

/// Creates every table of an empty store and the rows a prepared data file
/// holds: the administrator "000" (login name "sa"), the print template
/// rows, the table list for import and export, the company row, the walk-in
/// customer "999", the general supplier "001" and the pinyin lookup rows.
/// Runs in one transaction; throws StoreError.
void prepareStore(Store& store, const PreparationOptions& options);
