#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "masterdata/product_picture.h"

#include <QDialog>
#include <QPixmap>

class QLabel;
class TDM_CS;

/// "商品图片预览窗口": the picture of one product, centred on the desktop,
/// scaled to fit. Made once at start-up; the product window shows it.
class TBM_TP : public QDialog
{
    Q_OBJECT
public:
    explicit TBM_TP(TDM_CS& dataModule, QWidget* parent = nullptr);

    ProductPicture& picture() { return m_picture; }
    /// Shows the product's picture until the window is closed (modal).
    void showFor(const QString& productCode);
    /// The picture shown; null for an empty view.
    const QPixmap& shownPixmap() const { return m_pixmap; }

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showFile(const QString& file);
    void fitPicture();

    WidgetUserDialogs m_dialogs;
    ProductPicture m_picture;
    QLabel* m_view;
    QPixmap m_pixmap;
};
