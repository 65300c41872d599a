// The message boxes and input dialogs of the program show their texts as
// they are: a gateway's reply, a file's content or the database's error
// may look like markup, and must not be read as rich text.
#include "foundation/ui/widget_user_dialogs.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

// What the dialog that came up showed: its labels' formats and texts.
struct Shown
{
    QList<Qt::TextFormat> formats;
    QStringList texts;
};

// Closes the first modal dialog after noting its labels.
Shown capture(const std::function<void()>& show)
{
    Shown shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            shown.formats << box->textFormat();
            shown.texts << box->text();
        }
        for (QLabel* label : modal->findChildren<QLabel*>())
            if (!label->text().isEmpty()) {
                shown.formats << label->textFormat();
                shown.texts << label->text();
            }
        modal->close();
    });
    poll.start(20);
    show();
    return shown;
}

} // namespace

class WidgetUserDialogsTest : public QObject
{
    Q_OBJECT
private slots:
    void outsideTextIsPlain_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("message") << "message";
        QTest::newRow("standard error box") << "error";
        QTest::newRow("question") << "question";
        QTest::newRow("text input") << "text";
        QTest::newRow("password input") << "secret";
    }
    void outsideTextIsPlain()
    {
        QFETCH(QString, kind);
        const QString reply = QStringLiteral("您发送的以下内容不合法：<html><b>oops</b></html>");
        WidgetUserDialogs dialogs;
        const Shown shown = capture([&] {
            if (kind == u"message")
                dialogs.inform(reply, QStringLiteral("提示"));
            else if (kind == u"error")
                dialogs.error(reply);
            else if (kind == u"question")
                dialogs.ask(reply, QStringLiteral("提示"), UserDialogs::Buttons::YesNo,
                            UserDialogs::Icon::Question);
            else if (kind == u"text")
                dialogs.askText(QStringLiteral("输入窗口"), reply, QString());
            else
                dialogs.askSecret(QStringLiteral("输入窗口"), reply);
        });
        QVERIFY(!shown.formats.isEmpty());
        QVERIFY2(shown.texts.contains(reply), qPrintable(shown.texts.join(u'|')));
        for (const Qt::TextFormat format : shown.formats)
            QCOMPARE(format, Qt::PlainText);
    }
};

QINGHE_TEST(WidgetUserDialogsTest)
#include "tst_widget_user_dialogs.moc"
