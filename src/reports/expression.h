#pragma once

#include <memory>
#include <QDate>
#include <QString>
#include <QVariant>
#include <vector>

namespace kelvo {

// The expression language of report texts, written inside brackets:
//   frxDBDataset1."CENA"        a field of the current row (name ignoring case)
//   kdatu                       a report variable (its value is itself an expression)
//   PAGE, PAGES, DATE, LINE     page number, page count, print date, row number
//   SUM(expr), COUNT()          over the group (group footer) or the report (summary)
//   'text', 12.5, ( ), + - * /  literals and arithmetic ('+' joins texts)
//   = <> < > <= >=              comparisons: numbers as numbers, dates as dates
//                               (a text beside a date is read as d.M.yyyy), else
//                               texts; an empty value is an empty text, or 0 beside
//                               a number
//   NOT, AND, OR                in this order of precedence, all below comparisons;
//                               true is a true comparison, a number other than 0, a
//                               valid date or a text that is not empty
// Functions (names, like NOT, AND and OR, ignoring case):
//   IF(cond, a, b)              a when cond holds, else b (only that one is evaluated)
//   ROUND(x[, places])          x rounded to `places` decimals (0 when left out; a
//                               negative count rounds to tens, hundreds...), halves
//                               away from zero as money is rounded
//   FORMATNUMBER(x, 'format')   x as text in a number format ("## ### ##0.00")
//   FORMATDATE(d, 'format')     a date as text in a date format ("d. M. yyyy")
//   UPPER(t), LOWER(t), TRIM(t) the text in capitals, in small letters, without
//                               blanks at either end
//   LEFT(t, n), RIGHT(t, n)     the first or last n characters
//   SUBSTR(t, from, count)      count characters from the from-th (counted from 1)
//   LENGTH(t)                   the number of characters
// The formats are those of an item's `format` attribute (see valueformat.h). A
// value meets a text function as it would be printed: a date as dd.MM.yyyy.
enum class ExprKind : unsigned char {
    Literal,
    Field,
    Variable,
    Page,
    Pages,
    Date,
    Line,
    Sum,
    Count,
    Binary,
    Negate,
    Compare,
    And,
    Or,
    Not,
    Call
};

enum class CompareOp : unsigned char { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };

enum class Function : unsigned char {
    If,
    Round,
    FormatNumber,
    FormatDate,
    Upper,
    Lower,
    Trim,
    Left,
    Right,
    Substr,
    Length
};

struct Expr {
    ExprKind kind = ExprKind::Literal;
    QVariant literal;
    QString dataSet; // Field: the data set name as written
    QString name;    // Field or Variable: the name as written
    int index = -1;  // bound later: field position, variable index or SUM slot
    QChar op;        // Binary: + - * /
    CompareOp compare = CompareOp::Equal;
    Function function = Function::If;
    std::unique_ptr<Expr> left;
    std::unique_ptr<Expr> right;             // also SUM's argument (in left)
    std::vector<std::unique_ptr<Expr>> args; // Call: the function's arguments
};
using ExprPtr = std::unique_ptr<Expr>;

// Parses one expression (the inside of a bracket). On failure returns null and
// sets *error to a Czech reason.
ExprPtr parseExpression(const QString& source, QString* error);

// A text item's content cut into literal pieces and bracketed expressions.
struct TextPart {
    QString literal;
    ExprPtr expr; // null for a literal piece
};
std::vector<TextPart> parseText(const QString& text, QString* error);

// What an expression can ask of the report while it is evaluated.
class EvalScope {
  public:
    virtual ~EvalScope() = default;
    virtual QVariant field(int index) const = 0;
    virtual QVariant variable(int index) = 0;
    virtual QVariant special(ExprKind kind) const = 0; // Page, Pages, Date, Line, Count
    virtual QVariant sum(int slot) const = 0;
};

QVariant evaluate(const Expr& expr, EvalScope& scope);

// A value as a number: numbers as they are, texts read with '.' or ',', else 0.
double toNumber(const QVariant& value);
// A value as a condition (see above).
bool toCondition(const QVariant& value);

// Calls visit for the expression and each of its sub-expressions.
template <typename Visit> void forEachNode(Expr& expr, const Visit& visit) {
    visit(expr);
    if (expr.left)
        forEachNode(*expr.left, visit);
    if (expr.right)
        forEachNode(*expr.right, visit);
    for (auto& arg : expr.args)
        forEachNode(*arg, visit);
}

} // namespace kelvo
