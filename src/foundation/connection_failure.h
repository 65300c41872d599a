#pragma once

#include "foundation/store.h"

#include <QString>

/// Why a connection to the store would not open, told so that the person at
/// the workstation knows what to do. The driver's own text (English, from
/// the client library or the server) stays in the message as detail.
namespace connectionfailure {

enum class Reason {
    ServerUnreachable,  ///< refused, timed out, unknown host: server down or network
    WrongPassword,      ///< the server refused the password
    PasswordMissing,    ///< the server asks for a password and the installation has none
    PasswordUnreadable, ///< a password is stored, but this account's key cannot read it
    MissingRole,        ///< the user of the address does not exist on the server
    MissingDatabase,    ///< the database of the address does not exist
    Other,
};

/// The reason behind a failed open, from the driver's text.
Reason classify(const QString& driverText, const ConnectionSpec& spec);

/// The Chinese message for a reason; the address is named without password.
QString summary(Reason reason, const ConnectionSpec& spec);

/// The store error for a failed open: summary and the driver's text.
StoreError openFailure(const QString& driverText, const ConnectionSpec& spec);

/// The message of a connection lost and not to be had again: server down or
/// network, or the share of a data file gone.
QString unreachableText();

/// A prepared database that lacks the program's tables, or a schema of the
/// address that does not exist.
StoreError notPrepared(const ConnectionSpec& spec, const QString& driverText);
StoreError missingSchema(const ConnectionSpec& spec);

} // namespace connectionfailure
