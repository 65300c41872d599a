// Qt's own dialogs in Chinese: the translator the start-up installs turns
// the file chooser's buttons and labels, as the backup, restore, export and
// template windows show them.
#include "foundation/qt_translations.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

class QtTranslationsTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTranslator> m_translator;

    static QString buttonText(QFileDialog& dialog, QDialogButtonBox::StandardButton which)
    {
        auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!box || !box->button(which))
            return QStringLiteral("<none>");
        return box->button(which)->text();
    }
    static QString labelText(QFileDialog& dialog, const char* name)
    {
        auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }

private slots:
    void init()
    {
        m_translator = qt_translations::chinese();
        // A null translator stops the test here, before it could be installed; the message names
        // the folder that was searched.
        QVERIFY2(m_translator, qPrintable(QStringLiteral("qtbase_zh_CN.qm is missing in ") +
                                          qt_translations::folder()));
        QVERIFY(QApplication::installTranslator(m_translator.get()));
    }
    void cleanup()
    {
        // installTranslator() takes no ownership, so the application has to let go of the pointer
        // before reset() destroys the translator.
        if (m_translator)
            QApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }

    void fileChoosersSpeakChinese_data()
    {
        QTest::addColumn<bool>("saving");
        QTest::addColumn<QString>("accept");
        QTest::newRow("open") << false << QStringLiteral("打开(&O)");
        QTest::newRow("save") << true << QStringLiteral("保存(&S)");
    }
    void fileChoosersSpeakChinese()
    {
        QFETCH(bool, saving);
        QFETCH(QString, accept);
        QFileDialog dialog(nullptr, QStringLiteral("备份"));
        // Needed before the lookups: a native dialog is drawn by the platform and has no Qt button
        // box or labels to find.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        QCOMPARE(buttonText(dialog, saving ? QDialogButtonBox::Save : QDialogButtonBox::Open),
                 accept);
        QCOMPARE(buttonText(dialog, QDialogButtonBox::Cancel), QStringLiteral("取消"));
        QCOMPARE(labelText(dialog, "lookInLabel"), QStringLiteral("查找范围："));
        QCOMPARE(labelText(dialog, "fileNameLabel"), QStringLiteral("文件名称(&N)："));
    }

    void replacingAFileIsAskedInChinese()
    {
        // The %1 is left unfilled, so the translated template itself is compared, line break
        // included.
        QCOMPARE(QFileDialog::tr("%1 already exists.\nDo you want to replace it?"),
                 QStringLiteral("%1 已存在。\n您想要替换它吗？"));
    }
};

QINGHE_TEST(QtTranslationsTest)
#include "tst_qt_translations.moc"
