/*
 * Turns Mustache templates written as HTML into printable reports, and lays them out on pages for
 * preview, printing and PDF. Callers collect ReportDataSets from queries, maps or grid models into
 * a ReportData with master/detail links. renderText turns that into a mustache data tree
 * (buildRoot, rowList) and resolves names through ReportContext, which falls back to the window's
 * variables. ReportPages lays the HTML out at a fixed 96 dpi, first through ReportTableLayout and
 * else as one QTextDocument, and paintReportPages scales each page onto the device. Two file-level
 * settings are shared by all calls: the template folder override and the dialog runner.
 */
#include "report.h"

#include "appfolders.h"

#include "dbaccess.h"
#include "longtask.h"
#include "permission.h"
#include "reporttable.h"
#include "waitcursor.h"

#include "dbgridmodel.h"
#include "emptydate.h"
#include "messages.h"
#include "numberformat.h"
#include "reportdesigner.h"
#include "reportpreview.h"
#include "session.h"
#include "tabledesc.h"
#include "windowplacement.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <kainjow/mustache.hpp>
#include <map>
#include <optional>

namespace mu = kainjow::mustache;

namespace {

// When non-empty, this overrides the user's template folder, and reportTemplatePath then no longer
// falls back to the delivered templates.
QString g_folder;
// When set, runReportDialog passes preview and designer dialogs to it instead of running them with
// exec().
ReportDialogRunner g_runner;

const QString kMemoDate = QStringLiteral("memoDate");
const QString kCompanyVar = QStringLiteral("sCurKHname");
const QString kDateVar = QStringLiteral("Date");

// All names of sets, columns, variables and templates are matched without regard to case.
bool sameName(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Keys of the data tree are lowercase because ReportContext lowercases every name it looks up; a
// field "Amount" is found as {{amount}} or {{AMOUNT}}.
std::string key(const QString &name) {
    return name.toLower().toStdString();
}

// Plain decimal text without the zeros that end its fraction ("12.50" is "12.5", "-0.000" is "0").
QString plainText(QString s) {
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

// Shortest text of a number: at most six decimals, no trailing zeros.
QString numberText(double v) {
    // The number is rounded to six places first: 1.5 gives "1.500000" and then "1.5", and
    // 0.0000004 gives "0.000000" and then "0". NaN and infinities give empty text.
    return std::isfinite(v) ? plainText(QString::number(v, 'f', 6)) : QString();
}

// Field and variable values: empty text is "false" so that a section over it is skipped.
mu::data textData(const QString &text) {
    if (text.isEmpty())
        return mu::data(false);
    return mu::data(text.toStdString());
}

// HTML escaping of every {{value}}; line breaks of memo texts become <br/>.
std::string escapeHtml(const std::string &s) {
    // The extra eighth is room for entities, so most texts are escaped without the string growing
    // again.
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    // The string is walked byte by byte as UTF-8. Bytes of multi-byte characters never equal these
    // ASCII signs, so Chinese text passes through unchanged.
    for (const char ch : s) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        case '\n':
            out += "<br/>";
            break;
        // Carriage returns are dropped, so a CRLF line end yields a single <br/>.
        case '\r':
            break;
        default:
            out += ch;
        }
    }
    return out;
}

// What one rendering needs beyond the template: the data, the window's answers, the variables
// already asked and the first fault a template function met.
struct RenderState {
    const ReportData *data = nullptr;
    ReportValues values;
    QString error;
    std::map<std::string, mu::data> variables;
    // The counter below makes this step once every 1024 name lookups, not on every lookup.
    LongTask *task = nullptr; // lets the windows repaint now and then while a long report fills
    // The number of name lookups so far in this rendering; it paces the task steps.
    int lookups = 0;
};

// Name lookup for the template: row fields, data sets and functions without regard to case,
// then the window's variables, each asked once per rendering.
class ReportContext : public mu::basic_context<std::string> {
public:
    // The root data is the bottom of the stack; sections push their current item in front of it.
    ReportContext(const mu::data *root, RenderState *state) : m_state(state) { m_items.push_back(root); }

    void push(const mu::data *d) override { m_items.insert(m_items.begin(), d); }
    void pop() override { m_items.erase(m_items.begin()); }

    // A dotted name is lowercased and walked part by part through each item of the stack,
    // innermost first; the first item where every part resolves wins. So inside {{#frxDM}} a row
    // field hides a root set of the same name. Only a name without a dot falls back to the window
    // variables.
    const mu::data *get(const std::string &name) const override {
        if (m_state->task && ++m_state->lookups % 1024 == 0)
            m_state->task->step(0);
        if (name == ".")
            return m_items.front();
        const QString qname = QString::fromStdString(name);
        const QStringList parts = qname.toLower().split(QLatin1Char('.'));
        for (const mu::data *item : m_items) {
            const mu::data *var = item;
            for (const QString &p : parts) {
                var = var->get(p.toStdString());
                if (!var)
                    break;
            }
            if (var)
                return var;
        }
        return parts.size() == 1 ? variable(qname) : nullptr;
    }

    const mu::data *get_partial(const std::string &) const override { return nullptr; }

private:
    // The answer is cached under its lowercase key, even when it is invalid, so the window is
    // asked at most once per name in one rendering. An invalid answer returns nullptr, and the tag
    // then counts as unknown.
    const mu::data *variable(const QString &name) const {
        const std::string k = key(name);
        auto it = m_state->variables.find(k);
        if (it == m_state->variables.end()) {
            const QVariant v = reportVariable(m_state->values, name);
            it = m_state->variables
                     .emplace(k,
                              v.isValid() ? textData(reportValueText(v)) : mu::data(mu::data::type::invalid))
                     .first;
        }
        return it->second.is_invalid() ? nullptr : &it->second;
    }

    std::vector<const mu::data *> m_items;
    RenderState *m_state;
};

// A section function that renders its inner text and passes it through fn.
mu::data textFunction(std::function<QString(const QString &)> fn) {
    // The section's inner text is first rendered in the current context, so
    // {{#fmtprice}}{{price}}{{/fmtprice}} formats the price of the current row. The rendered text
    // is trimmed before fn sees it.
    return mu::data(mu::lambda2{[fn](const std::string &text, const mu::renderer &render) {
        return fn(QString::fromStdString(render(text)).trimmed()).toStdString();
    }});
}

// A number written by a template ("1,234.50", "-7", "1e-3"), exactly as written; nothing when the
// text is not one.
std::optional<Decimal> parseNumber(const QString &text) {
    const QString plain = QString(text).remove(QLatin1Char(','));
    if (const auto exact = Decimal::fromText(plain))
        return exact;
    bool ok = false;
    const double v = plain.toDouble(&ok); // a number in exponent form
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return Decimal::fromText(QString::number(v, 'f', QLocale::FloatingPointShortest));
}

// Text that is no number comes back unchanged, so a wrong field name shows as written instead of
// vanishing.
mu::data formatFunction(const QString &pattern) {
    return textFunction([pattern](const QString &s) {
        const auto v = parseNumber(s);
        return v ? FormatDecimal(pattern, *v) : s;
    });
}

// An empty set name means the main set.
const ReportDataSet *setOrMain(const RenderState *state, const QString &name) {
    return state->data->find(name.isEmpty() ? QString::fromLatin1(kReportMainSet) : name);
}

// The text by which a detail row is matched with its master row.
QString linkKey(const QVariant &value) {
    // Master and detail values are compared as the lowercase text they print as, so a double 5.0
    // (printed "5") matches an integer 5 and "AB" matches "ab".
    return reportValueText(value).toLower();
}

// The rows of set at the positions given, each with its fields, its pictures as data URIs, its
// place in the list and the rows of the data sets linked to it as their master.
mu::data rowList(const ReportData &data, const ReportDataSet &set, const QVector<int> &positions, int depth,
                 LongTask *task) {
    std::vector<std::string> cols;
    cols.reserve(set.columns.size());
    for (const QString &c : set.columns)
        cols.push_back(key(c));
    struct Nested {
        const ReportDataSet *detail;
        int masterField;
        QHash<QString, QVector<int>> rowsByKey; // the detail's rows by their link value
    };
    QList<Nested> nested;
    // Depth counts the nesting levels already built; at eight a row gets no nested lists, which
    // ends a chain of links that loops back on itself.
    if (depth < 8) // links form a tree; a loop stops here instead of nesting for ever
        for (const ReportData::Link &l : data.links()) {
            const ReportDataSet *detail = data.find(l.detail);
            if (!sameName(l.master, set.name) || !detail)
                continue;
            // The link field must exist, under any case, in both the master and the detail; a link
            // that lacks it in either set is left out without a fault.
            const int mf = set.columnIndex(l.field);
            const int df = detail->columnIndex(l.field);
            if (mf < 0 || df < 0)
                continue;
            Nested n{detail, mf, {}};
            // Each detail row is filed under its link value once, so each master row finds its
            // children with one hash lookup.
            for (int r = 0; r < detail->rows.size(); ++r)
                n.rowsByKey[linkKey(detail->rows.at(r).value(df))] << r;
            nested.append(n);
        }
    mu::data list{mu::data::type::list};
    const int count = positions.size();
    for (int i = 0; i < count; ++i) {
        // Progress is reported every 256 rows, and only at the top level: nested lists get no
        // task.
        if (task && i % 256 == 0)
            task->step(0);
        const QVariantList &values = set.rows.at(positions.at(i));
        mu::data row{mu::data::type::object};
        for (size_t c = 0; c < cols.size(); ++c) {
            // A row shorter than the column list yields an invalid value for the missing places,
            // which becomes empty text and so false.
            const QVariant &v = values.value(int(c));
            row.set(cols[c], textData(reportValueText(v)));
            // a picture is offered beside its field as a data URI for <img src="...">
            if (v.typeId() == QMetaType::QByteArray)
                row.set(cols[c] + "_image", textData(reportImageUri(v.toByteArray())));
        }
        // For three rows, _line is "1", "2" and "3"; _first is true only on the first and _last
        // only on the third, so sections over them can print separators or totals.
        row.set("_line", mu::data(std::to_string(i + 1)));
        row.set("_first", mu::data(i == 0));
        row.set("_last", mu::data(i == count - 1));
        // Each linked detail set appears inside the master row under its lowercase name, holding
        // only the rows whose link value matches; a master row with none gets an empty list.
        for (const Nested &n : std::as_const(nested))
            row.set(key(n.detail->name),
                    rowList(data, *n.detail, n.rowsByKey.value(linkKey(values.value(n.masterField))),
                            depth + 1, nullptr));
        list.push_back(row);
    }
    return list;
}

// The data sets go in first and the functions after, so a set named like a function (sum, count,
// ...) is replaced by the function.
mu::data buildRoot(const ReportData &data, RenderState *state) {
    mu::data root{mu::data::type::object};
    for (const ReportDataSet &set : data.sets()) {
        QVector<int> all(set.rows.size());
        for (int r = 0; r < all.size(); ++r)
            all[r] = r;
        root[key(set.name)] = rowList(data, set, all, 0, state->task);
    }

    // The inner text is read as a number and written with MoneyMinToBig; text that is no number
    // passes unchanged.
    root["moneymintobig"] = textFunction([](const QString &s) {
        const auto v = parseNumber(s);
        return v ? MoneyMinToBig(v->toMoney()) : s;
    });
    // The format patterns are taken from the session when the tree is built, once per rendering.
    root["fmttotal"] = formatFunction(session().FmtTotal);
    root["fmtprice"] = formatFunction(session().FmtPrice);
    root["fmtamount"] = formatFunction(session().FmtAmount);
    // The inner text names the column: "detail.amount" sums column amount of set detail, and a
    // text without a point sums that column of the main set. The set name ends at the first point.
    root["sum"] = textFunction([state](const QString &s) {
        const int dot = s.indexOf(QLatin1Char('.'));
        const QString setName = dot < 0 ? QString() : s.left(dot).trimmed();
        const QString field = (dot < 0 ? s : s.mid(dot + 1)).trimmed();
        const ReportDataSet *set = setOrMain(state, setName);
        // a set the window did not hand over sums to 0; a field its columns lack is a fault
        if (!set || set->columns.isEmpty())
            return QStringLiteral("0");
        const int idx = set->columnIndex(field);
        if (idx < 0) {
            // Only the first fault is kept; renderText reports it after the whole template has
            // rendered.
            if (state->error.isEmpty())
                state->error = QStringLiteral("Sum：数据集 %1 没有字段 %2").arg(set->name, field);
            return QString();
        }
        Money total;
        for (const QVariantList &row : set->rows)
            total += Money::fromVariant(row.value(idx)).value_or(Money());
        // plainText trims the trailing zeros of Money's four-place text.
        return plainText(total.toString(4));
    });
    root["count"] = textFunction([state](const QString &s) {
        const ReportDataSet *set = setOrMain(state, s);
        // An empty inner text counts the main set; an unknown set counts 0.
        return QString::number(set ? set->rowCount() : 0);
    });
    return root;
}

// The template engine's fault in the words of the designer, with the line it is on.
QString describeFault(const std::string &message, const std::string &source) {
    const QString msg = QString::fromStdString(message);
    static const QRegularExpression re(QStringLiteral(R"(^(.*) at (\d+)$)"));
    const auto m = re.match(msg);
    if (!m.hasMatch())
        return msg;
    const size_t offset = std::min<size_t>(m.captured(2).toULongLong(), source.size());
    const int line = int(std::count(source.begin(), source.begin() + long(offset), '\n')) + 1;
    const QString what = m.captured(1);
    static const QRegularExpression section(QStringLiteral(R"re(^(Unclosed|Unopened) section "(.*)"$)re"));
    const auto s = section.match(what);
    QString text;
    if (s.hasMatch() && s.captured(1) == QLatin1String("Unclosed"))
        text = QStringLiteral("段落 {{#%1}} 没有结束标记 {{/%1}}").arg(s.captured(2));
    else if (s.hasMatch())
        text = QStringLiteral("结束标记 {{/%1}} 没有对应的开始标记").arg(s.captured(2));
    else if (what == QLatin1String("Unclosed tag"))
        text = QStringLiteral("标记缺少结束的 }}");
    else if (what == QLatin1String("Invalid set delimiter tag"))
        text = QStringLiteral("分隔符标记无效");
    else
        text = what;
    return QStringLiteral("%1（第 %2 行）").arg(text).arg(line);
}

QString native(const QString &path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// data sets

ReportDataSet ReportDataSet::fromQuery(QSqlQuery &query, const QString &name) {
    ReportDataSet set;
    set.name = name;
    const QSqlRecord rec = query.record();
    set.columns = Db::fieldNames(query);
    if (!query.isActive() || !query.isSelect())
        return set;
    const int n = rec.count();
    auto take = [&] {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << query.value(i);
        set.rows << row;
    };
    if (query.at() == QSql::BeforeFirstRow) {
        while (query.next())
            take();
    } else if (!query.isForwardOnly() && query.first()) {
        do
            take();
        while (query.next());
    } else if (query.isValid()) {
        // a forward-only query already read from: its earlier rows are gone
        do
            take();
        while (query.next());
    }
    return set;
}

// Without given columns, the columns are every key of the maps, in the order they first appear.
// Within one map that order is alphabetical, since QVariantMap keeps its keys sorted. A key a map
// lacks gives an invalid value in its row.
ReportDataSet ReportDataSet::fromMaps(const QList<QVariantMap> &rows, const QStringList &columns,
                                      const QString &name) {
    ReportDataSet set;
    set.name = name;
    set.columns = columns;
    if (set.columns.isEmpty()) {
        for (const QVariantMap &m : rows)
            for (auto it = m.cbegin(); it != m.cend(); ++it)
                if (!set.columns.contains(it.key()))
                    set.columns << it.key();
    }
    for (const QVariantMap &m : rows) {
        QVariantList row;
        for (const QString &c : set.columns)
            row << m.value(c);
        set.rows << row;
    }
    return set;
}

// fetchAll() comes first so that rowCount() covers every row and not only those fetched so far.
// The kind of each column is decided once: Date and YesNo columns are stored as the text
// shownValue gives them (-1 marks a column kept raw).
ReportDataSet ReportDataSet::fromModel(DBGridModel &model, const QString &name) {
    ReportDataSet set;
    set.name = name;
    model.fetchAll();
    set.columns = model.fieldNames();
    QVector<int> shownKind(set.columns.size(), -1);
    for (int c = 0; c < set.columns.size(); ++c) {
        ColumnType kind = ColumnType::Text;
        if (model.fieldKind(set.columns.at(c), &kind) &&
            (kind == ColumnType::Date || kind == ColumnType::YesNo))
            shownKind[c] = int(kind);
    }
    for (int r = 0; r < model.rowCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < set.columns.size(); ++c) {
            const QVariant v = model.value(r, set.columns.at(c));
            row << (shownKind.at(c) < 0 ? v : QVariant(shownValue(ColumnType(shownKind.at(c)), v)));
        }
        set.rows << row;
    }
    return set;
}

// This applies the same conversion to a set that is already built, for the columns desc knows as
// Date or YesNo; other columns stay as they are. A row too short for the column is left alone, and
// *this is returned for chaining.
ReportDataSet &ReportDataSet::showKinds(const TableDesc &desc) {
    for (int c = 0; c < columns.size(); ++c) {
        const int at = desc.indexOf(columns.at(c));
        if (at < 0)
            continue;
        const ColumnType kind = desc.column(at).type;
        if (kind != ColumnType::Date && kind != ColumnType::YesNo)
            continue;
        for (QVariantList &row : rows)
            if (c < row.size())
                row[c] = shownValue(kind, row.at(c));
    }
    return *this;
}

int ReportDataSet::columnIndex(const QString &column) const {
    for (int i = 0; i < columns.size(); ++i)
        if (sameName(columns.at(i), column))
            return i;
    return -1;
}

// A main set handed over without a name takes the main set's name, so templates always find it.
ReportData::ReportData(const ReportDataSet &main) {
    ReportDataSet set = main;
    if (set.name.isEmpty())
        set.name = QString::fromLatin1(kReportMainSet);
    add(set);
}

// A set with a name already present replaces the old one in its place. A new main set goes to the
// front and any other set to the end, so the main set is listed first.
ReportData &ReportData::add(const ReportDataSet &set) {
    for (int i = 0; i < m_sets.size(); ++i) {
        if (sameName(m_sets.at(i).name, set.name)) {
            m_sets[i] = set;
            return *this;
        }
    }
    if (sameName(set.name, QString::fromLatin1(kReportMainSet)))
        m_sets.prepend(set);
    else
        m_sets.append(set);
    return *this;
}

const ReportDataSet *ReportData::find(const QString &name) const {
    for (const ReportDataSet &s : m_sets)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

// There is at most one link per detail and master pair; linking them again only changes the field.
ReportData &ReportData::link(const QString &detail, const QString &master, const QString &field) {
    for (Link &l : m_links)
        if (sameName(l.detail, detail) && sameName(l.master, master)) {
            l.field = field;
            return *this;
        }
    m_links.append({detail, master, field});
    return *this;
}

// Zero when there is no main set; PrintReport then shows nothing at all.
int ReportData::mainRowCount() const {
    const ReportDataSet *main = find(QString::fromLatin1(kReportMainSet));
    return main ? main->rowCount() : 0;
}

// ---------------------------------------------------------------------------------------------
// variables and values

QStringList reportVariableNames(const QStringList &windowVariables) {
    // The two shared variables always come first, then the window's names, trimmed and with blanks
    // and case-insensitive repeats dropped. ["  Total", "memodate", "total"] gives memoDate,
    // sCurKHname, Total.
    QStringList names{kMemoDate, kCompanyVar};
    for (const QString &n : windowVariables) {
        const QString t = n.trimmed();
        if (t.isEmpty())
            continue;
        bool seen = false;
        for (const QString &have : names)
            seen = seen || sameName(have, t);
        if (!seen)
            names << t;
    }
    return names;
}

// The window is asked first, so it can override any of the defaults below, Date included. Without
// its answer, the company comes from the session and memoDate is empty text, while Date is today.
// Any other name gives an invalid value, which renders as an unknown tag.
QVariant reportVariable(const ReportValues &values, const QString &name) {
    // the two shared variables reach the window in their usual spelling
    QString asked = name;
    if (sameName(name, kMemoDate))
        asked = kMemoDate;
    else if (sameName(name, kCompanyVar))
        asked = kCompanyVar;
    if (values) {
        const QVariant v = values(asked);
        if (v.isValid())
            return v;
    }
    if (asked == kCompanyVar)
        return session().CompanyName;
    // This returns valid empty text, not an invalid value, so {{memoDate}} counts as a known
    // variable that prints nothing.
    if (asked == kMemoDate)
        return QString();
    if (sameName(name, kDateVar))
        return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    return QVariant();
}

// The format is detected from the bytes themselves: PNG data gives "data:image/png;base64,..." for
// an <img src>. Bytes in no readable image format give empty text.
QString reportImageUri(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return QString();
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format.isEmpty())
        return QString();
    return QStringLiteral("data:image/%1;base64,").arg(QString::fromLatin1(format)) +
           QString::fromLatin1(bytes.toBase64());
}

// Nulls print as empty text and floats in their shortest form. The empty-date placeholder prints
// as nothing, and other dates as text. Booleans print as a YesNo column shows them, and pictures
// print as nothing.
QString reportValueText(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return EmptyDate::isEmpty(d) ? QString() : d.toString(QLatin1String(EmptyDate::kFormat));
    }
    case QMetaType::QDateTime: {
        const QDateTime d = value.toDateTime();
        return EmptyDate::isEmpty(d.date()) ? QString() : d.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::QByteArray:
        return QString(); // pictures are not printed as text
    case QMetaType::Bool:
        return shownValue(ColumnType::YesNo, value);
    default:
        break;
    }
    const QString s = value.toString();
    // Any other type goes through its text, which EmptyDate::shown then passes on.
    return EmptyDate::shown(s);
}

// ---------------------------------------------------------------------------------------------
// template files

QString reportFolder() {
    if (!g_folder.isEmpty())
        return g_folder;
    return appfolders::folders().userTemplates;
}

namespace {

// The template file of that name in dir (names compared without case); empty when there is none.
QString findTemplate(const QString &folder, const QString &file) {
    // The exact name is tried first; on a case-sensitive file system the folder is then scanned
    // for a case-insensitive match.
    const QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(file)))
        return dir.filePath(file);
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString &entry : entries)
        if (sameName(entry, file))
            return dir.filePath(entry);
    return QString();
}

} // namespace

void setReportFolder(const QString &dir) {
    g_folder = dir;
}

// Any directory is dropped and ".fr3" added when missing: "C:\old\Sales" becomes "Sales.fr3". The
// user's folder is searched first, then the delivered templates, unless a folder override is set.
// When neither has the file, the result is its path in the user's folder, where the designer can
// create it.
QString reportTemplatePath(const QString &templateName) {
    QString file = templateName.trimmed();
    const int slash = qMax(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        file = file.mid(slash + 1);
    if (!file.endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive))
        file += QLatin1String(".fr3");
    // the user's own template over the delivered one
    if (const QString own = findTemplate(reportFolder(), file); !own.isEmpty())
        return own;
    if (g_folder.isEmpty() && appfolders::folders().templates != reportFolder())
        if (const QString delivered = findTemplate(appfolders::folders().templates, file);
            !delivered.isEmpty())
            return delivered;
    return QDir(reportFolder()).filePath(file);
}

// The starting template: the meta tags hold the page settings reportPageLayout reads, then come
// the two shared variables, a numbered loop over the main set and today's date.
QString reportSkeleton() {
    return QStringLiteral("<html>\n"
                          "<head>\n"
                          "<meta name=\"page-size\" content=\"A4\">\n"
                          "<meta name=\"page-orientation\" content=\"portrait\">\n"
                          "<meta name=\"page-margins\" content=\"10\">\n"
                          "</head>\n"
                          "<body>\n"
                          "<h2 align=\"center\">{{sCurKHname}}</h2>\n"
                          "<p>{{memoDate}}</p>\n"
                          "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n"
                          "<thead><tr><th>序号</th></tr></thead>\n"
                          "{{#frxDM}}\n"
                          "<tr><td>{{_line}}</td></tr>\n"
                          "{{/frxDM}}\n"
                          "</table>\n"
                          "<p align=\"right\">打印日期：{{Date}}</p>\n"
                          "</body>\n"
                          "</html>\n");
}

// The error text names the failing step: a missing file, a read error, text that is not UTF-8, or
// a file in another report program's format. The checks run in that order.
bool readReportTemplate(const QString &path, QString *text, QString *error) {
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo fi(path);
    if (!fi.exists())
        return fail(QStringLiteral("报表模板文件不存在：%1").arg(native(path)));
    QFile f(path);
    if (!fi.isFile() || !f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("报表模板文件无法读取：%1\n%2").arg(native(path), f.errorString()));
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return fail(QStringLiteral("报表模板文件无法读取：%1\n%2").arg(native(path), f.errorString()));
    // A UTF-8 byte-order mark is dropped so that it does not reach the HTML.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // The decoder flags invalid bytes instead of only replacing them, so a file in another
    // encoding is refused, not printed garbled.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder(bytes);
    if (decoder.hasError())
        return fail(QStringLiteral("报表模板文件不是 UTF-8 文本：%1").arg(native(path)));
    if (decoded.contains(QLatin1String("<TfrxReport")))
        return fail(QStringLiteral("报表模板文件是其他报表程序的格式，本程序无法使用：%1\n"
                                   "请删除该文件后在报表设计中重新设计。")
                        .arg(native(path)));
    if (text)
        *text = decoded;
    return true;
}

namespace {

// Validity is checked twice because the engine also reports faults met while rendering; a fault
// recorded by a template function is checked last. On any fault the result is empty text and
// *error holds the reason.
QString renderText(const QString &templateText, const ReportData &data, const ReportValues &values,
                   QString *error, LongTask *task) {
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    if (error)
        error->clear();
    const std::string source = templateText.toStdString();
    mu::mustache tmpl{source};
    if (!tmpl.is_valid())
        return fail(describeFault(tmpl.error_message(), source));
    // Every {{value}} is escaped by escapeHtml instead of the engine's own escaping, which turns
    // memo line breaks into <br/>.
    tmpl.set_custom_escape(escapeHtml);
    RenderState state;
    state.data = &data;
    state.values = values;
    state.task = task;
    // The state must outlive the root and the context: the template functions and the variable
    // lookups hold pointers to it.
    const mu::data root = buildRoot(data, &state);
    ReportContext ctx(&root, &state);
    const std::string out = tmpl.render(ctx);
    if (!tmpl.is_valid())
        return fail(describeFault(tmpl.error_message(), source));
    if (!state.error.isEmpty())
        return fail(state.error);
    return QString::fromStdString(out);
}

// Success is judged by the error text, not by the HTML, because a valid template can render to
// nothing. A render fault is prefixed with the template's path.
QString renderFile(const QString &templatePath, const ReportData &data, const ReportValues &values,
                   QString *error, LongTask *task) {
    QString text;
    if (!readReportTemplate(templatePath, &text, error))
        return QString();
    QString why;
    const QString html = renderText(text, data, values, &why, task);
    if (!why.isEmpty()) {
        if (error)
            *error = QStringLiteral("报表模板有错误：%1\n%2").arg(native(templatePath), why);
        return QString();
    }
    if (error)
        error->clear();
    return html;
}

} // namespace

QString renderReportText(const QString &templateText, const ReportData &data, const ReportValues &values,
                         QString *error) {
    return renderText(templateText, data, values, error, nullptr);
}

QString renderReport(const QString &templatePath, const ReportData &data, const ReportValues &values,
                     QString *error) {
    return renderFile(templatePath, data, values, error, nullptr);
}

// ---------------------------------------------------------------------------------------------
// layout, PDF

QPageLayout reportPageLayout(const QString &html) {
    QPageSize size(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins(10, 10, 10, 10);

    static const QRegularExpression metaRe(QStringLiteral(R"(<meta\b[^>]*>)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attrRe(
        QStringLiteral(R"re(\b(name|content)\s*=\s*(?:"([^"]*)"|'([^']*)'))re"),
        QRegularExpression::CaseInsensitiveOption);
    auto metas = metaRe.globalMatch(html);
    while (metas.hasNext()) {
        const QString tag = metas.next().captured(0);
        QString name, content;
        auto attrs = attrRe.globalMatch(tag);
        while (attrs.hasNext()) {
            const auto a = attrs.next();
            // Group 2 holds double-quoted values and group 3 single-quoted ones; the one not
            // matched is null.
            const QString value = a.captured(2).isNull() ? a.captured(3) : a.captured(2);
            if (sameName(a.captured(1), QStringLiteral("name")))
                name = value.trimmed().toLower();
            else
                content = value.trimmed();
        }
        if (name == QLatin1String("page-size")) {
            static const QList<std::pair<QString, QPageSize::PageSizeId>> sizes = {
                {QStringLiteral("A3"), QPageSize::A3},       {QStringLiteral("A4"), QPageSize::A4},
                {QStringLiteral("A5"), QPageSize::A5},       {QStringLiteral("B4"), QPageSize::B4},
                {QStringLiteral("B5"), QPageSize::B5},       {QStringLiteral("Letter"), QPageSize::Letter},
                {QStringLiteral("Legal"), QPageSize::Legal},
            };
            for (const auto &s : sizes)
                if (sameName(s.first, content))
                    size = QPageSize(s.second);
        } else if (name == QLatin1String("page-orientation")) {
            if (sameName(content, QStringLiteral("landscape")))
                orientation = QPageLayout::Landscape;
            else if (sameName(content, QStringLiteral("portrait")))
                orientation = QPageLayout::Portrait;
        } else if (name == QLatin1String("page-margins")) {
            // Any value that is not a number from 0 to 100 empties the list, and so does a count
            // of two or three values; the margins then stay as they were.
            QList<double> mm;
            for (const QString &part :
                 content.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
                bool ok = false;
                const double v = part.toDouble(&ok);
                if (!ok || v < 0 || v > 100) {
                    mm.clear();
                    break;
                }
                mm << v;
            }
            if (mm.size() == 1)
                margins = QMarginsF(mm[0], mm[0], mm[0], mm[0]);
            else if (mm.size() == 4) // top right bottom left, as in CSS
                margins = QMarginsF(mm[3], mm[0], mm[1], mm[2]);
        }
    }
    return QPageLayout(size, orientation, margins, QPageLayout::Millimeter);
}

QFont reportFont() {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSizeF(10);
    return font;
}

void setReportDocument(QTextDocument *doc, const QString &html) {
    // The default font is set before the HTML, so text without a font of its own is laid out in
    // it.
    doc->setDefaultFont(reportFont());
    doc->setHtml(html);
}

namespace {

// Reports are laid out at this resolution and painted scaled onto the device.
constexpr int kLayoutDpi = 96;
// Room at the foot of every page for its number, in millimetres.
constexpr double kFooterMm = 8.0;

// A stand-in paint device of exactly kLayoutDpi, so that the layout does not depend on the screen.
QPaintDevice *layoutDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // 96 dots per inch is 96 / 0.0254 = 3779.5 per metre, rounded to 3780.
        const int dpm = qRound(kLayoutDpi / 0.0254);
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        return image;
    }();
    return &device;
}

// Keeps every table of the document's top level that fits on a page whole on one page (a
// payslip, a voucher): one that would cross the foot of a page starts the next page instead.
// The positions are worked out in one pass over the laid-out document, then the breaks are set
// and the document is laid out once more.
void keepTablesWhole(QTextDocument *doc, double pageHeight) {
    // Each top-level item's height is the distance to the next item's top; for the last, it runs
    // to the document's end. Tables with no height, or taller than a page, are left to break
    // normally.
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    struct Item {
        QTextTable *table; // nullptr for a paragraph
        double top;
    };
    QList<Item> items;
    for (QTextFrame::iterator it = doc->rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *f = it.currentFrame())
            items.append({qobject_cast<QTextTable *>(f), layout->frameBoundingRect(f).top()});
        else if (it.currentBlock().isValid())
            items.append({nullptr, layout->blockBoundingRect(it.currentBlock()).top()});
    }
    const double end = layout->documentSize().height();
    QList<QTextTable *> breaks;
    double shift = 0; // how far the breaks set so far move what follows
    for (int i = 0; i < items.size(); ++i) {
        const Item &item = items.at(i);
        const double height = (i + 1 < items.size() ? items.at(i + 1).top : end) - item.top;
        if (!item.table || height <= 0 || height > pageHeight)
            continue;
        const double top = item.top + shift;
        // onPage is where the table starts on its page once the earlier breaks are counted. With
        // pages of 1000, a top of 1900 and a height of 200, it is 900; 900 + 200 passes 1000.5, so
        // the table moves to the next page. Every later item then lies 100 lower.
        const double onPage = top - std::floor(top / pageHeight) * pageHeight;
        // The half-pixel margins spare a table that only touches the foot, and one already at the
        // top of a page.
        if (onPage + height > pageHeight + 0.5 && onPage > 0.5) {
            breaks << item.table;
            shift += pageHeight - onPage;
        }
    }
    // The breaks are set only after the pass, because every format change lays the document out
    // again.
    for (QTextTable *t : std::as_const(breaks)) {
        QTextTableFormat f = t->format();
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        t->setFormat(f);
    }
}

// A piece of report HTML laid out as ReportPages lays reports out, on pages of the size given.
std::unique_ptr<QTextDocument> newReportDocument(const QString &html, double width, double pageHeight) {
    // The paint device is set before the HTML, so the layout uses 96 dpi from the start.
    // keepTablesWhole comes last because it needs the laid-out positions.
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(layoutDevice());
    doc->setUseDesignMetrics(true);
    doc->setDocumentMargin(0);
    doc->setPageSize(QSizeF(width, pageHeight));
    setReportDocument(doc.get(), html);
    keepTablesWhole(doc.get(), pageHeight);
    return doc;
}

bool samePage(const QPageLayout &a, const QPageLayout &b) {
    return a.pageSize().isEquivalentTo(b.pageSize()) && a.orientation() == b.orientation() &&
           a.margins(QPageLayout::Millimeter) == b.margins(QPageLayout::Millimeter);
}

} // namespace

ReportPages::ReportPages() = default;
ReportPages::~ReportPages() = default;

bool ReportPages::layout(const QString &html, const QPageLayout &page, LongTask *task) {
    // Earlier results are cleared first, so a cancelled layout leaves zero pages and isLaidOut
    // false.
    m_doc.reset();
    m_table.reset();
    m_pages = 0;
    m_html.clear();
    if (task && !task->keepGoing())
        return false;
    const QSizeF body = page.paintRectPixels(kLayoutDpi).size();
    // 8 mm is 8 / 25.4 * 96, about 30.2 layout pixels, kept for the page number under the body.
    const double footer = kFooterMm / 25.4 * kLayoutDpi;
    m_pageHeight = qMax(1.0, body.height() - footer);
    auto table = std::make_unique<ReportTableLayout>();
    // The table layout gets newReportDocument, so the pieces it lays out look as the
    // whole-document fallback would lay them out.
    switch (table->layout(html, body.width(), m_pageHeight, &newReportDocument, task)) {
    case ReportTableLayout::Result::Cancelled:
        return false;
    case ReportTableLayout::Result::Done:
        m_table = std::move(table);
        m_pages = m_table->pageCount();
        m_html = html;
        m_page = page;
        m_width = body.width();
        return true;
    // NotSuited falls through to laying the whole HTML out as one document.
    case ReportTableLayout::Result::NotSuited:
        break;
    }
    table.reset();
    if (task && !task->keepGoing())
        return false;
    auto doc = newReportDocument(html, body.width(), m_pageHeight);
    if (task && !task->keepGoing())
        return false;
    m_pages = doc->pageCount();
    // Cancelled after counting: the count is reset because the document is not kept.
    if (task && !task->keepGoing()) {
        m_pages = 0;
        return false;
    }
    m_doc = std::move(doc);
    m_html = html;
    m_page = page;
    m_width = body.width();
    return true;
}

// True when the same HTML on an equal page is already laid out, so a caller can skip laying it out
// again.
bool ReportPages::isLaidOut(const QString &html, const QPageLayout &page) const {
    return (m_doc || m_table) && samePage(m_page, page) && m_html == html;
}

int ReportPages::pageCount() const {
    return m_pages;
}

QString ReportPages::pageText(int page) const {
    if (m_table)
        return m_table->pageText(page);
    if (!m_doc || page < 1 || page > m_pages)
        return QString();
    QStringList lines;
    QAbstractTextDocumentLayout *layout = m_doc->documentLayout();
    // Page p covers layout heights from (p - 1) * pageHeight up to p * pageHeight: page 2 of
    // 1000-pixel pages is 1000 to 2000.
    const double top = (page - 1) * m_pageHeight;
    const double bottom = page * m_pageHeight;
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        const QString text = b.text().trimmed();
        if (text.isEmpty())
            continue;
        const QRectF r = layout->blockBoundingRect(b);
        // A block counts on the page where its top lies (plus at most half a pixel), so a block
        // that crosses a page foot is listed once.
        const double y = r.top() + qMin(r.height(), 1.0) / 2;
        if (y >= top && y < bottom)
            lines << text;
    }
    return lines.join(QLatin1Char('\n'));
}

void ReportPages::paintPage(QPainter *painter, int page, int dpi) const {
    if ((!m_doc && !m_table) || page < 1 || page > m_pages)
        return;
    // Layout pixels are scaled to the device: at 300 dpi each one is 3.125 device pixels.
    const double scale = double(dpi) / kLayoutDpi;
    const double width = m_width;
    if (m_table) {
        painter->save();
        painter->scale(scale, scale);
        painter->setClipRect(QRectF(0, 0, width, m_pageHeight));
        m_table->paintPage(painter, page);
        painter->restore();
    } else {
        const QRectF view(0, (page - 1) * m_pageHeight, width, m_pageHeight);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.palette.setColor(QPalette::Text, Qt::black);
        ctx.clip = view;
        painter->save();
        painter->scale(scale, scale);
        // The page's band of the long document is moved to the origin and clipped, so only that
        // page shows.
        painter->translate(0, -view.top());
        painter->setClipRect(view);
        m_doc->documentLayout()->draw(painter, ctx);
        painter->restore();
    }

    painter->save();
    painter->scale(scale, scale);
    // 9 points in layout pixels: the painter's scale brings them to the device, whatever its
    // resolution (a point size would be taken at the device's resolution and then scaled again)
    QFont footerFont = reportFont();
    // 9 / 72 * 96 = 12 layout pixels.
    footerFont.setPixelSize(qRound(9.0 / 72.0 * kLayoutDpi));
    painter->setFont(footerFont);
    painter->setPen(Qt::black);
    const double footer = kFooterMm / 25.4 * kLayoutDpi;
    painter->drawText(QRectF(0, m_pageHeight, width, footer), Qt::AlignHCenter | Qt::AlignBottom,
                      QStringLiteral("第 %1 页 共 %2 页").arg(page).arg(m_pages));
    painter->restore();
}

// A printer's page range is honoured: with 10 pages, fromPage 3 and toPage 0, pages 3 to 10 are
// painted. Every page after the first starts with newPage(). A task step that returns false stops
// painting and returns false.
bool paintReportPages(const ReportPages &pages, QPagedPaintDevice *device, LongTask *task) {
    QPainter painter(device);
    if (!painter.isActive())
        return false;
    const int dpi = device->logicalDpiY();
    int first = 1;
    int last = pages.pageCount();
    if (auto *printer = dynamic_cast<QPrinter *>(device)) {
        if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
            first = qMax(1, printer->fromPage());
            last = qMin(last, printer->toPage() > 0 ? printer->toPage() : last);
        }
    }
    if (task)
        task->setStage(QStringLiteral("正在生成报表页面..."), last - first + 1);
    for (int page = first; page <= last; ++page) {
        if (page > first)
            device->newPage();
        pages.paintPage(&painter, page, dpi);
        if (task && !task->step(page - first + 1))
            return false;
    }
    return true;
}

// A layout without a task, on the device's own page layout; when it fails, no page is painted.
void paintReportPages(const QString &html, QPagedPaintDevice *device) {
    ReportPages pages;
    pages.layout(html, device->pageLayout());
    paintReportPages(pages, device);
}

// The <title> is used first, then the first h1 to h3. Inner tags are removed, entities decoded by
// QTextDocument and runs of white space collapsed; an empty result moves on to the next candidate.
QString reportCaption(const QString &html) {
    static const QRegularExpression titleRe(QStringLiteral(R"(<title\b[^>]*>(.*?)</title>)"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression headRe(QStringLiteral(R"(<h[1-3]\b[^>]*>(.*?)</h[1-3]>)"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tagRe(QStringLiteral("<[^>]*>"));
    static const QRegularExpression spaceRe(QStringLiteral(R"(\s+)"));
    for (const QRegularExpression *re : {&titleRe, &headRe}) {
        const QRegularExpressionMatch m = re->match(html);
        if (!m.hasMatch())
            continue;
        QTextDocument plain;
        plain.setHtml(m.captured(1).remove(tagRe));
        const QString text = plain.toPlainText().replace(spaceRe, QStringLiteral(" ")).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

bool exportReportPdf(const QString &html, const QString &fileName, QString *error) {
    auto fail = [error, &fileName](const QString &why) {
        if (error)
            *error = QStringLiteral("PDF 文件写入失败：%1\n%2").arg(native(fileName), why);
        return false;
    };
    const QFileInfo fi(fileName);
    if (fileName.trimmed().isEmpty() || fi.isDir())
        return fail(QStringLiteral("文件名无效"));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves any earlier file as it was.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    {
        // The writer lives in its own scope so that it is done writing before commit().
        QPdfWriter writer(&out);
        writer.setPageLayout(reportPageLayout(html));
        writer.setResolution(300);
        const QString caption = reportCaption(html);
        // The PDF title is the report's caption, or the file name without its suffix.
        writer.setTitle(caption.isEmpty() ? fi.completeBaseName() : caption);
        paintReportPages(html, &writer);
    }
    if (!out.commit())
        return fail(out.errorString());
    if (error)
        error->clear();
    return true;
}

// ---------------------------------------------------------------------------------------------
// preview and designer

void setReportDialogRunner(ReportDialogRunner runner) {
    g_runner = std::move(runner);
}

// Without a runner the dialog runs modally here.
void runReportDialog(QDialog *dialog) {
    if (g_runner)
        g_runner(dialog);
    else
        dialog->exec();
}

void PrintReport(const QString &templateName, const ReportData &data, const ReportValues &values,
                 QWidget *parent) {
    // A report without main rows is not shown at all.
    if (data.mainRowCount() == 0)
        return;
    const QString path = reportTemplatePath(templateName);
    QString error;
    QString html;
    auto pages = std::make_shared<ReportPages>();
    {
        // Rendering and layout share one task; cancelling either returns silently. The task is
        // gone before an error box or the preview opens.
        LongTask task(QStringLiteral("正在生成报表..."), parent);
        html = renderFile(path, data, values, &error, &task);
        if (error.isEmpty()) {
            if (!task.keepGoing())
                return;
            task.setStage(QStringLiteral("正在排版报表..."));
            if (!pages->layout(html, reportPageLayout(html), &task))
                return;
        }
    }
    if (!error.isEmpty()) {
        ShowMess(error, MsgError);
        return;
    }
    // The preview gets the pages already laid out.
    TfrmReportPreview preview(path, html, parent, pages);
    DispFormPos(&preview, PlaceList);
    runReportDialog(&preview);
}

void DesignReport(const QString &templateName, const ReportData &data, const ReportValues &values,
                  QWidget *parent, const QStringList &windowVariables) {
    // the designer writes the template: only for operators holding "设  置"
    if (!requirePermission(Permission::Design))
        return;
    // the designer changes the user's own copy: a delivered template is copied there first
    QString path = reportTemplatePath(templateName);
    const QString own = QDir(reportFolder()).filePath(QFileInfo(path).fileName());
    QDir().mkpath(reportFolder());
    // QFile::copy does not overwrite, so an existing own copy is kept. A fresh copy is made
    // writable for its owner, since the delivered file may be read-only.
    if (path != own && QFileInfo::exists(path) && QFile::copy(path, own))
        QFile::setPermissions(own, QFile::permissions(own) | QFileDevice::WriteOwner);
    if (QFileInfo::exists(own))
        path = own;
    TfrmReportDesigner designer(path, data, values, windowVariables, parent);
    // When the template cannot be loaded, the designer is not shown.
    if (!designer.load())
        return;
    DispFormPos(&designer, PlaceList);
    runReportDialog(&designer);
}
