/*
 * Reads the gateway's plain-text replies by looking for fixed markers or values in the raw bytes.
 * The functions keep no state and take one reply each, except balanceDisplayText, which formats
 * what readGatewayBalance extracted.
 */
#include "sms/gateway_replies.h"

#include <QStringDecoder>
#include <cctype>

bool isMessageAccepted(const QByteArray& reply)
{
    // The state is a number: "State:10" (or 12, 100) is a refusal, not a 1.
    static constexpr QByteArrayView marker = "State:";
    const qsizetype at = reply.indexOf(marker);
    if (at < 0)
        return false;
    qsizetype end = at + marker.size();
    while (end < reply.size() && std::isdigit(static_cast<unsigned char>(reply[end])))
        ++end;
    const QByteArray digits = reply.mid(at + marker.size(), end - at - marker.size());
    // A fraction is refused as well: "State:1.5" stops at the dot with digits "1" and would
    // otherwise pass as accepted.
    if (digits.isEmpty() || (end < reply.size() && reply[end] == '.'))
        return false;
    bool isNumber = false;
    // The value is compared, not the text, so "State:01" counts as 1. A run of digits too long for
    // 64 bits clears isNumber and is refused.
    return digits.toLongLong(&isNumber) == 1 && isNumber;
}

GatewayBalance readGatewayBalance(const QByteArray& reply)
{
    static constexpr QByteArrayView balanceMarker = ",Balance:";
    static constexpr QByteArrayView sentMarker = ",Sended:";
    static constexpr QByteArrayView totalMarker = ",Totaled:";
    const qsizetype balanceAt = reply.indexOf(balanceMarker);
    if (balanceAt < 0)
        return {};
    // Each search starts behind the previous marker, which enforces their order.
    // ",Balance:5,Sended:3,Totaled:8" gives "5", "3" and "8".
    const qsizetype sentAt = reply.indexOf(sentMarker, balanceAt + balanceMarker.size());
    if (sentAt < 0)
        return {};
    const qsizetype totalAt = reply.indexOf(totalMarker, sentAt + sentMarker.size());
    if (totalAt < 0)
        return {};
    auto text = [&reply](qsizetype from, qsizetype to) {
        return QString::fromUtf8(reply.mid(from, to - from));
    };
    return {text(balanceAt + balanceMarker.size(), sentAt),
            text(sentAt + sentMarker.size(), totalAt),
            text(totalAt + totalMarker.size(), reply.size())};
}

QString balanceDisplayText(const GatewayBalance& balance)
{
    return QStringLiteral("总短信条数：") + balance.total + QStringLiteral("   已发送条数：") +
           balance.sent + QStringLiteral("    剩余可用条数：") + balance.balance;
}

bool isWrongAccount(const QByteArray& reply)
{
    return reply.contains("-3");
}

QString forbiddenWordsText(const QByteArray& reply)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(reply);
    // decode() converts only when its result is assigned to the QString, so the error flag means
    // something only after that.
    if (!utf8.hasError())
        return text;
    // Not UTF-8 after all: most likely the gateway answered in the code page.
    QStringDecoder gbk("GBK");
    if (!gbk.isValid())
        gbk = QStringDecoder("GB18030");
    return gbk.decode(reply);
}

bool isPasswordChanged(const QByteArray& reply)
{
    return reply == "1";
}
