// The data analysis tool on both engines: how a text is run, the layout of
// query results, the messages, and the text files.
#include "maintenance/data_analysis.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QFile>
#include <QSqlField>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using Mode = DataAnalysis::Mode;
// Makes Mode known to the meta-type system, through which the test data columns carry their
// values.
Q_DECLARE_METATYPE(DataAnalysis::Mode)

class DataAnalysisTest : public QObject
{
    Q_OBJECT
public:
    // The engine comes from outside, so the same cases can run against either store.
    explicit DataAnalysisTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;
    // Built from the data module and the dialogs of f, so it must not outlive the fixture. It is
    // declared after f for that reason, and cleanup() resets it first.
    std::unique_ptr<DataAnalysis> tool;

    void addMember(const QString& code, const QString& name)
    {
        f->store().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC) VALUES (?, ?)"),
                           {code, name});
    }
    // Adds a number of blanks and does not fill up to a width, so callers subtract the text's
    // length themselves: pad("BM", 49) is 51 columns wide.
    static QString pad(const QString& text, int spaces) { return text + QString(spaces, u' '); }

private slots:
    void init()
    {
        // QTest calls init() before each data row too, so rows inserted by one never reach the
        // next.
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        // The tool runs statements only for a user with the right to do so, so the cases need a
        // login first. The case on rights switches to another user.
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"));
        tool = std::make_unique<DataAnalysis>(f->dm(), f->dialogs);
    }
    void cleanup()
    {
        // The tool goes first, while the objects it was built from still exist.
        tool.reset();
        f.reset();
    }

    // The mode comes from finding words in the text, not from parsing SQL. Command words win over
    // select, and a text with neither is an expression.
    void modeIsDecidedByPlainWords_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<Mode>("mode");
        QTest::newRow("sum") << "1+1" << Mode::Expression;
        QTest::newRow("function") << "upper('a')" << Mode::Expression;
        QTest::newRow("query") << "select BM from BM_KH" << Mode::Query;
        QTest::newRow("query upper") << "SELECT * FROM BM_SP" << Mode::Query;
        QTest::newRow("update") << "update BM_KH set MC = 'x'" << Mode::Command;
        // The mixed case shows that letter case does not matter.
        QTest::newRow("delete") << "Delete from BM_XM" << Mode::Command;
        QTest::newRow("insert") << "insert into BM_XM (BM) values ('1')" << Mode::Command;
        QTest::newRow("alter") << "alter table BM_XM add X int" << Mode::Command;
        // LASTUPDATE contains "update", which is enough to make a command of it although the
        // statement only reads. The next row does the same with "delete" inside a quoted text.
        QTest::newRow("word inside a query") << "select LASTUPDATE from T" << Mode::Command;
        QTest::newRow("word inside a name") << "select 'deleted' as x" << Mode::Command;
    }
    void modeIsDecidedByPlainWords()
    {
        QFETCH(QString, input);
        QFETCH(Mode, mode);
        QCOMPARE(DataAnalysis::modeOf(input), mode);
    }

    void expressionsAppendTheirValue_data()
    {
        QTest::addColumn<QString>("input");
        // The expected line is the trimmed input, an equals sign and the value.
        QTest::addColumn<QString>("line");
        QTest::newRow("1+1") << "1+1"
                             << "1+1=2";
        QTest::newRow("product") << "12*3"
                                 << "12*3=36";
        QTest::newRow("text") << "'青禾'"
                              << "'青禾'=青禾";
        QTest::newRow("trimmed") << "  7-10 \n"
                                 << "7-10=-3";
        // A calculator divides exactly, not as whole numbers.
        QTest::newRow("10/4") << "10/4"
                              << "10/4=2.5";
        // The quotient is printed with 15 significant digits and not the full length of a double.
        QTest::newRow("1/3") << "1/3"
                             << "1/3=0.333333333333333";
        QTest::newRow("even quotient") << "6/3"
                                       << "6/3=2";
        // Only the quotient turns floating: 10/4 gives 2.5, and adding 2 gives 4.5. Whole-number
        // division would have given 4.
        QTest::newRow("after a sum") << "2+10/4"
                                     << "2+10/4=4.5";
        // Evaluated from left to right: 3*5 is 15, and 15/2 is 7.5.
        QTest::newRow("a product divided") << "3*5/2"
                                           << "3*5/2=7.5";
        QTest::newRow("by a bracket") << "(1+1)/(2*4)"
                                      << "(1+1)/(2*4)=0.25";
        QTest::newRow("negative") << "-7/2"
                                  << "-7/2=-3.5";
        // A slash inside quotes is text, so the value is the text itself and not 0.5.
        QTest::newRow("slash in a text") << "'1/2'"
                                         << "'1/2'=1/2";
    }
    void expressionsAppendTheirValue()
    {
        QFETCH(QString, input);
        QFETCH(QString, line);
        QVERIFY(tool->run(input));
        // Compares the whole output, so a first result has no line break before or after it.
        QCOMPARE(tool->output(), line);
        QCOMPARE(f->dialogs.entries.size(), 0);
    }

    // The rewriting puts a factor of floating 1 in front of each dividing slash. That turns the
    // left side floating without having to find where the operand begins: 10*1.0/4 is 2.5, where
    // 10/4 on whole numbers would be 2.
    void divisionsAreMadeFloatingOutsideTextsAndComments_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("evaluated");
        const QString one = QStringLiteral("*CAST(1 AS DOUBLE PRECISION)");
        QTest::newRow("plain") << "10/4" << QString("10" + one + "/4");
        // Each slash gets a factor of its own, and the value stays 8/4/2 = 1.
        QTest::newRow("two") << "8/4/2" << QString("8" + one + "/4" + one + "/2");
        QTest::newRow("no division") << "1+2*3"
                                     << "1+2*3";
        // The doubled quote in it''s does not end the text, so the slash after it is still quoted
        // and stays as it is.
        QTest::newRow("quoted text") << "'a/b' || 'it''s/'"
                                     << "'a/b' || 'it''s/'";
        QTest::newRow("quoted name") << "\"A/B\"/2" << QString("\"A/B\"" + one + "/2");
        // The slashes of the comment marks and the one between them are left alone. Only the last
        // slash divides, and the factor goes directly before it, after the blank.
        QTest::newRow("block comment") << "1 /* 1/2 */ /3" << QString("1 /* 1/2 */ " + one + "/3");
        QTest::newRow("line comment") << "1/2 -- a/b" << QString("1" + one + "/2 -- a/b");
        // A text that is never closed runs to the end of the input, so its slash is not touched.
        QTest::newRow("open text") << "'a/b"
                                   << "'a/b";
    }
    void divisionsAreMadeFloatingOutsideTextsAndComments()
    {
        QFETCH(QString, input);
        QFETCH(QString, evaluated);
        QCOMPARE(DataAnalysis::withFloatingDivision(input), evaluated);
    }

    // Output accumulates over the runs. The empty line is put before a new result when there is
    // already something there, not after each one, so the output never ends in a line break here.
    void resultsAreSetOffByOneEmptyLine()
    {
        addMember(QStringLiteral("001"), QStringLiteral("张三"));
        QVERIFY(tool->run(QStringLiteral("1+1")));
        QVERIFY(tool->run(QStringLiteral("2*2")));
        QCOMPARE(tool->output(), QStringLiteral("1+1=2\n\n2*2=4"));
        // The quoted alias keeps the heading in capitals on both engines; PostgreSQL would fold a
        // plain BM to lower case.
        const QString query = QStringLiteral("select BM as \"BM\" from BM_KH where BM = '001'");
        QVERIFY(tool->run(query));
        QVERIFY(tool->run(query));
        // BM is defined with 50 characters, plus one as a gap, so each line has 51 columns: 2+49
        // in the heading, 51 equals signs, and 3+48 in the row.
        const QString block = pad(QStringLiteral("BM"), 49) + u'\n' + QString(51, u'=') + u'\n' +
                              pad(QStringLiteral("001"), 48);
        QCOMPARE(tool->output(), QString(QStringLiteral("1+1=2\n\n2*2=4\n\n") + block +
                                         QStringLiteral("\n\n") + block));
        tool->clearOutput();
        QVERIFY(tool->run(QStringLiteral("3+3")));
        QCOMPARE(tool->output(), QStringLiteral("3+3=6")); // nothing to set it off from
    }

    void queryResultsLineUpByDisplayWidth()
    {
        // Inserted out of order, so the row order below comes from the statement's ORDER BY.
        addMember(QStringLiteral("002"), QStringLiteral("李四"));
        addMember(QStringLiteral("001"), QStringLiteral("张三丰"));
        // A hundred digits fill the defined length of QTDH exactly, which leaves only the one gap
        // column after them.
        f->store().execute(QStringLiteral("UPDATE BM_KH SET QTDH = ? WHERE BM = '001'"),
                           {QString(100, u'8')});
        // The last column is a computed text of 25 characters, longer than the 21 columns such a
        // text gets. The bound on BM keeps codes from '999' upwards out of the result.
        QVERIFY(tool->run(QStringLiteral("select BM as \"BM\", MC as \"MC\", QTDH as \"QTDH\", "
                                         "ZJF as \"ZJF\", '%1' as \"X\" from BM_KH "
                                         "where BM < '999' order by BM")
                              .arg(QString(25, u'x'))));
        const QStringList lines = tool->output().split(u'\n');
        // The heading, the rule and one line for each of the two members; there is no trailing
        // line break to add an empty fifth.
        QCOMPARE(lines.size(), 4);
        // Texts take their defined length plus one, numbers and computed
        // texts a width by type (12 and 20) plus one.
        const QString header =
            pad("BM", 49) + pad("MC", 49) + pad("QTDH", 97) + pad("ZJF", 10) + pad("X", 20);
        // The columns are 51, 51, 101, 13 and 21 wide, 237 in all, and the rule below must match
        // that sum.
        QCOMPARE(lines[0], header);
        QCOMPARE(lines[1], QString(header.size(), u'='));
        // Chinese characters take two columns; a value longer than its column stays whole.
        const QString rest = QString(13, u' ') + QString(25, u'x');
        // The three characters of 张三丰 take 6 columns, so 45 blanks fill up the 51. The 25 x at the
        // end pass their 21 columns uncut, with no blank after them.
        QCOMPARE(lines[2],
                 QString(pad("001", 48) + pad("张三丰", 45) + QString(100, u'8') + u' ' + rest));
        // 李四 takes 4 columns and needs 47 blanks. The empty QTDH becomes 101 blanks, so the
        // columns after it stay in line.
        QCOMPARE(lines[3], QString(pad("002", 48) + pad("李四", 47) + QString(101, u' ') + rest));
    }

    void widthsFollowTheColumnDefinition_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("width");
        QTest::newRow("text 50") << "BM_KH"
                                 << "BM" << 50;
        QTest::newRow("text 100") << "BM_SP"
                                  << "MC" << 100;
        QTest::newRow("decimal") << "BM_SP"
                                 << "LSJ" << 12;
        QTest::newRow("long") << "BM_GSXX"
                              << "QXTS" << 11;
        QTest::newRow("date") << "BM_KH"
                              << "SR" << 10;
        QTest::newRow("flag") << "BM_KH"
                              << "TSJ" << 5;
    }
    void widthsFollowTheColumnDefinition()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, width);
        // The field is typed as text in each row, even for the decimal, date and flag columns. The
        // expected width can therefore only come from the table's definition, not from the field.
        QSqlField field(column, QMetaType::fromType<QString>(), table);
        QCOMPARE(DataAnalysis::displayWidth(field), width);
        // Without a table from the store, the tables the statement names count.
        QSqlField bare(column, QMetaType::fromType<QString>());
        // NOT_A_TABLE is named in the statement but must not come back from tablesNamedIn, which
        // returns only tables the store knows.
        const QString statement =
            QStringLiteral("select %1 from NOT_A_TABLE, %2 where 1 = 1").arg(column, table);
        QCOMPARE(DataAnalysis::tablesNamedIn(statement), QStringList{table});
        // The fallback for a field without a table name: the names found in the statement lead to
        // the same width as the table did above.
        QCOMPARE(DataAnalysis::displayWidth(bare, DataAnalysis::tablesNamedIn(statement)), width);
        // And without those, the widest column of that name anywhere.
        QVERIFY(DataAnalysis::displayWidth(bare) >= width);
        // A computed column has only its type.
        QCOMPARE(DataAnalysis::displayWidth(
                     QSqlField(QStringLiteral("n"), QMetaType::fromType<qlonglong>())),
                 11);
    }

    void aQueryWithoutRowsSaysSo()
    {
        // With the table emptied the query is valid but finds nothing. That still counts as a
        // successful run, but it is told in a message and leaves the earlier output without even a
        // separating line.
        f->store().execute(QStringLiteral("DELETE FROM BM_KH"));
        QVERIFY(tool->run(QStringLiteral("1+1")));
        QVERIFY(tool->run(QStringLiteral("select BM, MC from BM_KH")));
        QCOMPARE(f->dialogs.entries.size(), 1);
        QCOMPARE(f->dialogs.last().text, QStringLiteral("无符合条件的数据！"));
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示："));
        QCOMPARE(tool->output(), QStringLiteral("1+1=2"));
    }

    void commandsRunAndSayDone()
    {
        QVERIFY(tool->run(QStringLiteral("UPDATE BM_GSXX SET GSMC = '新名字'")));
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("操作成功！")});
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示："));
        // Read back through the store, so the success message is checked against the actual
        // change.
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT GSMC FROM BM_GSXX")).toString(),
                 QStringLiteral("新名字"));
        // A command reports only through its message and adds nothing to the output.
        QCOMPARE(tool->output(), QString());
    }

    void aQueryNamingACommandWordRunsAsACommand()
    {
        // Runs through the command path: no result lines, only the message.
        QVERIFY(tool->run(QStringLiteral("select 'update' as x")));
        // The word in the quoted text makes it a command, so the value it selects is dropped, and
        // the store must accept a SELECT on that path.
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("操作成功！")});
        QCOMPARE(tool->output(), QString());
    }

    void storeErrorsSayTheCommandIsWrong_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("expression") << "1+";
        QTest::newRow("unknown table") << "select * from NO_SUCH_TABLE";
        QTest::newRow("bad command") << "UPDATE NO_SUCH_TABLE SET X = 1";
        QTest::newRow("bad column") << "select NOPE from BM_KH";
    }
    void storeErrorsSayTheCommandIsWrong()
    {
        QFETCH(QString, input);
        // Leaves a line in the output, so the check after the failure can show that a failed run
        // neither clears it nor adds to it.
        QVERIFY(tool->run(QStringLiteral("1+1")));
        // PostgreSQL refuses further statements in a transaction after an error until it is rolled
        // back, so a failure must not leave one open for the run below.
        QVERIFY(!tool->run(input));
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("命令有误！")});
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示："));
        QCOMPARE(tool->output(), QStringLiteral("1+1=2"));
        // The connection is still usable afterwards.
        QVERIFY(tool->run(QStringLiteral("2+2")));
        // The new result is set off from the one before the failure, as if the failed run had not
        // taken place.
        QCOMPARE(tool->output(), QStringLiteral("1+1=2\n\n2+2=4"));
    }

    // Typed statements reach the studio's own data only: nothing attaches
    // another file, writes a copy elsewhere or loads a library.
    void statementsThatReachOtherFilesAreRefused_data()
    {
        // The %1 is replaced by a path in a temporary folder when the row runs. The rows that wrap
        // a SELECT hold a query word, so the refusal has to work whichever path a statement takes.
        QTest::addColumn<QString>("input");
        QTest::newRow("attach as a query") << "ATTACH DATABASE (SELECT '%1') AS other";
        QTest::newRow("attach") << "attach database '%1' as other";
        QTest::newRow("vacuum into as a query") << "VACUUM INTO (SELECT '%1')";
        QTest::newRow("vacuum into") << "vacuum into '%1'";
        QTest::newRow("extension") << "select load_extension('%1')";
    }
    void statementsThatReachOtherFilesAreRefused()
    {
        QFETCH(QString, input);
        // A folder apart from the fixture's own, so a file turning up there can only come from the
        // statement under test.
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("copy.db"));
        // PostgreSQL does not know these SQLite statements and fails them as errors, so the
        // expectation is the same on both engines.
        QVERIFY(!tool->run(input.arg(target)));
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("命令有误！")});
        // The message alone would not prove that nothing was written, so the target file is
        // checked as well.
        QVERIFY(!QFile::exists(target));
        // The tool still runs what it is for.
        QVERIFY(tool->run(QStringLiteral("select count(*) AS N from BM_YG")));
        // VACUUM INTO exists only in SQLite. Succeeding here also shows that the target could be
        // written, so its absence above was due to the refusal and not to a bad path.
        if (m_engine == testsupport::Engine::Sqlite) {
            // Outside the tool the program's own statements are not restricted.
            f->store().exec(QStringLiteral("VACUUM INTO '%1'").arg(target));
            QVERIFY(QFile::exists(target));
        }
    }

    void emptyInputRunsNothing()
    {
        // Returns false without a message, so a false result does not imply that an error was
        // shown.
        QVERIFY(!tool->run(QStringLiteral("  \n ")));
        QCOMPARE(f->dialogs.entries.size(), 0);
        QCOMPARE(tool->output(), QString());
    }

    void onlyThoseWhoMayOpenTheCompanyWindowRunStatements_data()
    {
        QTest::addColumn<QString>("qx2");
        QTest::addColumn<bool>("runs");
        QTest::newRow("all items") << "" << true;
        // This row and the next both hold 215, so it is 210 that makes the difference.
        QTest::newRow("company item") << "210,215," << true;
        QTest::newRow("other items") << "211,215," << false;
        // The four-letter text "null" bound as a value, not an SQL NULL.
        QTest::newRow("none") << "null" << false;
    }
    void onlyThoseWhoMayOpenTheCompanyWindowRunStatements()
    {
        QFETCH(QString, qx2);
        QFETCH(bool, runs);
        f->store().execute(
            QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC, QX2) VALUES ('005', '王五', 'ww', ?)"),
            {qx2});
        // The tool was built in init() while user 000 was logged in. The right therefore has to be
        // looked up for the current user at each run, not once at construction.
        f->loginAs(QStringLiteral("005"), QStringLiteral("王五"));
        // A DELETE leaves a countable trace: the fixture has one row in this table, which must be
        // gone when the statement ran and still there when it was refused.
        QCOMPARE(tool->run(QStringLiteral("DELETE FROM BM_GHS")), runs);
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM BM_GHS")).toInt(),
                 runs ? 0 : 1);
        QCOMPARE(f->dialogs.texts(),
                 QStringList{runs ? QStringLiteral("操作成功！")
                                  : QStringLiteral("您没有权操作，请联系管理员！")});
    }

    void textFilesAreOpenedAndSaved()
    {
        const QString path = f->folder().filePath(QStringLiteral("查询"));
        // The answer has no extension; saveFile adds .txt, and currentFile must give the name with
        // it.
        f->dialogs.textAnswers = {path};
        QVERIFY(tool->saveFile(QStringLiteral("select 1")));
        QCOMPARE(tool->currentFile(), QString(path + QStringLiteral(".txt")));
        QCOMPARE(f->dialogs.last().title, QStringLiteral("保存为"));
        // Later saves go to the same file without asking.
        f->dialogs.clear();
        QVERIFY(tool->saveFile(QStringLiteral("select 2")));
        // No dialog at all this time: the remembered file is enough.
        QCOMPARE(f->dialogs.entries.size(), 0);

        // An older file in the Chinese code page reads as well as a new one.
        const QString old = f->folder().filePath(QStringLiteral("old.txt"));
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QStringEncoder gbk("GBK");
        // In GBK these Chinese characters are not valid UTF-8 bytes, so opening the file needs a
        // second decoding besides UTF-8.
        file.write(gbk.encode(QStringLiteral("select MC from BM_KH -- 会员")));
        // Closing writes the buffered bytes out before openFile reads them.
        file.close();
        // One answer for each of the three openFile calls below, taken in this order; nullopt
        // stands for a cancelled dialog.
        f->dialogs.textAnswers = {QString(path + QStringLiteral(".txt")), old, std::nullopt};
        // Only the second text is read back, so the later save replaced the first and did not
        // append to it.
        QCOMPARE(tool->openFile(), std::optional<QString>(QStringLiteral("select 2")));
        QCOMPARE(f->dialogs.last().title, QStringLiteral("打开"));
        QCOMPARE(tool->openFile(),
                 std::optional<QString>(QStringLiteral("select MC from BM_KH -- 会员")));
        QCOMPARE(tool->currentFile(), old);
        QCOMPARE(tool->openFile(), std::nullopt); // cancelled
        // Cancelling keeps the file opened before as the current one.
        QCOMPARE(tool->currentFile(), old);
    }
};

QINGHE_STORE_TEST(DataAnalysisTest)
#include "tst_data_analysis.moc"
