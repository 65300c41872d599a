#pragma once

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

/// Lengths in a template are millimetres, font sizes points.
enum class PaperSize { A4, A5, B5, A3, Custom };
enum class PageOrientation { Portrait, Landscape };

struct PageSetup
{
    PaperSize paper = PaperSize::A4;
    PageOrientation orientation = PageOrientation::Portrait;
    /// Used for Custom paper (receipt rolls); for the others the paper's own size.
    QSizeF customSize{80, 200};
    QMarginsF margins{10, 10, 10, 10};

    /// The sheet as it lies, orientation applied.
    QSizeF size() const;
    /// The printable width and height inside the margins.
    QSizeF printableSize() const;

    bool operator==(const PageSetup&) const = default;
};

/// Which sides of an item's rectangle are ruled.
struct Frame
{
    bool left = false, top = false, right = false, bottom = false;

    static Frame all() { return {true, true, true, true}; }
    bool any() const { return left || top || right || bottom; }
    /// "ltrb" letters; "" for none.
    QString toText() const;
    static Frame fromText(const QString& letters);

    bool operator==(const Frame&) const = default;
};

struct FontSpec
{
    QString family = QStringLiteral("宋体");
    double size = 10.5; ///< points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const FontSpec&) const = default;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };
enum class ItemKind { Text, Line, Rect, Image, Barcode };
enum class BarcodeType { Code128, Ean13, QrCode };

struct ReportItem
{
    ItemKind kind = ItemKind::Text;
    QString name; ///< optional, shown by the designer
    QRectF
        rect; ///< relative to the band's top-left corner; a line runs from topLeft to bottomRight

    /// Text items: literal text with embedded [expressions]. Barcodes: the
    /// data to encode. Images: an expression giving a file path (empty when
    /// `file` is used).
    QString text;
    /// Applied to every expression of the text that has no "|format" of its own.
    QString format;
    FontSpec font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Middle;
    bool wordWrap = true;
    /// The band grows to fit the whole text.
    bool canGrow = false;
    /// The item takes the band's full height when the band grows.
    bool stretch = false;
    Frame frame;
    double lineWidth = 0.2; ///< frames, lines and rectangles, mm

    /// Image items: a file, absolute or relative to the program folder.
    QString file;
    bool keepAspect = true;

    BarcodeType barcode = BarcodeType::Code128;
    bool showBarcodeText = true;

    bool operator==(const ReportItem&) const = default;
};

enum class BandType { ReportTitle, PageHeader, ColumnHeader, MasterData, MasterFooter, PageFooter };

struct ReportBand
{
    BandType type = BandType::MasterData;
    double height = 10;
    /// Master data: the dataset it walks, one band per row. An empty name
    /// prints the band once.
    QString dataset;
    QList<ReportItem> items;

    bool operator==(const ReportBand&) const = default;
};

/// A band report: a page with bands of items, stored as one file per
/// template in PrintFormat/.
struct ReportTemplate
{
    static constexpr int FormatVersion = 1;

    QString title; ///< shown in the preview's caption
    PageSetup page;
    QList<ReportBand> bands;

    /// The first band of the type, or nullptr.
    const ReportBand* band(BandType type) const;
    ReportBand* band(BandType type);
    /// The dataset walked by the first master data band ("" when none).
    QString mainDataset() const;

    bool operator==(const ReportTemplate&) const = default;
};

namespace reportnames {
QString paperName(PaperSize paper);
std::optional<PaperSize> paperFromName(const QString& name);
/// The paper's size in portrait, mm.
QSizeF paperSize(PaperSize paper);
QString bandTypeName(BandType type);
std::optional<BandType> bandTypeFromName(const QString& name);
/// What the designer calls the band ("报表标题", "主数据" …).
QString bandCaption(BandType type);
QString itemKindName(ItemKind kind);
std::optional<ItemKind> itemKindFromName(const QString& name);
QString itemKindCaption(ItemKind kind);
QString barcodeName(BarcodeType type);
std::optional<BarcodeType> barcodeFromName(const QString& name);
QString halignName(HAlign align);
std::optional<HAlign> halignFromName(const QString& name);
QString valignName(VAlign align);
std::optional<VAlign> valignFromName(const QString& name);
/// Band types in the order the designer lists them.
QList<BandType> bandTypes();
} // namespace reportnames
