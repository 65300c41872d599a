#pragma once

#include "reports/print_templates.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class TDM_CS;
class UserDialogs;

/// The logic of the template settings window: the GG_DJ rows a caller
/// selected, their names and files edited until "保存", the file chooser,
/// the file the designer opens and the question when closing.
class TemplateSettings : public QObject
{
    Q_OBJECT
public:
    struct Row
    {
        PrintTemplateRow current;
        PrintTemplateRow stored; ///< as read, to find the row again when saving
        bool changed() const { return !(current == stored); }
    };

    TemplateSettings(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);

    /// Reads the rows of these codes; edits not saved are dropped.
    void open(const QStringList& codes);
    const QStringList& codes() const { return m_codes; }
    const QList<Row>& rows() const { return m_rows; }
    bool hasChanges() const;

    void setName(int row, const QString& name);
    void setFile(int row, const QString& file);

    /// The ellipsis of "位置": an open dialog "选择打印格式" in PrintFormat/;
    /// the chosen file's name becomes DZ. A file chosen elsewhere is copied
    /// into PrintFormat/ first (unless one of that name is there), since
    /// the program only looks there.
    void chooseFile(int row);

    /// "设计": the file the designer opens for the row. A row without a file
    /// gets "<code>.json", which the designer creates when it saves.
    QString designFile(int row);

    /// "保存": every changed row in one transaction; "保存成功！" or, rolled
    /// back, "保存失败！", both titled "提示".
    bool save();

    /// Closing: with unsaved changes asks "当前还没有保存，是否现在保存？"
    /// (Yes saves without a message, a failure rolled back silently; No drops
    /// the changes; Cancel keeps the window open). True when it may close.
    bool canClose();

signals:
    void rowsChanged();

private:
    bool write();

    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    QStringList m_codes;
    QList<Row> m_rows;
};
