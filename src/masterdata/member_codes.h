#pragma once

#include <QString>
#include <QStringList>

class RowFilterModel;
class RowTableModel;
class Store;

/// Code proposals for new members.
namespace membercodes {

/// The code after `code`, counted as a number of the same width: "0041"
/// gives "0042", "0099" gives "0100". The width never grows, so "9999"
/// gives "0000". A code that is not made only of digits, or no code, gives
/// an empty proposal.
QString nextCodeAfter(const QString& code);

/// The quick add dialog's proposal over the codes of the members other than
/// the walk-in customer, given in ascending code order. M is the largest
/// value of the leading digits of a code (0 for a code without any); from
/// 999 on the proposal follows M itself, below it the last code.
QString quickAddProposal(const QStringList& codesInOrder);

/// The quick add proposal over the members in the store.
QString quickAddProposal(Store& store);

/// A new member row at the end of a member grid: the code after that of the
/// last row shown, price tier "原价" and multiplier 1. Returns the new row.
int appendMember(RowTableModel& rows, const RowFilterModel& shown);

/// A member under a new code starts at the retail price without discount.
void startAtRetail(RowTableModel& rows, int row);

} // namespace membercodes
