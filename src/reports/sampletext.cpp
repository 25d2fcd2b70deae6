/*
 * Works out an item's text for the designer's preview without a layout run: sampleText() splits
 * the text into literals and expressions, binds each expression's field and variable names to
 * indices into the SampleValues, and evaluates it through SampleScope. The scope answers fields
 * from the one sample row, variables by evaluating their own parsed expressions on demand, and
 * page, line, count and sum queries with fixed values.
 */
#include "reports/sampletext.h"

#include "reports/expression.h"
#include "reports/reporttemplate.h"
#include "reports/valueformat.h"

namespace kelvo {

namespace {

class SampleScope final : public EvalScope {
  public:
    explicit SampleScope(const SampleValues& values) : values_(values) {
        for (const auto& [name, expression] : values.variables) {
            QString error;
            // A variable that fails to parse still gets a slot, holding null, so slot i stays
            // aligned with values.variables[i], the index bind() assigns.
            variables_.push_back(parseExpression(expression, &error));
        }
        for (ExprPtr& expr : variables_) {
            if (expr)
                bind(*expr);
        }
    }

    void bind(Expr& expr) const {
        forEachNode(expr, [this](Expr& node) {
            if (node.kind == ExprKind::Field) {
                node.index = -1;
                // Only fields of the kDataSetName data set bind, to the first field name that
                // matches; any other field keeps -1.
                if (node.dataSet.compare(kDataSetName, Qt::CaseInsensitive) == 0) {
                    for (int i = 0; i < values_.fieldNames.size() && node.index < 0; ++i) {
                        if (values_.fieldNames[i].compare(node.name, Qt::CaseInsensitive) == 0)
                            node.index = i;
                    }
                }
            }
            if (node.kind == ExprKind::Variable) {
                node.index = -1;
                // The last declaration of a name wins, as set variables win over the template's.
                for (size_t i = 0; i < values_.variables.size(); ++i) {
                    if (values_.variables[i].first.compare(node.name, Qt::CaseInsensitive) == 0)
                        node.index = int(i);
                }
            }
        });
    }

    QVariant field(int index) const override {
        return index >= 0 && index < values_.row.size() ? values_.row[index] : QVariant();
    }
    QVariant variable(int index) override {
        // The depth limit ends a variable that refers back to itself, directly or through others;
        // past 32 nested evaluations, or for an unparsed variable, the value is an empty string.
        if (index < 0 || depth_ > 32 || !variables_[size_t(index)])
            return QString();
        ++depth_;
        QVariant value = evaluate(*variables_[size_t(index)], *this);
        --depth_;
        return value;
    }
    QVariant special(ExprKind kind) const override {
        switch (kind) {
        case ExprKind::Page:
        case ExprKind::Pages:
        case ExprKind::Line:
            return qlonglong(1);
        case ExprKind::Date:
            return values_.printDate;
        case ExprKind::Count:
            return qlonglong(values_.row.isEmpty() ? 0 : 1);
        default:
            return {};
        }
    }
    QVariant sum(int) const override { return 0.0; }

  private:
    const SampleValues& values_;
    std::vector<ExprPtr> variables_;
    int depth_ = 0;
};

} // namespace

QString sampleText(const QString& text, const SampleValues& values) {
    QString error;
    std::vector<TextPart> parts = parseText(text, &error);
    if (!error.isEmpty())
        return QString();
    SampleScope scope(values);
    QString result;
    for (TextPart& part : parts) {
        if (!part.expr) {
            result += part.literal;
            continue;
        }
        scope.bind(*part.expr);
        bool unbound = false;
        // Any name left unbound drops the whole piece, so an unknown field prints nothing at all
        // rather than an evaluated empty value.
        forEachNode(*part.expr, [&unbound](Expr& node) {
            if ((node.kind == ExprKind::Field || node.kind == ExprKind::Variable) && node.index < 0)
                unbound = true;
        });
        if (!unbound)
            result += formatValue(evaluate(*part.expr, scope), QString());
    }
    return result;
}

} // namespace kelvo
