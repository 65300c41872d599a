#pragma once

#include <QByteArray>
#include <QString>

/// How the gateway's plain-text replies are read.

/// SendMessageStr: accepted when the number after the reply's "State:" is
/// 1 ("State:1,MsgID:8"); "State:10" or any other state is a refusal.
bool isMessageAccepted(const QByteArray& reply);

/// GetBalanceStr: the texts between the markers ",Balance:", ",Sended:" and
/// ",Totaled:" (the total runs to the end of the reply). A reply without the
/// markers in that order gives empty texts.
struct GatewayBalance
{
    QString balance;
    QString sent;
    QString total;
};
GatewayBalance readGatewayBalance(const QByteArray& reply);

/// "总短信条数：" total "   已发送条数：" sent "    剩余可用条数：" balance.
QString balanceDisplayText(const GatewayBalance& balance);

/// CheckKeywordsStr: "-3" anywhere means a wrong user name or password.
bool isWrongAccount(const QByteArray& reply);

/// CheckKeywordsStr: the forbidden words found, readable (the gateway sends
/// them as UTF-8); empty when the text may be sent.
QString forbiddenWordsText(const QByteArray& reply);

/// UpdatePswStr: changed only when the reply is exactly "1".
bool isPasswordChanged(const QByteArray& reply);
