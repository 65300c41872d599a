#pragma once

#include "foundation/store.h"

#include <QDate>
#include <QString>

class TDM_CS;
class UserDialogs;

/// Copies of the account set and its upkeep: the copies made when the
/// program closes (dated on request, one per weekday always), "账套备份",
/// "账套恢复" and "压缩修复". Every copy is a consistent snapshot of the
/// store the program has open (see DataSnapshot).
class Backup
{
public:
    explicit Backup(TDM_CS& dataModule);

    /// "yyyyMMdd.bak" of the day.
    static QString datedName(const QDate& day);
    /// The day's Chinese weekday name followed by ".bak" ("星期一.bak").
    static QString weekdayName(const QDate& day);

    /// The file choosers' filters: the label the user sees, over all files.
    static const QString saveFilter;
    static const QString openFilter;

    /// The close of the main window: asks whether to back up (Yes/No/Cancel),
    /// makes the dated copy on Yes and the weekday copy whatever the answer.
    /// Returns whether the program may close: false only after Cancel.
    bool confirmClose(UserDialogs& dialogs);

    /// "账套备份": a copy under a name the user chooses, ".bak" always added.
    void backupOnDemand(UserDialogs& dialogs);
    /// "账套恢复": replaces the data by a chosen copy, after a question that
    /// names the copy's date and, on PostgreSQL, how many other workstations
    /// are connected (No is the default).
    void restore(UserDialogs& dialogs);
    /// The question restore() asks for a copy.
    QString restoreQuestion(const QString& copy) const;
    /// "压缩修复": compacts and checks the data after a question.
    void compact(UserDialogs& dialogs);

    /// The company's backup folder (BM_GSXX.BF, relative to the program
    /// folder unless absolute) when the copies can go there; else empty.
    /// A folder that this user cannot write, or that lies in another
    /// installation (the data came from there), is not used: `whyNot` then
    /// says so. An empty or missing folder leaves it empty.
    QString backupFolder(QString* whyNot = nullptr) const;
    /// The program folder's "backup" folder.
    QString fallbackFolder() const;

private:
    /// The company folder, or the fallback folder (created when missing).
    QString folderForCopies() const;
    /// Empty when the copy was written; otherwise why not.
    QString writeCopy(const QString& folder, const QString& name) const;
    /// What the backup tools connect with: the store's connection with the
    /// database password as the installation holds it now (it may have
    /// changed since the program started).
    ConnectionSpec currentConnection() const;

    TDM_CS& m_dm;
};
