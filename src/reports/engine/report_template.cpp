/*
 * Works out sheet sizes and frame letters, finds bands in a template, and turns its enum values
 * into names and back. Two small helpers read the same name tables in opposite directions, so a
 * spelling changed in a table changes both ways at once. The captions stand apart: they are
 * display texts with no way back to a value.
 */
#include "reports/engine/report_template.h"

#include <optional>

namespace {

// Ignores case, so "a4" and "A4" both give PaperSize::A4. An unknown name gives nullopt rather
// than a default, which leaves that choice to the caller.
template <typename E, std::size_t N>
std::optional<E> lookup(const QString& name, const std::pair<E, const char*> (&table)[N])
{
    for (const auto& [value, text] : table)
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

// Returns the table's own spelling, so a name read as "PAGEHEADER" goes out again as "pageHeader".
// A value without a row gives an empty string, so a new enumerator needs its row too.
template <typename E, std::size_t N>
QString nameOf(E value, const std::pair<E, const char*> (&table)[N])
{
    for (const auto& [v, text] : table)
        if (v == value)
            return QString::fromLatin1(text);
    return {};
}

const std::pair<PaperSize, const char*> kPapers[] = {{PaperSize::A4, "A4"},
                                                     {PaperSize::A5, "A5"},
                                                     {PaperSize::B5, "B5"},
                                                     {PaperSize::A3, "A3"},
                                                     {PaperSize::Custom, "custom"}};
const std::pair<BandType, const char*> kBands[] = {
    {BandType::ReportTitle, "reportTitle"},   {BandType::PageHeader, "pageHeader"},
    {BandType::ColumnHeader, "columnHeader"}, {BandType::MasterData, "masterData"},
    {BandType::MasterFooter, "masterFooter"}, {BandType::PageFooter, "pageFooter"}};
const std::pair<ItemKind, const char*> kKinds[] = {{ItemKind::Text, "text"},
                                                   {ItemKind::Line, "line"},
                                                   {ItemKind::Rect, "rect"},
                                                   {ItemKind::Image, "image"},
                                                   {ItemKind::Barcode, "barcode"}};
const std::pair<BarcodeType, const char*> kBarcodes[] = {
    {BarcodeType::Code128, "code128"}, {BarcodeType::Ean13, "ean13"}, {BarcodeType::QrCode, "qr"}};
const std::pair<HAlign, const char*> kHAligns[] = {
    {HAlign::Left, "left"}, {HAlign::Center, "center"}, {HAlign::Right, "right"}};
const std::pair<VAlign, const char*> kVAligns[] = {
    {VAlign::Top, "top"}, {VAlign::Middle, "middle"}, {VAlign::Bottom, "bottom"}};

} // namespace

// Custom paper is taken as it lies, so an 80 × 200 roll keeps its shape whatever the orientation.
// A named paper is swapped for landscape: A4 becomes 297 × 210.
QSizeF PageSetup::size() const
{
    const QSizeF portrait = paper == PaperSize::Custom ? customSize : reportnames::paperSize(paper);
    if (orientation == PageOrientation::Landscape && paper != PaperSize::Custom)
        return portrait.transposed();
    return portrait;
}

// The margins come off after the turn, so they belong to the sheet as it lies: A4 with 10 mm all
// round leaves 190 × 277 upright and 277 × 190 in landscape.
QSizeF PageSetup::printableSize() const
{
    const QSizeF s = size();
    return {s.width() - margins.left() - margins.right(),
            s.height() - margins.top() - margins.bottom()};
}

QString Frame::toText() const
{
    QString letters;
    if (left)
        letters += u'l';
    if (top)
        letters += u't';
    if (right)
        letters += u'r';
    if (bottom)
        letters += u'b';
    return letters;
}

Frame Frame::fromText(const QString& letters)
{
    const QString l = letters.toLower();
    // This test has to come before the letters: "all" contains an l but no t, r or b, so it would
    // otherwise read as the left side alone. The letters themselves may come in any order.
    if (l == QLatin1String("all"))
        return all();
    return {l.contains(u'l'), l.contains(u't'), l.contains(u'r'), l.contains(u'b')};
}

const ReportBand* ReportTemplate::band(BandType type) const
{
    for (const ReportBand& b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

// Looping over the non-const list detaches it from copies that share it, so writing through the
// pointer changes this template alone. The pointer is good until bands are added or removed.
ReportBand* ReportTemplate::band(BandType type)
{
    for (ReportBand& b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

QString ReportTemplate::mainDataset() const
{
    // The first master band decides even if its dataset is empty; a later one with a name is not
    // looked at.
    const ReportBand* master = band(BandType::MasterData);
    return master ? master->dataset : QString();
}

namespace reportnames {

QString paperName(PaperSize paper)
{
    return nameOf(paper, kPapers);
}
std::optional<PaperSize> paperFromName(const QString& name)
{
    return lookup(name, kPapers);
}
QSizeF paperSize(PaperSize paper)
{
    switch (paper) {
    case PaperSize::A4:
        return {210, 297};
    case PaperSize::A5:
        return {148, 210};
    case PaperSize::B5:
        return {182, 257}; // JIS B5, the B5 of Chinese stationers
    case PaperSize::A3:
        return {297, 420};
    case PaperSize::Custom:
        // size() answers Custom from customSize without asking here; a direct call ends at the A4
        // size below.
        break;
    }
    return {210, 297};
}
QString bandTypeName(BandType type)
{
    return nameOf(type, kBands);
}
std::optional<BandType> bandTypeFromName(const QString& name)
{
    return lookup(name, kBands);
}
QString bandCaption(BandType type)
{
    switch (type) {
    case BandType::ReportTitle:
        return QStringLiteral("报表标题");
    case BandType::PageHeader:
        return QStringLiteral("页眉");
    case BandType::ColumnHeader:
        return QStringLiteral("栏目标题");
    case BandType::MasterData:
        return QStringLiteral("主数据");
    case BandType::MasterFooter:
        return QStringLiteral("主数据合计");
    case BandType::PageFooter:
        return QStringLiteral("页脚");
    }
    return {};
}
QString itemKindName(ItemKind kind)
{
    return nameOf(kind, kKinds);
}
std::optional<ItemKind> itemKindFromName(const QString& name)
{
    return lookup(name, kKinds);
}
QString itemKindCaption(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Text:
        return QStringLiteral("文字");
    case ItemKind::Line:
        return QStringLiteral("线条");
    case ItemKind::Rect:
        return QStringLiteral("方框");
    case ItemKind::Image:
        return QStringLiteral("图片");
    case ItemKind::Barcode:
        return QStringLiteral("条码");
    }
    return {};
}
QString barcodeName(BarcodeType type)
{
    return nameOf(type, kBarcodes);
}
std::optional<BarcodeType> barcodeFromName(const QString& name)
{
    return lookup(name, kBarcodes);
}
QString halignName(HAlign align)
{
    return nameOf(align, kHAligns);
}
std::optional<HAlign> halignFromName(const QString& name)
{
    return lookup(name, kHAligns);
}
QString valignName(VAlign align)
{
    return nameOf(align, kVAligns);
}
std::optional<VAlign> valignFromName(const QString& name)
{
    return lookup(name, kVAligns);
}
// The order matters beyond the list: the template editor uses a type's index here to place a new
// band among the others.
QList<BandType> bandTypes()
{
    return {BandType::ReportTitle, BandType::PageHeader,   BandType::ColumnHeader,
            BandType::MasterData,  BandType::MasterFooter, BandType::PageFooter};
}

} // namespace reportnames
