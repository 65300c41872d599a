#pragma once

#include <QObject>
#include <QString>

class TDM_CS;
class UserDialogs;

/// The logic of the picture window "商品图片预览窗口" (`TBM_TP`): the
/// product's picture path `TP`, a picture chosen from a file, and the path
/// stored back into the product when the window closes. Pictures belong in
/// the folder "图片" of the program.
class ProductPicture : public QObject
{
    Q_OBJECT
public:
    ProductPicture(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);

    /// Shows the product's picture: its stored path, and the file shown
    /// when it exists (a missing file is shown as nothing, without a word).
    void open(const QString& productCode);
    const QString& productCode() const { return m_code; }
    /// The path that closing stores.
    const QString& picturePath() const { return m_path; }
    /// The file the view shows; empty for an empty view.
    const QString& shownFile() const { return m_shown; }

    /// "选择图片": a picture file chosen in the dialog "图片文件" becomes the
    /// path and is shown; cancelling changes nothing.
    bool choosePicture();
    /// "清空图片": empties the view; the path stays.
    void clearView();
    /// Closing: stores the path into the product. A product that is not
    /// stored yet gives "保存失败，请先保存然后重试！" and the reason. The
    /// view is emptied either way; stored() follows a success.
    bool close();

    /// The folder pictures belong in: "图片" under the program's folder.
    QString picturesFolder() const;

signals:
    void shownFileChanged(const QString& file);
    /// The product's picture path was written (the product window reads its rows again).
    void stored(const QString& productCode);

private:
    void showFile(const QString& file);
    QString resolved(const QString& path) const;

    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    QString m_code;
    QString m_path;
    QString m_shown;
};
