#pragma once

#include <QString>
#include <stdexcept>

/// A gateway call that brought no reply: bad settings, no connection, a TLS
/// failure, an HTTP error status, a time-out or the user's cancel. The
/// message carries the HTTP client's own text and never a password.
class GatewayError : public std::runtime_error
{
public:
    enum class Kind { Configuration, Network, Tls, Protocol, Timeout, Cancelled };

    GatewayError(Kind kind, const QString& message);

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};
