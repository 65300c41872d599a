/*
 * Reads a product's stored picture path, lets the user replace it and writes it back on closing.
 * The path to be stored and the file on view are kept apart, because the view can be empty while a
 * path is still held. open() comes first, as it sets the product code that close() updates.
 * Choosing a picture changes memory only; the store is written in close().
 */
#include "masterdata/product_picture.h"

#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"

#include <QDir>
#include <QFileInfo>

ProductPicture::ProductPicture(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs)
{
}

QString ProductPicture::picturesFolder() const
{
    return m_dm.context().folder.picturesFolder();
}

QString ProductPicture::resolved(const QString& path) const
{
    if (path.isEmpty())
        return {};
    // With the folder C:/app, the path "pics\a.jpg" gives "C:/app/pics/a.jpg" on Windows, while
    // "D:\a.jpg" only has its separators turned.
    const QString file = QDir::fromNativeSeparators(path);
    return QFileInfo(file).isAbsolute() ? file : QDir(m_dm.context().folder.path()).filePath(file);
}

void ProductPicture::showFile(const QString& file)
{
    const QString shown = !file.isEmpty() && QFileInfo(file).isFile() ? file : QString();
    // No signal goes out when the view would not change, for example when close() follows
    // clearView().
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownFileChanged(m_shown);
}

void ProductPicture::open(const QString& productCode)
{
    m_code = productCode;
    m_path.clear();
    try {
        m_path = m_dm.store()
                     .scalar(QStringLiteral("SELECT TP FROM BM_SP WHERE BM = ?"), {productCode})
                     .toString();
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
    }
    showFile(resolved(m_path));
}

bool ProductPicture::choosePicture()
{
    // The dialog starts where the pictures belong, when that folder is there.
    const QString start =
        QFileInfo(picturesFolder()).isDir() ? picturesFolder() : QDir::currentPath();
    const QString file = m_dialogs.chooseOpenFile(
        QStringLiteral("图片文件"), start,
        QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp *.png *.gif);;所有文件 (*)"));
    if (file.isEmpty())
        return false;
    // Stored in absolute form with the platform's separators; resolved() turns them back when the
    // product is opened again.
    m_path = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    showFile(QFileInfo(file).absoluteFilePath());
    return true;
}

void ProductPicture::clearView()
{
    showFile({});
}

bool ProductPicture::close()
{
    // This resets only the file on view. The path is untouched, so the update below still has it.
    showFile({});
    if (m_code.isEmpty())
        return false;
    QString why;
    try {
        const int changed = m_dm.store().execute(
            QStringLiteral("UPDATE BM_SP SET TP = ? WHERE BM = ?"),
            {m_path.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(m_path),
             m_code});
        if (changed > 0) {
            emit stored(m_code);
            return true;
        }
        // An update that matches no row raises no StoreError, so this case gets its own reason and
        // then shares the warning below.
        why = QStringLiteral("没有找到编码为“%1”的商品。").arg(m_code);
    } catch (const StoreError& e) {
        why = e.message();
    }
    m_dialogs.warn(QStringLiteral("保存失败，请先保存然后重试！") + u'\n' + why,
                   QStringLiteral("提示："));
    return false;
}
