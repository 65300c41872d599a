/*
 * Turns template text into a ReportTemplate and back, refusing members and values it does not
 * know. Reading goes from load() through parse() to a Reader, which walks the JSON tree from
 * report() to band() to item() and stops at the first fault. Faults in the file, the JSON syntax,
 * a value or an expression reach the caller as a TemplateError, with a line where one is known.
 * Saving builds the tree in toText() and itemNode() and writes it out in one replacement. Reader's
 * fallbacks and itemNode()'s omissions form a pair: what one leaves out, the other has to supply.
 */
#include "reports/engine/template_file.h"

#include "reports/engine/located_json.h"
#include "reports/engine/report_expression.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

// what() carries the bare detail, which is empty for a Missing error raised by load(); the full
// sentence for the user is built here once and kept for message().
TemplateError::TemplateError(Kind kind, const QString& file, int line, const QString& detail)
    : std::runtime_error(detail.toStdString()), m_kind(kind), m_file(file), m_line(line),
      m_detail(detail)
{
    // A path ending in a slash has no file name part, so the whole path stands in for it. The
    // short name serves Invalid only; the other kinds show the full path, since there the location
    // is what matters.
    const QString name = QFileInfo(file).fileName().isEmpty() ? file : QFileInfo(file).fileName();
    switch (kind) {
    case Kind::Missing:
        m_message = QStringLiteral("找不到打印格式文件“%1”").arg(file);
        break;
    case Kind::Unreadable:
        m_message = QStringLiteral("无法读取打印格式文件“%1”：%2").arg(file, detail);
        break;
    case Kind::Unwritable:
        m_message = QStringLiteral("无法保存打印格式文件“%1”：%2").arg(file, detail);
        break;
    case Kind::Invalid:
        m_message = line > 0 ? QStringLiteral("打印格式文件“%1”第 %2 行有错误：%3")
                                   .arg(name)
                                   .arg(line)
                                   .arg(detail)
                             : QStringLiteral("打印格式文件“%1”有错误：%2").arg(name, detail);
        break;
    }
}

namespace {

// Holds the state of a single parse: the file name for messages and the running item count. Its
// accessors share one rule: an absent member yields the fallback, while a present one of the wrong
// type is an error and never falls back silently.
class Reader
{
public:
    explicit Reader(const QString& file) : m_file(file) {}

    // Counted over the whole template, not per band: item 2000 is accepted, item 2001 is refused.
    static constexpr int MaxItems = 2000;

    // Being noreturn lets choice() end without a return value, and lets callers use a node right
    // after the check that would have failed it.
    [[noreturn]] void fail(const JsonNode& at, const QString& detail) const
    {
        throw TemplateError(TemplateError::Kind::Invalid, m_file, at.line, detail);
    }

    // Makes a misspelled key an error at the line of its value. Without this check "widht" would
    // be ignored and the width would quietly become its fallback. A new property therefore has to
    // be added to the list here as well as read and written.
    void allowOnly(const JsonNode& object, std::initializer_list<const char*> keys,
                   const QString& what) const
    {
        for (const auto& [key, value] : object.object) {
            bool known = false;
            for (const char* k : keys)
                known = known || key == QLatin1String(k);
            if (!known)
                fail(value, QStringLiteral("%1里没有属性“%2”").arg(what, key));
        }
    }

    // Run this before allowOnly() and the accessors, which look up members and would not report
    // that the node itself has the wrong type.
    const JsonNode& object(const JsonNode& n, const QString& what) const
    {
        if (!n.isObject())
            fail(n, QStringLiteral("%1应该是 {…}").arg(what));
        return n;
    }

    // Both bounds are inclusive. The fallback is returned without being checked against them, so a
    // caller has to pass one that makes sense by itself.
    double number(const JsonNode& parent, const char* key, double fallback, double min,
                  double max) const
    {
        const JsonNode* n = parent.member(QString::fromLatin1(key));
        if (!n)
            return fallback;
        if (n->type != JsonNode::Type::Number)
            fail(*n, QStringLiteral("“%1”应该是数字").arg(QLatin1String(key)));
        if (n->number < min || n->number > max)
            fail(*n, QStringLiteral("“%1”应该在 %2 和 %3 之间")
                         .arg(QLatin1String(key))
                         .arg(min)
                         .arg(max));
        return n->number;
    }

    QString text(const JsonNode& parent, const char* key, const QString& fallback = {}) const
    {
        const JsonNode* n = parent.member(QString::fromLatin1(key));
        if (!n)
            return fallback;
        if (n->type != JsonNode::Type::String)
            fail(*n, QStringLiteral("“%1”应该是用双引号括起的文字").arg(QLatin1String(key)));
        return n->string;
    }

    bool flag(const JsonNode& parent, const char* key, bool fallback) const
    {
        const JsonNode* n = parent.member(QString::fromLatin1(key));
        if (!n)
            return fallback;
        if (n->type != JsonNode::Type::Bool)
            fail(*n, QStringLiteral("“%1”应该是 true 或 false").arg(QLatin1String(key)));
        return n->boolean;
    }

    // `fromName` returns an optional, empty for an unknown name. An unknown name and a value that
    // is not a string both end in the same error, which lists the names in `allowed`; that text is
    // written by hand and has to follow the names the function accepts.
    template <typename E, typename F>
    E choice(const JsonNode& parent, const char* key, E fallback, F fromName,
             const QString& allowed) const
    {
        const JsonNode* n = parent.member(QString::fromLatin1(key));
        if (!n)
            return fallback;
        if (n->type == JsonNode::Type::String)
            if (const auto v = fromName(n->string))
                return *v;
        fail(*n, QStringLiteral("“%1”应该是 %2 之一").arg(QLatin1String(key), allowed));
    }

    // Parses only to find faults and drops the result. The ExpressionError knows nothing of the
    // file, so it is rethrown through fail() with the line of the JSON node.
    void checkExpressions(const JsonNode& at, const QString& textValue) const
    {
        try {
            TextTemplate::parse(textValue);
        } catch (const ExpressionError& e) {
            fail(at, e.message());
        }
    }

    // Position and size are checked against fixed limits only, not against the band or the page,
    // so an item may reach outside both.
    ReportItem item(const JsonNode& n) const
    {
        object(n, QStringLiteral("项目"));
        allowOnly(n,
                  {"type",   "name",      "x",     "y",          "width",     "height",  "text",
                   "format", "font",      "align", "valign",     "wrap",      "grow",    "stretch",
                   "frame",  "lineWidth", "file",  "keepAspect", "symbology", "showText"},
                  QStringLiteral("项目"));
        ReportItem item;
        // The type has to be given, so the Text fallback passed to choice() below is never taken.
        if (!n.member(u"type"))
            fail(n, QStringLiteral("项目缺少“type”"));
        item.kind = choice(n, "type", ItemKind::Text, reportnames::itemKindFromName,
                           QStringLiteral("text、line、rect、image、barcode"));
        item.name = text(n, "name");
        const bool line = item.kind == ItemKind::Line;
        // A line's width and height may be negative, which lets it run left or up from its
        // starting point: width -20 is accepted for a line and refused for a text. The kind has to
        // be read before the rectangle for this reason.
        item.rect = QRectF(number(n, "x", 0, -1000, 2000), number(n, "y", 0, -1000, 2000),
                           number(n, "width", 0, line ? -2000 : 0, 2000),
                           number(n, "height", 0, line ? -2000 : 0, 2000));
        item.text = text(n, "text");
        item.format = text(n, "format");
        if (const JsonNode* f = n.member(u"font")) {
            object(*f, QStringLiteral("“font”"));
            allowOnly(*f, {"family", "size", "bold", "italic", "underline"},
                      QStringLiteral("“font”"));
            // Family and size fall back to what a new ReportItem holds, so a font with only "bold"
            // keeps the default face and size.
            item.font.family = text(*f, "family", item.font.family);
            item.font.size = number(*f, "size", item.font.size, 1, 400);
            item.font.bold = flag(*f, "bold", false);
            item.font.italic = flag(*f, "italic", false);
            item.font.underline = flag(*f, "underline", false);
        }
        item.align = choice(n, "align", HAlign::Left, reportnames::halignFromName,
                            QStringLiteral("left、center、right"));
        item.valign = choice(n, "valign", VAlign::Middle, reportnames::valignFromName,
                             QStringLiteral("top、middle、bottom"));
        item.wordWrap = flag(n, "wrap", true);
        item.canGrow = flag(n, "grow", false);
        item.stretch = flag(n, "stretch", false);
        if (const JsonNode* fr = n.member(u"frame")) {
            const QString letters = text(n, "frame");
            // Checks letter by letter, ignoring case: "LT" passes, "lx" fails at the x. The word
            // "all" contains an a, which is not a side letter, so the whole text is compared
            // before a letter is refused. An empty text has no letters to refuse and passes.
            for (const QChar c : letters.toLower())
                if (!QStringLiteral("ltrb").contains(c) &&
                    letters.compare(QLatin1String("all"), Qt::CaseInsensitive) != 0)
                    fail(*fr,
                         QStringLiteral("“frame”由 l、t、r、b 组成（左、上、右、下），或写 all"));
            item.frame = Frame::fromText(letters);
        }
        item.lineWidth = number(n, "lineWidth", 0.2, 0, 20);
        item.file = text(n, "file");
        item.keepAspect = flag(n, "keepAspect", true);
        item.barcode = choice(n, "symbology", BarcodeType::Code128, reportnames::barcodeFromName,
                              QStringLiteral("code128、ean13、qr"));
        item.showBarcodeText = flag(n, "showText", true);
        // Lines and rectangles are not checked, so a text given for one is kept as it is. When
        // "text" is absent there is no node to point at, and the item itself supplies the line.
        if (item.kind == ItemKind::Text || item.kind == ItemKind::Barcode ||
            item.kind == ItemKind::Image)
            checkExpressions(n.member(u"text") ? *n.member(u"text") : n, item.text);
        return item;
    }

    ReportBand band(const JsonNode& n) const
    {
        object(n, QStringLiteral("栏"));
        allowOnly(n, {"type", "height", "dataset", "items"}, QStringLiteral("栏"));
        ReportBand band;
        if (!n.member(u"type"))
            fail(n, QStringLiteral("栏缺少“type”"));
        // As with items, the missing type was refused above, so the MasterData fallback is not
        // reached.
        band.type = choice(
            n, "type", BandType::MasterData, reportnames::bandTypeFromName,
            QStringLiteral(
                "reportTitle、pageHeader、columnHeader、masterData、masterFooter、pageFooter"));
        band.height = number(n, "height", 10, 0, 2000);
        band.dataset = text(n, "dataset");
        if (const JsonNode* items = n.member(u"items")) {
            if (!items->isArray())
                fail(*items, QStringLiteral("“items”应该是 […]"));
            for (const JsonNode& i : items->array) {
                // Every item is laid out on every page it prints on; a file
                // with tens of thousands of them would hold the program for minutes.
                if (++m_items > MaxItems)
                    fail(i, QStringLiteral("打印格式的项目太多（最多 %1 个）").arg(MaxItems));
                // The order in the file is kept, and itemNode() output is written in that same
                // order, so items keep their indexes through a save and a load.
                band.items.append(item(i));
            }
        }
        return band;
    }

    ReportTemplate report(const JsonNode& root) const
    {
        object(root, QStringLiteral("打印格式"));
        allowOnly(root, {"format", "title", "page", "bands"}, QStringLiteral("打印格式"));
        // Checked before title, page and bands, so that a file of another version is reported as
        // such rather than by some value inside it.
        const JsonNode* format = root.member(u"format");
        if (!format || format->type != JsonNode::Type::Number)
            fail(format ? *format : root, QStringLiteral("缺少格式版本“format”: 1"));
        // The comparison is on the number as written. With FormatVersion 1, format 2 or 1.5 counts
        // as newer, while 0 or 0.5 goes on to the next check and is called unknown.
        if (format->number > ReportTemplate::FormatVersion)
            fail(*format,
                 QStringLiteral("这是较新版本的打印格式（format %1），本程序只认识 format %2")
                     .arg(format->number)
                     .arg(ReportTemplate::FormatVersion));
        if (format->number != ReportTemplate::FormatVersion)
            fail(*format, QStringLiteral("不认识的格式版本 %1").arg(format->number));

        ReportTemplate report;
        report.title = text(root, "title");
        // Without "page" the template keeps the page setup it was constructed with, and the
        // printable area check below is not run.
        if (const JsonNode* page = root.member(u"page")) {
            object(*page, QStringLiteral("“page”"));
            allowOnly(*page, {"paper", "orientation", "width", "height", "margins"},
                      QStringLiteral("“page”"));
            report.page.paper = choice(*page, "paper", PaperSize::A4, reportnames::paperFromName,
                                       QStringLiteral("A4、A5、B5、A3、custom"));
            report.page.orientation = choice(
                *page, "orientation", PageOrientation::Portrait,
                [](const QString& s) -> std::optional<PageOrientation> {
                    if (s == QLatin1String("portrait"))
                        return PageOrientation::Portrait;
                    if (s == QLatin1String("landscape"))
                        return PageOrientation::Landscape;
                    return std::nullopt;
                },
                QStringLiteral("portrait、landscape"));
            // Read and range-checked for any paper, though toText() writes the size only for
            // custom paper; a size given beside "A4" is gone after the next save.
            report.page.customSize = QSizeF(number(*page, "width", 80, 20, 2000),
                                            number(*page, "height", 200, 20, 5000));
            if (const JsonNode* m = page->member(u"margins")) {
                object(*m, QStringLiteral("“margins”"));
                allowOnly(*m, {"left", "top", "right", "bottom"}, QStringLiteral("“margins”"));
                // Once "margins" is present, a side left out becomes 10, whatever the page setup
                // held before.
                report.page.margins =
                    QMarginsF(number(*m, "left", 10, 0, 200), number(*m, "top", 10, 0, 200),
                              number(*m, "right", 10, 0, 200), number(*m, "bottom", 10, 0, 200));
            }
            // Comes last because paper, orientation, size and margins all bear on the result. Each
            // margin may be in range and still leave too little: 36 left and 36 right on paper 80
            // wide leave 8, under the 10 required.
            const QSizeF printable = report.page.printableSize();
            if (printable.width() < 10 || printable.height() < 10)
                fail(*page, QStringLiteral("页边距太大，纸上没有可打印的地方"));
        }
        // A template without "bands" is accepted and has none. The order and repetition of bands
        // are not checked either.
        if (const JsonNode* bands = root.member(u"bands")) {
            if (!bands->isArray())
                fail(*bands, QStringLiteral("“bands”应该是 […]"));
            for (const JsonNode& b : bands->array)
                report.bands.append(band(b));
        }
        return report;
    }

private:
    QString m_file;
    // Mutable because band() is const like the rest of Reader. It is not reset between bands,
    // which is what makes the limit cover the whole template.
    mutable int m_items = 0;
};

JsonNode num(double v)
{
    return JsonNode::makeNumber(v);
}
JsonNode str(const QString& s)
{
    return JsonNode::makeString(s);
}

// Writes type, position and size for every item, since the type is required on reading and the
// geometry is what one looks for first in a file.
JsonNode itemNode(const ReportItem& item)
{
    // Values equal to those of a new ReportItem are left out, but Reader::item() fills the gap
    // from its own literals, such as 0.2 for the line width. The two have to agree: if a
    // ReportItem default changed alone, an item holding it would come back from its file with the
    // old value.
    const ReportItem defaults;
    JsonNode n = JsonNode::makeObject();
    n.insert(QStringLiteral("type"), str(reportnames::itemKindName(item.kind)));
    if (!item.name.isEmpty())
        n.insert(QStringLiteral("name"), str(item.name));
    n.insert(QStringLiteral("x"), num(item.rect.x()));
    n.insert(QStringLiteral("y"), num(item.rect.y()));
    n.insert(QStringLiteral("width"), num(item.rect.width()));
    n.insert(QStringLiteral("height"), num(item.rect.height()));
    // A text item keeps its "text" even when empty, which shows that nothing was typed; other
    // kinds write it only when there is something in it.
    if (!item.text.isEmpty() || item.kind == ItemKind::Text)
        n.insert(QStringLiteral("text"), str(item.text));
    if (!item.format.isEmpty())
        n.insert(QStringLiteral("format"), str(item.format));
    // Only what differs from the defaults, so that a file shows what was chosen.
    if (item.font != defaults.font) {
        // One difference is enough to write family and size together, so a text that is merely
        // bold also names its face and size. The three style flags appear only when true, matching
        // the false that Reader assumes.
        JsonNode f = JsonNode::makeObject();
        f.insert(QStringLiteral("family"), str(item.font.family));
        f.insert(QStringLiteral("size"), num(item.font.size));
        if (item.font.bold)
            f.insert(QStringLiteral("bold"), JsonNode::makeBool(true));
        if (item.font.italic)
            f.insert(QStringLiteral("italic"), JsonNode::makeBool(true));
        if (item.font.underline)
            f.insert(QStringLiteral("underline"), JsonNode::makeBool(true));
        n.insert(QStringLiteral("font"), f);
    }
    if (item.align != defaults.align)
        n.insert(QStringLiteral("align"), str(reportnames::halignName(item.align)));
    if (item.valign != defaults.valign)
        n.insert(QStringLiteral("valign"), str(reportnames::valignName(item.valign)));
    if (item.wordWrap != defaults.wordWrap)
        n.insert(QStringLiteral("wrap"), JsonNode::makeBool(item.wordWrap));
    if (item.canGrow)
        n.insert(QStringLiteral("grow"), JsonNode::makeBool(true));
    if (item.stretch)
        n.insert(QStringLiteral("stretch"), JsonNode::makeBool(true));
    // Four sides become the word "all", fewer become letters, and none leaves the member out;
    // Reader accepts both spellings.
    if (item.frame.any())
        n.insert(QStringLiteral("frame"),
                 str(item.frame == Frame::all() ? QStringLiteral("all") : item.frame.toText()));
    if (item.lineWidth != defaults.lineWidth)
        n.insert(QStringLiteral("lineWidth"), num(item.lineWidth));
    if (!item.file.isEmpty())
        n.insert(QStringLiteral("file"), str(item.file));
    if (item.keepAspect != defaults.keepAspect)
        n.insert(QStringLiteral("keepAspect"), JsonNode::makeBool(item.keepAspect));
    // A barcode names its symbology even when it is the default one. Another kind does so only
    // when it holds a different value, so that value is not lost.
    if (item.kind == ItemKind::Barcode || item.barcode != defaults.barcode)
        n.insert(QStringLiteral("symbology"), str(reportnames::barcodeName(item.barcode)));
    if (item.showBarcodeText != defaults.showBarcodeText)
        n.insert(QStringLiteral("showText"), JsonNode::makeBool(item.showBarcodeText));
    return n;
}

} // namespace

namespace templatefile {

// Works on text alone and touches no file. Syntax faults and content faults both come out as
// Invalid, so a caller has one exception to handle.
ReportTemplate parse(const QString& text, const QString& fileName)
{
    JsonNode root;
    try {
        root = parseJson(text);
    } catch (const JsonSyntaxError& e) {
        throw TemplateError(TemplateError::Kind::Invalid, fileName, e.line(), e.message());
    }
    // A new Reader for each call starts the item count at zero.
    return Reader(fileName).report(root);
}

ReportTemplate load(const QString& path)
{
    QFile file(path);
    // Tested apart from open() so that a caller can tell a file that does not exist yet from one
    // that is there but cannot be read.
    if (!file.exists())
        throw TemplateError(TemplateError::Kind::Missing, path, 0, {});
    if (!file.open(QIODevice::ReadOnly))
        throw TemplateError(TemplateError::Kind::Unreadable, path, 0, file.errorString());
    const QByteArray bytes = file.readAll();
    // Stateless makes an incomplete sequence at the end an error, so a file cut off inside a
    // character is refused instead of being taken as waiting for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder returns a lazy object, and converting it to QString is what decodes the bytes.
    // With `auto` here, hasError() would be asked before any decoding had happened.
    const QString text = utf8(bytes);
    if (utf8.hasError())
        throw TemplateError(TemplateError::Kind::Invalid, path, 0,
                            QStringLiteral("文件不是 UTF-8 编码的文字"));
    return parse(text, path);
}

// The result can be read back by parse(): the format is the current version, and margins and items
// are written even where they equal the defaults or are empty.
QString toText(const ReportTemplate& report)
{
    JsonNode root = JsonNode::makeObject();
    root.insert(QStringLiteral("format"), num(ReportTemplate::FormatVersion));
    root.insert(QStringLiteral("title"), str(report.title));
    JsonNode page = JsonNode::makeObject();
    page.insert(QStringLiteral("paper"), str(reportnames::paperName(report.page.paper)));
    page.insert(QStringLiteral("orientation"),
                str(report.page.orientation == PageOrientation::Landscape
                        ? QStringLiteral("landscape")
                        : QStringLiteral("portrait")));
    // The other papers are known by name, so a stored custom size would have no effect on them.
    if (report.page.paper == PaperSize::Custom) {
        page.insert(QStringLiteral("width"), num(report.page.customSize.width()));
        page.insert(QStringLiteral("height"), num(report.page.customSize.height()));
    }
    JsonNode margins = JsonNode::makeObject();
    margins.insert(QStringLiteral("left"), num(report.page.margins.left()));
    margins.insert(QStringLiteral("top"), num(report.page.margins.top()));
    margins.insert(QStringLiteral("right"), num(report.page.margins.right()));
    margins.insert(QStringLiteral("bottom"), num(report.page.margins.bottom()));
    page.insert(QStringLiteral("margins"), margins);
    root.insert(QStringLiteral("page"), page);
    JsonNode bands = JsonNode::makeArray();
    for (const ReportBand& band : report.bands) {
        JsonNode b = JsonNode::makeObject();
        b.insert(QStringLiteral("type"), str(reportnames::bandTypeName(band.type)));
        b.insert(QStringLiteral("height"), num(band.height));
        if (!band.dataset.isEmpty())
            b.insert(QStringLiteral("dataset"), str(band.dataset));
        JsonNode items = JsonNode::makeArray();
        for (const ReportItem& item : band.items)
            items.append(itemNode(item));
        b.insert(QStringLiteral("items"), items);
        bands.append(b);
    }
    root.insert(QStringLiteral("bands"), bands);
    return writeJson(root);
}

// Until commit() the data goes to a temporary file, so leaving early, even by an exception from
// toText(), keeps the previous file as it was.
void save(const ReportTemplate& report, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw TemplateError(TemplateError::Kind::Unwritable, path, 0, file.errorString());
    // The result of write() needs no check of its own: QSaveFile remembers a failed write, and
    // commit() then returns false and discards the temporary file.
    file.write(toText(report).toUtf8());
    if (!file.commit())
        throw TemplateError(TemplateError::Kind::Unwritable, path, 0, file.errorString());
}

} // namespace templatefile
