/*
 * Compares what a template reads with what a window offers, and checks where its items lie. One
 * pass gathers the references, another lists problems by band and item index. Both parse the item
 * texts anew, but the first passes over a text that does not parse while the second reports it.
 * Names are looked up in the catalog without regard to case.
 */
#include "reports/engine/template_check.h"

namespace {

constexpr double Slack = 0.05; // mm: items that only touch do not overlap

// Lines and rectangles are left out, since ruling or framing a text would otherwise count as an
// overlap.
bool occupiesRoom(ItemKind kind)
{
    return kind == ItemKind::Text || kind == ItemKind::Image || kind == ItemKind::Barcode;
}

QString itemLabel(const ReportBand& band, int index)
{
    const ReportItem& item = band.items.at(index);
    // The name is used first, then the first 20 characters of the text, then the kind's caption,
    // so an unnamed picture without text can still be pointed out.
    QString what = item.name.isEmpty() ? item.text.left(20) : item.name;
    if (what.isEmpty())
        what = reportnames::itemKindCaption(item.kind);
    // Both arguments go in with one call, so a "%1" inside an item's text is not replaced in turn.
    return QStringLiteral("%1的“%2”").arg(reportnames::bandCaption(band.type), what);
}

} // namespace

FieldCatalog FieldCatalog::fromData(const ReportData& data)
{
    FieldCatalog catalog;
    for (const QString& name : data.datasetNames())
        catalog.datasets.append({name, data.dataset(name)->columns()});
    catalog.variables = data.variableNames();
    return catalog;
}

bool FieldCatalog::hasField(const FieldRef& ref) const
{
    for (const Dataset& d : datasets) {
        if (d.name.compare(ref.dataset, Qt::CaseInsensitive) != 0)
            continue;
        // An empty column asks about the dataset alone; checkTemplate uses this for a band's
        // dataset.
        if (ref.column.isEmpty())
            return true;
        for (const ReportDataset::Column& c : d.columns)
            if (c.name.compare(ref.column, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

bool FieldCatalog::hasVariable(const QString& name) const
{
    return variables.contains(name, Qt::CaseInsensitive);
}

TemplateReferences templateReferences(const ReportTemplate& report)
{
    TemplateReferences refs;
    auto addDataset = [&](const QString& name) {
        // Spellings that differ only in case stay one dataset, under the spelling met first.
        if (!name.isEmpty() && !refs.datasets.contains(name, Qt::CaseInsensitive))
            refs.datasets << name;
    };
    for (const ReportBand& band : report.bands) {
        addDataset(band.dataset);
        for (const ReportItem& item : band.items) {
            try {
                const TextTemplate text = TextTemplate::parse(item.text);
                for (const FieldRef& f : text.fields()) {
                    if (!refs.fields.contains(f))
                        refs.fields << f;
                    addDataset(f.dataset);
                }
                for (const QString& v : text.variables())
                    if (!refs.variables.contains(v, Qt::CaseInsensitive))
                        refs.variables << v;
            } catch (const ExpressionError&) {
                // checkTemplate reports it
            }
        }
    }
    return refs;
}

QList<TemplateProblem> checkTemplate(const ReportTemplate& report, const FieldCatalog* catalog)
{
    QList<TemplateProblem> problems;
    const double width = report.page.printableSize().width();
    for (int b = 0; b < report.bands.size(); ++b) {
        const ReportBand& band = report.bands.at(b);
        // Item -1 marks a problem of the band itself. A band without a dataset name has nothing to
        // look up.
        if (catalog && !band.dataset.isEmpty() && !catalog->hasField({band.dataset, {}}))
            problems.append({TemplateProblem::Kind::UnknownField, b, -1,
                             QStringLiteral("%1的数据集“%2”不存在")
                                 .arg(reportnames::bandCaption(band.type), band.dataset)});
        for (int i = 0; i < band.items.size(); ++i) {
            const ReportItem& item = band.items.at(i);
            // The try covers the expressions alone, so an item whose text does not parse still
            // gets its position checked.
            try {
                const TextTemplate text = TextTemplate::parse(item.text);
                if (catalog) {
                    for (const FieldRef& f : text.fields())
                        if (!catalog->hasField(f))
                            problems.append({TemplateProblem::Kind::UnknownField, b, i,
                                             QStringLiteral("%1：没有字段 %2.%3，打印为空")
                                                 .arg(itemLabel(band, i), f.dataset, f.column)});
                    for (const QString& v : text.variables())
                        if (!catalog->hasVariable(v))
                            problems.append({TemplateProblem::Kind::UnknownVariable, b, i,
                                             QStringLiteral("%1：没有变量 %2，打印为空")
                                                 .arg(itemLabel(band, i), v)});
                }
            } catch (const ExpressionError& e) {
                problems.append({TemplateProblem::Kind::BadExpression, b, i,
                                 QStringLiteral("%1：%2").arg(itemLabel(band, i), e.message())});
            }
            // A line may run upwards or to the left, which gives its rectangle a negative height
            // or width; normalizing puts the edges in order before they are compared.
            const QRectF r = item.rect.normalized();
            // With 190 mm of printable width, a right edge at 190.04 passes and one at 190.1 is
            // reported.
            if (r.left() < -Slack || r.right() > width + Slack || r.top() < -Slack ||
                r.bottom() > band.height + Slack)
                problems.append(
                    {TemplateProblem::Kind::OutsideBand, b, i,
                     QStringLiteral("%1超出了栏或纸张的可打印范围").arg(itemLabel(band, i))});
            if (!occupiesRoom(item.kind))
                continue;
            // Looking back at earlier items reports a pair once, on the later item; an item lying
            // on two earlier ones gets two entries.
            for (int j = 0; j < i; ++j) {
                const ReportItem& other = band.items.at(j);
                if (!occupiesRoom(other.kind))
                    continue;
                const QRectF common = r.intersected(other.rect.normalized());
                // Both directions must exceed Slack, so neighbours sharing a strip 0.03 mm wide
                // pass, however long it is.
                if (common.width() > Slack && common.height() > Slack)
                    problems.append(
                        {TemplateProblem::Kind::Overlap, b, i,
                         QStringLiteral("%1与“%2”重叠")
                             .arg(itemLabel(band, i),
                                  other.name.isEmpty() ? other.text.left(20) : other.name)});
            }
        }
    }
    return problems;
}
