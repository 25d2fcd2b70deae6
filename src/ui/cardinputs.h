#pragma once

#include "core/formats.h"
#include "core/messageservice.h"
#include "db/query.h"

#include <QList>
#include <QObject>
#include <vector>

class QComboBox;
class QLineEdit;
class QWidget;

namespace kelvo {

// How an input's text maps to its column.
enum class InputKind { Text, Date, Number };

// Binds the card window's inputs to the card data set: they show the current
// card's values (dates in the program's short date format, numbers through
// their display format) and write what the user typed back with setValue, which
// starts editing. A text edit writes when the user leaves it, or when a command
// asks for the pending input first; a combo box writes when an entry is chosen.
//
// A date or number input whose text cannot be read, and any value the
// database would refuse (a number past its column's digits, a text the column
// cannot hold), is reported and not written, so that a typing error never
// replaces the stored value unnoticed nor fails the cycle's write later.
class CardInputs final : public QObject {
    Q_OBJECT
  public:
    CardInputs(Query& card, Query& groups, const DateFormat& dateFormat, MessageService& messages,
               QObject* parent = nullptr);

    void bind(QLineEdit* edit, const QString& field, InputKind kind);
    // The method combo box over `zp_odpisu`; its entries are set by the caller.
    void bindMethod(QComboBox* combo);
    // The group lookup over the group list: entries are the list's `sk_odpisu`;
    // the card's value, whenever set or chosen, makes that group current.
    void bindGroup(QComboBox* combo);

    // Widgets whose commands take care of pending input themselves (they write
    // it and report a refusal, or ask before dropping it). When the focus leaves
    // an input for one of them, a refused value is not reported there and
    // then, so that the command's box is the only one.
    void setCommandWidgets(QList<const QWidget*> widgets) { commandWidgets_ = std::move(widgets); }

    // Writes every text edit typed into and not written yet. Returns false when
    // one of them was refused (and reported). `unchecked`, when given, is left
    // to the caller: it is neither written nor reported when it cannot be read.
    bool writePending(const QLineEdit* unchecked = nullptr);
    // Whether an input holds typed text that differs from the card's value and
    // has not been written to the card yet.
    bool hasUnwrittenInput() const;
    // Shows the card's values afresh, dropping what was typed.
    void reload() { load(false); }

    // The message for a text that is no date / no number.
    static QString invalidDateText(const QString& text);
    static QString invalidNumberText(const QString& text);
    // Reads a typed amount: blanks as group separators, a decimal comma or
    // point. Empty text reads 0. `ok` tells whether the text was a number.
    static double parseNumber(const QString& text, bool* ok);

  private:
    struct Binding {
        QLineEdit* edit;
        QString field;
        InputKind kind;
    };

    void load(bool keepTyped);
    void loadGroups();
    void showGroup();
    enum class WriteResult { Written, Refused, Skipped };
    WriteResult write(const Binding& binding, bool report);

    Query& card_;
    Query& groups_;
    const DateFormat& dateFormat_;
    MessageService& messages_;
    std::vector<Binding> bindings_;
    QList<const QWidget*> commandWidgets_;
    QComboBox* method_ = nullptr;
    QComboBox* group_ = nullptr;
    bool busy_ = false; // a write or load is under way: ignore the signals it causes
};

} // namespace kelvo
