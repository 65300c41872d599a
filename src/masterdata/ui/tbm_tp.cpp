/*
 * Shows one product's picture in a modal window. showFor() opens the product in m_picture and
 * blocks in exec(). The choose and clear buttons call m_picture, whose shownFileChanged signal
 * leads back to showFile(). That loads the full-size pixmap, and fitPicture() draws a fitted copy,
 * again after each resize.
 */
#include "masterdata/ui/tbm_tp.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TBM_TP::TBM_TP(TDM_CS& dataModule, QWidget* parent)
    : QDialog(parent), m_dialogs(this), m_picture(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("TBM_TP"));
    setWindowTitle(QStringLiteral("商品图片预览窗口"));

    auto* note = new QLabel(
        QStringLiteral("注：为保证图片和软件的整体性，请把图片复制到软件安装目录的“图片”里"), this);
    note->setObjectName(QStringLiteral("Label1"));
    note->setWordWrap(true);
    auto* choose = new QPushButton(QStringLiteral("选择图片"), this);
    choose->setObjectName(QStringLiteral("BitBtn_xz"));
    auto* clear = new QPushButton(QStringLiteral("清空图片"), this);
    clear->setObjectName(QStringLiteral("BitBtn_qk"));
    auto* exit = new QPushButton(QStringLiteral("退 出"), this);
    exit->setObjectName(QStringLiteral("BitBtn_tc"));
    exit->setAutoDefault(false);
    choose->setAutoDefault(false);
    clear->setAutoDefault(false);

    m_view = new QLabel(this);
    m_view->setObjectName(QStringLiteral("Image1"));
    m_view->setAlignment(Qt::AlignCenter);
    m_view->setMinimumSize(200, 150);
    // A label asks for its pixmap's size by default; Ignored leaves the size to the layout, so a
    // large picture cannot stretch the window.
    m_view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    auto* top = new QHBoxLayout;
    top->addWidget(note, 1);
    top->addWidget(choose);
    top->addWidget(clear);
    top->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);
    resize(640, 520);

    connect(choose, &QPushButton::clicked, this, [this] { m_picture.choosePicture(); });
    connect(clear, &QPushButton::clicked, this, [this] { m_picture.clearView(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::close);
    connect(&m_picture, &ProductPicture::shownFileChanged, this, &TBM_TP::showFile);
}

// Calls showFile() itself, so the view is right even if open() reports no change of file. On a
// 1920 by 1040 area starting at the origin, a 640 by 520 window moves to (959, 519) - (319, 259) =
// (640, 260).
void TBM_TP::showFor(const QString& productCode)
{
    m_picture.open(productCode);
    showFile(m_picture.shownFile());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    exec();
}

// The exit button, Escape and the title bar's close button end here through reject(), so m_picture
// is closed before exec() returns.
void TBM_TP::done(int result)
{
    m_picture.close();
    QDialog::done(result);
}

void TBM_TP::showFile(const QString& file)
{
    m_pixmap = file.isEmpty() ? QPixmap() : QPixmap(file);
    fitPicture();
}

// Scales from the stored m_pixmap, not from the label's copy, so repeated resizing loses no
// detail. A 1600 by 1200 picture in a 600 by 400 view becomes 533 by 400. An empty file name or an
// unreadable file gives a null pixmap and a blank view.
void TBM_TP::fitPicture()
{
    if (m_pixmap.isNull()) {
        m_view->clear();
        return;
    }
    const QSize room = m_view->size();
    // A picture larger than the view shrinks to fit; a smaller one keeps its size.
    if (m_pixmap.width() > room.width() || m_pixmap.height() > room.height())
        m_view->setPixmap(m_pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        m_view->setPixmap(m_pixmap);
}

void TBM_TP::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitPicture();
}
