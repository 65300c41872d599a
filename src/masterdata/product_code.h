#pragma once

#include <QString>
#include <optional>

/// The code proposed for a new product of the category with code
/// `category`, after the last product shown (none when the category shows
/// no products):
/// - no product: the category code followed by "0001";
/// - a last code that begins with the category code and is longer: the
///   category code followed by the rest of the last code plus 1, kept to
///   the same number of digits ("99" gives "00");
/// - any other last code: that code plus 1, with leading zeros to its length;
/// - digits that cannot be read as a number: an empty code.
/// Letter case is ignored when the prefix is compared.
QString ProposeProductCode(const QString& category, const std::optional<QString>& lastCode);
