#pragma once

#include <QDate>

class ProgramFolder;
struct ConnectionSpec;

/// The demo studio's member-account documents, made through the documents'
/// own logic as the manager "张经理" on the store the demo studio was just
/// written to: top-ups (one with a bonus amount and bonus points, one saved
/// but not yet approved) and an approved points redemption. All or nothing;
/// throws StoreError with the reason.
void addDemoMemberAccounts(const ConnectionSpec& spec, const ProgramFolder& folder, QDate today);
