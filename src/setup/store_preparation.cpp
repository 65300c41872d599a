/*
 * Fills an empty store in a single pass: tables first, then the rows the program expects to find.
 * The order follows from that, since the inserts need the tables that the schema statements
 * create. Several rows refer to each other by code, so the literals for customer "999" and
 * supplier "001" have to agree wherever they appear.
 */
#include "setup/store_preparation.h"

#include "foundation/password_hash.h"
#include "foundation/schema.h"
#include "foundation/store.h"
#include "reports/template_catalog.h"

#include <QStringDecoder>
#include <array>
#include <iterator>

namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

void prepareStore(Store& store, const PreparationOptions& options)
{
    // The server's notices ("extension citext already exists, skipping") are
    // no news to whoever runs the setup.
    if (store.engine() == StoreEngine::Postgresql)
        store.exec(QStringLiteral("SET client_min_messages TO warning"));
    // An exception from a statement below leaves the function before the commit at its end.
    Transaction tx(store);
    for (const QString& statement : schema::createStatements(store.engine()))
        store.exec(statement);

    // A hash handed in wins over the plain password, which is then not looked at. This spares a
    // caller who already has the hash a second hashing.
    store.execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC, MM, QX1, QX2, QX3, QX4, QXQT) "
                                 "VALUES (?, ?, ?, ?, '', '', '', '', ?)"),
                  {u8("000"), u8("系统管理员"), u8("sa"),
                   options.adminPasswordHash.isEmpty() ? PasswordHash::hash(options.adminPassword)
                                                       : options.adminPasswordHash,
                   u8("QX-10,11,12,13,14,15,16,17,18,")});

    int templateCount = 0;
    const TemplateRow* templates = templateRows(&templateCount);
    for (int i = 0; i < templateCount; ++i)
        store.execute(QStringLiteral("INSERT INTO GG_DJ (DM, MC, DZ) VALUES (?, ?, ?)"),
                      {u8(templates[i].code), u8(templates[i].name), u8(templates[i].file)});

    for (const auto& [name, description] : schema::exchangeTables())
        store.execute(QStringLiteral("INSERT INTO GG_XTB (MC, SM, XZ) VALUES (?, ?, '')"),
                      {name, description});

    // The default supplier and customer named here are the rows inserted just below, so code and
    // name must be changed in both places.
    store.execute(
        QStringLiteral("INSERT INTO BM_GSXX (GSMC, DH, DZ, MR_GHS, MR_GHSMC, MR_KH, MR_KHMC, "
                       "QXTS, QXSJ, LOG, BF, XJF, TZK) "
                       "VALUES (?, '', '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {options.companyName, u8("001"), u8("通用供货商"), u8("999"), u8("普通客户"), 7, u8("下午"),
         u8("image.jpg"), options.backupFolder, u8("1"), u8("1")});

    store.execute(
        QStringLiteral("INSERT INTO BM_KH (BM, MC, JG, ZK, ZJF, DXJF, SYJF, LJXF, ZHYE, ZHQK, "
                       "JSRJF, TSJ, QF) VALUES (?, ?, ?, 1, 0, 0, 0, 0, 0, 0, 0, ?, ?)"),
        {u8("999"), u8("普通客户"), u8("原价"), false, false});
    store.execute(QStringLiteral("INSERT INTO BM_GHS (BM, MC, LJJE, ZHQK) VALUES (?, ?, 0, 0)"),
                  {u8("001"), u8("通用供货商")});

    // The first-level characters between the X and Y runs of the pinyin
    // table (codes D1A1 to D1B8) are all read with an X; without these rows
    // names such as 薛 or 雪 would lose their initial.
    QStringDecoder gb2312("GB2312");
    // The range includes both ends and gives 24 rows. Both bytes of a code go to the decoder
    // together, so it is not left holding half a character.
    for (int second = 0xA1; second <= 0xB8; ++second) {
        const char bytes[] = {static_cast<char>(0xD1), static_cast<char>(second)};
        const QString character = gb2312(QByteArrayView(bytes, 2));
        store.execute(QStringLiteral("INSERT INTO BM_JP (MC, JP) VALUES (?, ?)"),
                      {character, u8("X")});
    }
    tx.commit();
}
