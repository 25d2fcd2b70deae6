/*
 * Parses report expressions into Expr trees by recursive descent and evaluates them against an
 * EvalScope. Precedence runs from loosest to tightest: OR, AND, NOT, one comparison, + and -, *
 * and /, unary minus, then brackets, quoted text, numbers, names and calls. The parser keeps only
 * its first error, and every step returns null once one is set, so parseAll reports a single
 * message. parseText splits a printed text into plain parts and bracketed expressions. Evaluation
 * coerces loosely: texts are read as numbers with a comma or a dot, and comparisons try numbers,
 * then dates, then printed text.
 */
#include "reports/expression.h"

#include "reports/valueformat.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace kelvo {

namespace {

// s_ refers to the caller's string, so that string must outlive the parser; pos_ is the read
// position, and depth_ counts the NOT and unary levels open at once.
class Parser {
  public:
    explicit Parser(const QString& source) : s_(source) {}

    // After a complete expression only blanks may remain; otherwise the first unread character is
    // reported. On any error, *error receives the message prefixed with the expression, and null
    // is returned.
    ExprPtr parseAll(QString* error) {
        ExprPtr result = parseOr();
        skipBlanks();
        if (result && pos_ < s_.size())
            fail(QStringLiteral("nečekaný znak „%1“").arg(s_[pos_]));
        if (!error_.isEmpty()) {
            // Long expressions are cut so that the message stays readable.
            const QString shown = s_.size() > 40 ? s_.left(30) + QChar(0x2026) : s_;
            *error = QStringLiteral("výraz „%1“: %2").arg(shown, error_);
            return nullptr;
        }
        return result;
    }

  private:
    // Chains fold to the left, so a OR b OR c becomes (a OR b) OR c; a null right side ends the
    // chain through logical().
    ExprPtr parseOr() {
        ExprPtr left = parseAnd();
        while (left && keyword("OR"))
            left = logical(ExprKind::Or, std::move(left), parseAnd());
        return left;
    }

    ExprPtr parseAnd() {
        ExprPtr left = parseNot();
        while (left && keyword("AND"))
            left = logical(ExprKind::And, std::move(left), parseNot());
        return left;
    }

    ExprPtr parseNot() {
        if (!keyword("NOT"))
            return parseComparison();
        // NOT NOT x recurses here without passing through parseUnary, so this step counts depth
        // itself.
        if (++depth_ > kMaxDepth)
            return fail(QStringLiteral("výraz je příliš hluboko vnořený"));
        ExprPtr inner = parseNot();
        --depth_;
        if (!inner)
            return nullptr;
        auto node = std::make_unique<Expr>();
        node->kind = ExprKind::Not;
        node->left = std::move(inner);
        return node;
    }

    // Only one comparison is read, so in a = b = c the text "= c" is left unread and parseAll
    // reports it.
    ExprPtr parseComparison() {
        ExprPtr left = parseSum();
        if (!left)
            return nullptr;
        skipBlanks();
        // Two-character operators are tried first, so that "<=" is not read as "<" followed by a
        // stray "=".
        static const std::pair<const char*, CompareOp> operators[] = {
            {"<=", CompareOp::LessEqual}, {">=", CompareOp::GreaterEqual},
            {"<>", CompareOp::NotEqual},  {"<", CompareOp::Less},
            {">", CompareOp::Greater},    {"=", CompareOp::Equal}};
        for (const auto& [text, op] : operators) {
            if (!QStringView(s_).mid(pos_).startsWith(QLatin1String(text)))
                continue;
            pos_ += qsizetype(std::strlen(text));
            ExprPtr right = parseSum();
            if (!right)
                return nullptr;
            auto node = std::make_unique<Expr>();
            node->kind = ExprKind::Compare;
            node->compare = op;
            node->left = std::move(left);
            node->right = std::move(right);
            return node;
        }
        return left;
    }

    // Left-associative: 10 - 3 - 2 is (10 - 3) - 2 = 5.
    ExprPtr parseSum() {
        ExprPtr left = parseProduct();
        while (left) {
            skipBlanks();
            if (!peekIs(u'+') && !peekIs(u'-'))
                break;
            const QChar op = s_[pos_++];
            left = binary(op, std::move(left), parseProduct());
        }
        return left;
    }

    ExprPtr parseProduct() {
        ExprPtr left = parseUnary();
        while (left) {
            skipBlanks();
            if (!peekIs(u'*') && !peekIs(u'/'))
                break;
            const QChar op = s_[pos_++];
            left = binary(op, std::move(left), parseUnary());
        }
        return left;
    }

    // Each bracket level passes through here once, so kMaxDepth also limits bracket nesting.
    ExprPtr parseUnary() {
        // A template is user input: a flood of brackets must not exhaust the stack.
        if (++depth_ > kMaxDepth)
            return fail(QStringLiteral("výraz je příliš hluboko vnořený"));
        // The guard lowers depth on every return, including failures and the early return below.
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{depth_};
        skipBlanks();
        // A leading minus nests, so --5 is two Negate nodes; in 2 - -3 the second minus is read
        // here.
        if (peekIs(u'-')) {
            ++pos_;
            ExprPtr inner = parseUnary();
            if (!inner)
                return nullptr;
            auto node = std::make_unique<Expr>();
            node->kind = ExprKind::Negate;
            node->left = std::move(inner);
            return node;
        }
        return parsePrimary();
    }

    ExprPtr parsePrimary() {
        skipBlanks();
        if (pos_ >= s_.size())
            return fail(QStringLiteral("chybí hodnota"));
        const QChar c = s_[pos_];
        if (c == u'(') {
            ++pos_;
            ExprPtr inner = parseOr();
            if (!inner)
                return nullptr;
            if (!expect(u')'))
                return fail(QStringLiteral("chybí „)“"));
            return inner;
        }
        // On an unterminated quote, readQuoted has already recorded the error, and literal() turns
        // that into null.
        if (c == u'\'')
            return literal(readQuoted(u'\''));
        // Only a digit starts a number, so ".5" is an unexpected character.
        if (c.isDigit())
            return parseNumber();
        if (c.isLetter() || c == u'_')
            return parseName();
        return fail(QStringLiteral("nečekaný znak „%1“").arg(c));
    }

    ExprPtr parseNumber() {
        const qsizetype start = pos_;
        while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == u'.'))
            ++pos_;
        bool ok = false;
        const double value = s_.mid(start, pos_ - start).toDouble(&ok);
        if (!ok)
            return fail(QStringLiteral("chybné číslo"));
        return literal(value);
    }

    // After an identifier, a dot makes a field of that data set, named bare or in double quotes. A
    // bracket makes a call. Otherwise the name is PAGE, PAGES, DATE or LINE, matched ignoring
    // case, or else a variable.
    ExprPtr parseName() {
        const QString ident = readIdentifier();
        skipBlanks();
        if (peekIs(u'.')) {
            ++pos_;
            skipBlanks();
            QString fieldName = peekIs(u'"') ? readQuoted(u'"') : readIdentifier();
            // An unterminated double-quoted field name leaves an error here.
            if (!error_.isEmpty())
                return nullptr;
            if (fieldName.isEmpty())
                return fail(QStringLiteral("chybí název pole za „%1.“").arg(ident));
            auto node = std::make_unique<Expr>();
            node->kind = ExprKind::Field;
            node->dataSet = ident;
            node->name = fieldName;
            return node;
        }
        const QString upper = ident.toUpper();
        if (peekIs(u'(')) {
            ++pos_;
            auto node = std::make_unique<Expr>();
            if (upper == QLatin1String("SUM")) {
                node->kind = ExprKind::Sum;
                // SUM takes one expression argument. COUNT takes none, so COUNT(x) fails at the
                // closing-bracket check.
                node->left = parseOr();
                if (!node->left)
                    return nullptr;
            } else if (upper == QLatin1String("COUNT")) {
                node->kind = ExprKind::Count;
            } else {
                return parseCall(ident, upper);
            }
            if (!expect(u')'))
                return fail(QStringLiteral("chybí „)“ za argumentem funkce %1").arg(upper));
            return node;
        }
        auto node = std::make_unique<Expr>();
        node->name = ident;
        if (upper == QLatin1String("PAGE"))
            node->kind = ExprKind::Page;
        else if (upper == QLatin1String("PAGES"))
            node->kind = ExprKind::Pages;
        else if (upper == QLatin1String("DATE"))
            node->kind = ExprKind::Date;
        else if (upper == QLatin1String("LINE"))
            node->kind = ExprKind::Line;
        else
            node->kind = ExprKind::Variable;
        return node;
    }

    struct FunctionInfo {
        const char* name;
        Function function;
        int minArgs, maxArgs;
    };

    // After the opening bracket of a function other than SUM and COUNT.
    ExprPtr parseCall(const QString& ident, const QString& upper) {
        // Argument counts are checked only after every argument has been parsed.
        static const FunctionInfo functions[] = {{"IF", Function::If, 3, 3},
                                                 {"ROUND", Function::Round, 1, 2},
                                                 {"FORMATNUMBER", Function::FormatNumber, 2, 2},
                                                 {"FORMATDATE", Function::FormatDate, 2, 2},
                                                 {"UPPER", Function::Upper, 1, 1},
                                                 {"LOWER", Function::Lower, 1, 1},
                                                 {"TRIM", Function::Trim, 1, 1},
                                                 {"LEFT", Function::Left, 2, 2},
                                                 {"RIGHT", Function::Right, 2, 2},
                                                 {"SUBSTR", Function::Substr, 3, 3},
                                                 {"LENGTH", Function::Length, 1, 1}};
        const FunctionInfo* info = nullptr;
        for (const FunctionInfo& f : functions) {
            if (upper == QLatin1String(f.name))
                info = &f;
        }
        if (!info)
            return fail(QStringLiteral("neznámá funkce „%1“").arg(ident));
        auto node = std::make_unique<Expr>();
        node->kind = ExprKind::Call;
        node->function = info->function;
        skipBlanks();
        // An empty argument list passes the syntax, but every minimum here is at least 1, so the
        // count check rejects it.
        if (!peekIs(u')')) {
            do {
                ExprPtr arg = parseOr();
                if (!arg)
                    return nullptr;
                node->args.push_back(std::move(arg));
            } while (expect(u','));
        }
        if (!expect(u')'))
            return fail(QStringLiteral("chybí „)“ za argumenty funkce %1").arg(upper));
        const int count = int(node->args.size());
        // ROUND(x, 2, 3) has three arguments against a maximum of two, so it fails here.
        if (count < info->minArgs || count > info->maxArgs)
            return fail(QStringLiteral("funkce %1 potřebuje %2")
                            .arg(upper, argumentCount(info->minArgs, info->maxArgs)));
        return node;
    }

    // The noun's form follows max: one form for 1, another for up to 4, a third above that.
    static QString argumentCount(int min, int max) {
        const QString noun = max == 1   ? QStringLiteral("argument")
                             : max <= 4 ? QStringLiteral("argumenty")
                                        : QStringLiteral("argumentů");
        if (min == max)
            return QStringLiteral("%1 %2").arg(min).arg(noun);
        return QStringLiteral("%1 nebo %2 %3").arg(min).arg(max).arg(noun);
    }

    // Consumes a keyword (ignoring case) that stands as a word of its own.
    bool keyword(const char* word) {
        skipBlanks();
        const qsizetype end = pos_ + qsizetype(std::strlen(word));
        if (!QStringView(s_).mid(pos_).startsWith(QLatin1String(word), Qt::CaseInsensitive) ||
            (end < s_.size() && (s_[end].isLetterOrNumber() || s_[end] == u'_')))
            return false;
        pos_ = end;
        return true;
    }

    // The caller's loop guarantees left; a null right means an error is already recorded.
    ExprPtr logical(ExprKind kind, ExprPtr left, ExprPtr right) {
        if (!right)
            return nullptr;
        auto node = std::make_unique<Expr>();
        node->kind = kind;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    QString readIdentifier() {
        const qsizetype start = pos_;
        while (pos_ < s_.size() && (s_[pos_].isLetterOrNumber() || s_[pos_] == u'_'))
            ++pos_;
        return s_.mid(start, pos_ - start);
    }

    // A quoted text; a doubled quote stands for one quote character.
    QString readQuoted(QChar quote) {
        ++pos_;
        QString text;
        while (pos_ < s_.size()) {
            if (s_[pos_] == quote) {
                if (pos_ + 1 < s_.size() && s_[pos_ + 1] == quote) {
                    text += quote;
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return text;
            }
            text += s_[pos_++];
        }
        // The error is recorded; the empty text returned is discarded by literal().
        fail(QStringLiteral("neukončený text v uvozovkách"));
        return {};
    }

    // readQuoted signals failure only through error_, so it is checked here.
    ExprPtr literal(const QVariant& value) {
        if (!error_.isEmpty())
            return nullptr;
        auto node = std::make_unique<Expr>();
        node->literal = value;
        return node;
    }

    ExprPtr binary(QChar op, ExprPtr left, ExprPtr right) {
        if (!right)
            return nullptr;
        auto node = std::make_unique<Expr>();
        node->kind = ExprKind::Binary;
        node->op = op;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    void skipBlanks() {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
    }
    bool peekIs(char16_t c) const { return pos_ < s_.size() && s_[pos_] == c; }
    bool expect(char16_t c) {
        skipBlanks();
        if (!peekIs(c))
            return false;
        ++pos_;
        return true;
    }
    // Only the first message is kept; failures met while unwinding leave it unchanged.
    ExprPtr fail(const QString& message) {
        if (error_.isEmpty())
            error_ = message;
        return nullptr;
    }

    static constexpr int kMaxDepth = 64;
    const QString& s_;
    qsizetype pos_ = 0;
    int depth_ = 0;
    QString error_;
};

// Bool is not counted as a number here; numberOf and toCondition treat it separately.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

// Texts are trimmed and read with a comma or a dot as the decimal mark: " 12,5 " gives 12.5. "1
// 000", "abc" and NULL all give 0.
double toNumber(const QVariant& v) {
    if (isNumber(v))
        return v.toDouble();
    bool ok = false;
    const double value =
        v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? value : 0.0;
}

// NULL is false, a bool is itself, a date is true when valid, and a number is true when nonzero.
// Any other value is true when its text is nonempty, so the texts "0" and "false" are both true.
bool toCondition(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QDate:
        return v.toDate().isValid();
    case QMetaType::QDateTime:
        return v.toDateTime().isValid();
    default:
        return isNumber(v) ? v.toDouble() != 0 : !v.toString().isEmpty();
    }
}

namespace {

bool isEmptyValue(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

bool isDate(const QVariant& v) {
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

// A text read as a number when it is one, for comparing it with a number.
std::optional<double> numberOf(const QVariant& v) {
    if (isNumber(v) || v.typeId() == QMetaType::Bool)
        return v.toDouble();
    if (isEmptyValue(v))
        return 0.0;
    bool ok = false;
    const double value =
        v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// A value as a date: dates as they are, texts as typed (d.M.yyyy or yyyy-MM-dd).
QDate dateOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString text = v.toString().trimmed();
    QDate date = QDate::fromString(text, QStringLiteral("d.M.yyyy"));
    if (!date.isValid())
        date = QDate::fromString(text, Qt::ISODate);
    return date;
}

// -1, 0 or 1.
int compareValues(const QVariant& a, const QVariant& b) {
    const auto order = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
    if ((isNumber(a) || isNumber(b))) {
        const auto x = numberOf(a);
        const auto y = numberOf(b);
        if (x && y)
            return order(*x, *y);
    }
    if ((isDate(a) || isDate(b)) && !isEmptyValue(a) && !isEmptyValue(b)) {
        const QDate x = dateOf(a);
        const QDate y = dateOf(b);
        if (x.isValid() && y.isValid())
            return order(x, y);
    }
    const QString x = isEmptyValue(a) ? QString() : formatValue(a, QString());
    const QString y = isEmptyValue(b) ? QString() : formatValue(b, QString());
    // Maps any sign of QString::compare onto -1, 0 or 1.
    return order(QString::compare(x, y), 0);
}

bool compareHolds(CompareOp op, int order) {
    switch (op) {
    case CompareOp::Equal:
        return order == 0;
    case CompareOp::NotEqual:
        return order != 0;
    case CompareOp::Less:
        return order < 0;
    case CompareOp::Greater:
        return order > 0;
    case CompareOp::LessEqual:
        return order <= 0;
    // Reached only for GreaterEqual.
    default:
        return order >= 0;
    }
}

// A value as the text it prints as, for the text functions.
QString textOf(const QVariant& v) {
    return formatValue(v, QString());
}

// A number as it would be written with 15 significant digits: 259.245 is kept a
// hair below in binary, yet a user who rounds it means the written value.
double asWritten(double x) {
    return QString::number(x, 'g', 15).toDouble();
}

// Halves away from zero, as amounts of money are rounded.
QVariant roundValue(const QVariant& value, int places) {
    if (isEmptyValue(value))
        return {};
    const double x = toNumber(value);
    const double scale = std::pow(10.0, std::min(std::abs(places), 15));
    const double result = places >= 0 ? std::round(asWritten(asWritten(x) * scale)) / scale
                                      : std::round(asWritten(asWritten(x) / scale)) * scale;
    return result == 0 ? 0.0 : result; // no "-0" on paper
}

// Arguments are evaluated only when used, so IF evaluates only the branch it returns. A count is
// clamped to 0..1e9 and truncated: LEFT('abc', 2.7) gives "ab", and a negative count gives "".
QVariant call(const Expr& expr, EvalScope& scope) {
    const auto arg = [&](size_t i) { return evaluate(*expr.args[i], scope); };
    const auto count = [&](size_t i) {
        const double n = toNumber(arg(i));
        return qsizetype(std::clamp(n, 0.0, 1e9));
    };
    switch (expr.function) {
    case Function::If:
        return toCondition(arg(0)) ? arg(1) : arg(2);
    case Function::Round:
        // The places argument is rounded to the nearest whole number, so 1.6 means 2.
        return roundValue(arg(0), expr.args.size() > 1 ? int(std::lround(toNumber(arg(1)))) : 0);
    case Function::FormatNumber: {
        const QVariant value = arg(0);
        if (isEmptyValue(value))
            return QString();
        // NULL prints as empty text; other values, texts included, go through toNumber first.
        return formatValue(toNumber(value), arg(1).toString());
    }
    case Function::FormatDate: {
        const QDate date = dateOf(arg(0));
        return date.isValid() ? formatValue(date, arg(1).toString()) : QString();
    }
    case Function::Upper:
        return textOf(arg(0)).toUpper();
    case Function::Lower:
        return textOf(arg(0)).toLower();
    case Function::Trim:
        return textOf(arg(0)).trimmed();
    case Function::Left:
        return textOf(arg(0)).left(count(1));
    case Function::Right:
        return textOf(arg(0)).right(count(1));
    // Positions count from 1: SUBSTR('abcdef', 2, 3) gives "bcd". A start below 1 or past the end
    // gives empty text.
    case Function::Substr: {
        const double from = toNumber(arg(1));
        const QString text = textOf(arg(0));
        if (from < 1 || from > double(text.size()))
            return QString();
        return text.mid(qsizetype(from) - 1, count(2));
    }
    case Function::Length:
        return qlonglong(textOf(arg(0)).size());
    }
    return {};
}

// + concatenates when either side is a text, so 'No. ' + 5 gives "No. 5". Other cases read both
// sides with toNumber, so NULL + 1 is 1. Division by zero gives NULL.
QVariant arithmetic(QChar op, const QVariant& a, const QVariant& b) {
    if (op == u'+' && (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString))
        return a.toString() + b.toString();
    const double x = toNumber(a);
    const double y = toNumber(b);
    switch (op.unicode()) {
    case u'+':
        return x + y;
    case u'-':
        return x - y;
    case u'*':
        return x * y;
    default:
        return y == 0 ? QVariant() : QVariant(x / y); // no infinity on paper
    }
}

} // namespace

ExprPtr parseExpression(const QString& source, QString* error) {
    Parser parser(source);
    return parser.parseAll(error);
}

// Returns an empty list both for an empty text and on an error, so only *error tells them apart.
// "Sum: [SUM(a)]!" yields the text "Sum: ", the expression, then "!".
std::vector<TextPart> parseText(const QString& text, QString* error) {
    std::vector<TextPart> parts;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), pos);
        if (open < 0) {
            parts.push_back({text.mid(pos), nullptr});
            break;
        }
        if (open > pos)
            parts.push_back({text.mid(pos, open - pos), nullptr});
        // The closing bracket is the first one outside quotes.
        qsizetype close = open + 1;
        // Inside quotes, only the same quote ends them, so "]" there does not close; a doubled
        // quote closes and reopens, so it still works.
        QChar quote;
        for (; close < text.size(); ++close) {
            const QChar c = text[close];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'\'' || c == u'"') {
                quote = c;
            } else if (c == u']') {
                break;
            }
        }
        if (close >= text.size()) {
            *error = QStringLiteral("chybí „]“ za „%1“").arg(text.mid(open));
            return {};
        }
        // An empty "[]" fails in parsePrimary for lack of a value.
        ExprPtr expr = parseExpression(text.mid(open + 1, close - open - 1), error);
        if (!expr)
            return {};
        parts.push_back({QString(), std::move(expr)});
        pos = close + 1;
    }
    return parts;
}

// AND and OR skip their right side once the left decides, and NOT and the comparisons return
// bools. Negation keeps NULL as NULL.
QVariant evaluate(const Expr& expr, EvalScope& scope) {
    switch (expr.kind) {
    case ExprKind::Literal:
        return expr.literal;
    case ExprKind::Field:
        return scope.field(expr.index);
    case ExprKind::Variable:
        return scope.variable(expr.index);
    case ExprKind::Sum:
        return scope.sum(expr.index);
    case ExprKind::Negate: {
        const QVariant inner = evaluate(*expr.left, scope);
        return inner.isValid() ? QVariant(-toNumber(inner)) : QVariant();
    }
    case ExprKind::Binary:
        return arithmetic(expr.op, evaluate(*expr.left, scope), evaluate(*expr.right, scope));
    case ExprKind::Compare:
        return compareHolds(
            expr.compare, compareValues(evaluate(*expr.left, scope), evaluate(*expr.right, scope)));
    case ExprKind::And:
        return toCondition(evaluate(*expr.left, scope)) &&
               toCondition(evaluate(*expr.right, scope));
    case ExprKind::Or:
        return toCondition(evaluate(*expr.left, scope)) ||
               toCondition(evaluate(*expr.right, scope));
    case ExprKind::Not:
        return !toCondition(evaluate(*expr.left, scope));
    case ExprKind::Call:
        return call(expr, scope);
    // COUNT and the PAGE, PAGES, DATE and LINE nodes reach the scope through this branch.
    default:
        return scope.special(expr.kind);
    }
}

} // namespace kelvo
