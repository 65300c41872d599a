#pragma once

#include <QDate>

struct ConnectionSpec;
class ProgramFolder;

/// The demo studio's documents, made through the documents' own logic on a
/// connection of their own to the prepared store (after addDemoStudio): a
/// purchase receipt that stocks the stock-tracked products, a few dozen
/// photo orders in every stage (saved, appointment paid, shooting approved,
/// one paid from the stored value, picked up, completed) over the weeks
/// before `today`, and receipt vouchers settling some of their arrears in
/// full or in part. Stock, members' balances and points agree with them.
/// Throws StoreError when a step fails.
void addDemoDocuments(const ConnectionSpec& spec, const ProgramFolder& folder, QDate today);
