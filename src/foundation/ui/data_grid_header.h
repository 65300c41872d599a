#pragma once

#include <QHeaderView>

/// Column titles of a DataGrid. Columns that share an upper title
/// (GroupTitleRole) get it painted once over all of them, with their own
/// titles below; the header is then two rows high.
class DataGridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit DataGridHeader(QWidget* parent = nullptr);

    QString groupOf(int logicalIndex) const;
    bool hasGroups() const;
    /// The rectangle of the upper title over the column (its whole run of
    /// neighbouring columns with the same title), in viewport coordinates;
    /// empty when the column has no upper title.
    QRect groupRect(int logicalIndex) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
};
