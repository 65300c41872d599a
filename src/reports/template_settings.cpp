/*
 * Holds the template rows being edited, each as a pair of current and stored values. open() fills
 * both alike, the setters change only the current side, and hasChanges() compares the two. write()
 * sends the differing rows to the database and then makes the pairs equal again. Changes to the
 * rows are announced through rowsChanged(), so a view can read them anew.
 */
#include "reports/template_settings.h"

#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TemplateSettings::TemplateSettings(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs)
{
}

void TemplateSettings::open(const QStringList& codes)
{
    m_codes = codes;
    m_rows.clear();
    const PrintTemplates templates(m_dm.store(), m_dm.context().folder);
    for (const PrintTemplateRow& row : templates.rows(codes))
        m_rows.append({row, row});
    emit rowsChanged();
}

bool TemplateSettings::hasChanges() const
{
    for (const Row& row : m_rows)
        if (row.changed())
            return true;
    return false;
}

void TemplateSettings::setName(int row, const QString& name)
{
    // An index out of range or an unchanged name returns without a signal, which spares views a
    // needless refresh.
    if (row < 0 || row >= m_rows.size() || m_rows[row].current.name == name)
        return;
    m_rows[row].current.name = name;
    emit rowsChanged();
}

void TemplateSettings::setFile(int row, const QString& file)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].current.file == file)
        return;
    m_rows[row].current.file = file;
    emit rowsChanged();
}

void TemplateSettings::chooseFile(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const QString folder = m_dm.context().folder.printFormatFolder();
    const QString chosen = m_dialogs.chooseOpenFile(QStringLiteral("选择打印格式"), folder,
                                                    QStringLiteral("打印格式 (*.json)"));
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    const QString inFolder = QDir(folder).filePath(info.fileName());
    // Canonical paths resolve links and "..", so the same folder spelled differently is not taken
    // for another one. If the name already exists in the folder, nothing is copied and the row
    // uses the file that is there.
    if (QDir(info.absolutePath()).canonicalPath() != QDir(folder).canonicalPath() &&
        !QFileInfo::exists(inFolder))
        QFile::copy(info.absoluteFilePath(), inFolder);
    setFile(row, info.fileName());
}

QString TemplateSettings::designFile(int row)
{
    if (row < 0 || row >= m_rows.size())
        return {};
    // The name is set through setFile(), so the row counts as changed and still has to be saved.
    if (m_rows[row].current.file.trimmed().isEmpty())
        setFile(row, m_rows[row].current.code + QStringLiteral(".json"));
    const PrintTemplates templates(m_dm.store(), m_dm.context().folder);
    return templates.filePath(m_rows[row].current.file);
}

bool TemplateSettings::write()
{
    Store& store = m_dm.store();
    try {
        Transaction tx(store);
        for (const Row& row : std::as_const(m_rows)) {
            if (!row.changed())
                continue;
            // GG_DJ has no key of its own: the row is found by what it held.
            store.execute(QStringLiteral("UPDATE GG_DJ SET MC = ?, DZ = ? WHERE DM = ? "
                                         "AND COALESCE(MC, '') = ? AND COALESCE(DZ, '') = ?"),
                          {row.current.name, row.current.file, row.stored.code, row.stored.name,
                           row.stored.file});
        }
        // If a statement throws, this is not reached, and none of the rows keeps its update.
        tx.commit();
    } catch (const StoreError&) {
        return false;
    }
    // Done only after the commit: on failure the stored values still match the database, the edits
    // stay pending and saving can be tried again.
    for (Row& row : m_rows)
        row.stored = row.current;
    emit rowsChanged();
    return true;
}

bool TemplateSettings::save()
{
    if (write()) {
        m_dialogs.message(QStringLiteral("保存成功！"), QStringLiteral("提示"),
                          UserDialogs::Icon::None);
        return true;
    }
    m_dialogs.message(QStringLiteral("保存失败！"), QStringLiteral("提示"),
                      UserDialogs::Icon::Information);
    return false;
}

bool TemplateSettings::canClose()
{
    if (!hasChanges())
        return true;
    switch (m_dialogs.ask(QStringLiteral("当前还没有保存，是否现在保存？"), QStringLiteral("提示"),
                          UserDialogs::Buttons::YesNoCancel, UserDialogs::Icon::Question)) {
    case UserDialogs::Answer::Yes:
        write();
        return true;
    case UserDialogs::Answer::No:
        // Puts the stored values back, so hasChanges() is false afterwards.
        for (Row& row : m_rows)
            row.current = row.stored;
        emit rowsChanged();
        return true;
    // Cancel and any other answer keep the window open.
    default:
        return false;
    }
}
