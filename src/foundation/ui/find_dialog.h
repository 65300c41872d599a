#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

/// "查找": a text, the column to look in (or all) and "查找下一个".
class FindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FindDialog(QWidget* parent = nullptr);

    /// The column titles to choose from, with their model columns.
    void setColumns(const QStringList& titles, const QList<int>& columns);
    QString text() const;
    /// The chosen model column, or -1 for all columns.
    int column() const;

signals:
    void findNext(const QString& text, int column);

private:
    QLineEdit* m_text;
    QComboBox* m_column;
};
